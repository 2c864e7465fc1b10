#include "solver/section.hpp"

#include <cmath>

#include "solver/run_state.hpp"
#include "textio/fpmath.hpp"

namespace canal {

double wettedPerimeter(float B, float Z, float h) {
    return (checkedSqrt(checkedPow(Z, 2.0) + 1.0) * h) * 2.0 + B;
}

NormalVelocity normalVelocity(float B, float Z, float Jf, float n, float h) {
    NormalVelocity v;
    v.A = stored(sectionArea(B, Z, h));
    v.P = wettedPerimeter(B, Z, h);
    v.R = hydraulicRadius(v.A, v.P);
    v.V = stored((checkedPow(v.R, twoThirds) * checkedSqrt(Jf)) / n);
    return v;
}

UniformFlow computeUniformFlow(float B, float Z, float Jf, float n, float hn) {
    const NormalVelocity v = normalVelocity(B, Z, Jf, n, hn);
    UniformFlow flow;
    flow.So = v.A;
    flow.Po = stored(v.P);
    flow.Ro = stored(v.R);
    flow.Uo = v.V;
    flow.Qo = stored(double{flow.Uo} * flow.So);
    return flow;
}

TimeStepLimit computeTimeStepLimit(float B, float Z, float hn, float g, float Uo, float DX) {
    // The area is recomputed here, not taken from the stored So, and the
    // celerity is formed as (A g) / width, unlike waveCelerity's (A / width) g.
    const double A = (double{Z} * hn + B) * hn;
    TimeStepLimit limit;
    limit.Co = stored(checkedSqrt((A * g) / ((double{Z} * hn) * 2.0 + B)));
    limit.DTMAX = stored(DX / (double{limit.Co} + std::fabs(double{Uo})));
    return limit;
}

}  // namespace canal
