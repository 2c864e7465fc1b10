/*
 * Runs a formula in plain double, then passes checkFloatingPoint the result and a closure
 * repeating that formula, on the same arguments, in Checked numbers. The result returned is the
 * double one.
 */
#include "solver/section.hpp"

#include "solver/run_state.hpp"
#include "textio/fpmath.hpp"

namespace canal {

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
