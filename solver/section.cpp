#include "solver/section.hpp"

#include "solver/run_state.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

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

}  // namespace

UniformFlow computeUniformFlow(float B, float Z, float Jf, float n, float hn) {
    const UniformFlow flow = uniformFlowOf<double>(B, Z, Jf, n, hn);
    checkFloatingPoint(flow, [&] { uniformFlowOf<Checked>(B, Z, Jf, n, hn); });
    return flow;
}

TimeStepLimit computeTimeStepLimit(float B, float Z, float hn, float g, float Uo, float DX) {
    const TimeStepLimit limit = timeStepLimitOf<double>(B, Z, hn, g, Uo, DX);
    checkFloatingPoint(limit, [&] { timeStepLimitOf<Checked>(B, Z, hn, g, Uo, DX); });
    return limit;
}

}  // namespace canal
