#pragma once
// Hydraulics of the one trapezoidal section of the channel: bottom width B,
// side slope Z (horizontal per vertical). Z = 0 is a rectangle, B = 0 a triangle.
// Every operation takes single-precision data and returns the unrounded value,
// in Real numbers: double on the program's path, Checked when a failure is
// being looked for (textio/fpmath.hpp), or several doubles side by side when
// the interior nodes are taken a few at a time (solver/lanes.hpp). The data
// are widened to Real as they come in (exactly), and Real is never deduced:
// single-precision arguments cannot make a formula compute in float.

#include <type_traits>

#include "solver/run_state.hpp"
#include "textio/fpmath.hpp"

namespace canal {

// The exponents of the velocity and of the friction term are the single-precision
// roundings of 2/3 and 4/3, widened to double where they are used: 0.6666667 and
// 1.3333334, not the exact fractions.
inline constexpr float twoThirds = 2.0f / 3.0f;   // bit pattern 0x3F2AAAAB
inline constexpr float fourThirds = 4.0f / 3.0f;  // bit pattern 0x3FAAAAAB

template <class Real = double>
using Operand = std::type_identity_t<Real>;

/// Flow area A (m2) at depth h: (Z h + B) h.
template <class Real = double>
inline Real sectionArea(Operand<Real> B, Operand<Real> Z, Operand<Real> h) { return (Z * h + B) * h; }

/// Free-surface width (m) at depth h: (Z h) 2 + B.
template <class Real = double>
inline Real topWidth(Operand<Real> B, Operand<Real> Z, Operand<Real> h) { return (Z * h) * 2.0 + B; }

/// sqrt(Z^2 + 1), the length of bank per depth on each side.
template <class Real = double>
inline Real bankFactor(float Z) { return checkedSqrt(checkedPow(Real{Z}, Real{2.0}) + 1.0); }

/// Wetted perimeter P (m) at depth h: (h sqrt(Z^2 + 1)) 2 + B.
template <class Real = double>
inline Real wettedPerimeter(float B, float Z, float h) { return (bankFactor<Real>(Z) * h) * 2.0 + B; }

/// Hydraulic radius R = area / perimeter (m), of the values the caller goes on with.
template <class Real>
inline Real hydraulicRadius(Real area, Real perimeter) { return area / perimeter; }

/// Hydraulic depth D = A / top width (m) at depth h.
template <class Real = double>
inline Real hydraulicDepth(Operand<Real> B, Operand<Real> Z, Operand<Real> h) {
    return sectionArea<Real>(B, Z, h) / topWidth<Real>(B, Z, h);
}

/// Gravity-wave celerity (m/s) at depth h: sqrt((A / top width) g).
template <class Real = double>
inline Real waveCelerity(float B, float Z, float h, float g) { return checkedSqrt(hydraulicDepth<Real>(B, Z, h) * g); }

/// Manning's normal velocity at depth h with its storage points: the area
/// and the velocity stored, the perimeter and the radius unrounded.
template <class Real = double>
struct NormalVelocity {
    float A;  // m2, stored area
    Real P;   // m, unrounded perimeter
    Real R;   // m, unrounded radius (stored area / unrounded perimeter)
    float V;  // m/s, stored velocity
};

template <class Real = double>
inline NormalVelocity<Real> normalVelocity(float B, float Z, float Jf, float n, float h) {
    const float A = stored(sectionArea<Real>(B, Z, h));
    const Real P = wettedPerimeter<Real>(B, Z, h);
    const Real R = hydraulicRadius<Real>(A, P);
    // The power before the root: when both fail, the power's failure is the one reported.
    const Real powerOfR = checkedPow(R, Real{twoThirds});
    const float V = stored((powerOfR * checkedSqrt(Real{Jf})) / n);
    return {A, P, R, V};
}

/// The uniform flow at the normal depth, each value stored.
struct UniformFlow {
    float So;  // m2, area
    float Po;  // m, perimeter
    float Ro;  // m, hydraulic radius
    float Uo;  // m/s, Manning velocity
    float Qo;  // m3/s, discharge Uo So
};
/// The uniform flow in Real numbers: in double it never ends the run, and a
/// failure leaves the floating-point flags raised (textio/fpmath.hpp).
template <class Real>
UniformFlow uniformFlowOf(float B, float Z, float Jf, float n, float hn) {
    const NormalVelocity<Real> v = normalVelocity<Real>(B, Z, Jf, n, hn);
    UniformFlow flow;
    flow.So = v.A;
    flow.Po = stored(v.P);
    flow.Ro = stored(v.R);
    flow.Uo = v.V;
    flow.Qo = stored(Real{flow.Uo} * flow.So);
    return flow;
}

/// The uniform flow of the dialogue. Ends the run at the operation that
/// fails, if one does.
UniformFlow computeUniformFlow(float B, float Z, float Jf, float n, float hn);

/// The celerity of the uniform flow and the Courant limit of the time step, each stored.
struct TimeStepLimit {
    float Co;     // m/s
    float DTMAX;  // s, DX / (Co + |Uo|)
};
/// The time-step limit in Real numbers, as uniformFlowOf.
template <class Real>
TimeStepLimit timeStepLimitOf(float B, float Z, float hn, float g, float Uo, float DX) {
    // The area is recomputed here, not taken from the stored So, and the
    // celerity is formed as (A g) / width, unlike waveCelerity's (A / width) g.
    const Real A = (Real{Z} * hn + B) * hn;
    TimeStepLimit limit;
    limit.Co = stored(checkedSqrt((A * g) / ((Real{Z} * hn) * 2.0 + B)));
    limit.DTMAX = stored(DX / (Real{limit.Co} + magnitude(Real{Uo})));
    return limit;
}

/// The time-step limit of the dialogue. Ends the run at the operation that
/// fails, if one does.
TimeStepLimit computeTimeStepLimit(float B, float Z, float hn, float g, float Uo, float DX);

}  // namespace canal
