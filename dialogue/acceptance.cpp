#include "dialogue/acceptance.hpp"

#include <cfenv>

#include "solver/section.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

// Runs `compute`, which fills `result` in double, with the floating-point
// flags cleared, and tells whether it failed as the dialogue's checked
// computation would. The caller's flags are kept as a plain set, not with
// fesetexceptflag: under MinGW-w64 that left divide-by-zero raised and the
// inexact trap unmasked.
template <typename Result, typename Compute>
bool failsInDouble(const Result& result, Compute compute) {
    const int callersFlags = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    compute();
    const bool failed = failedComputing(result);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (callersFlags != 0) std::feraiseexcept(callersFlags);
    return failed;
}

}  // namespace

bool choosesReaches(char firstCharacter) { return firstCharacter == 'N' || firstCharacter == 'n'; }

bool acceptsReaches(std::int32_t NDIV) { return NDIV >= 1 && NDIV <= MAXDIV; }

float spaceStep(float LT, std::int32_t NDIV) { return stored(double(LT) / double(NDIV)); }

bool acceptsTimeStep(float DT, float DTMAX) { return DT > 0.0f && !(DT > DTMAX); }

bool acceptsDuration(float TMAX, float DT) { return TMAX >= DT; }

bool acceptsStation(std::int32_t station, std::int32_t NN) { return station >= 1 && station <= NN; }

bool acceptsFrequency(std::int32_t FREQ, float TMAX, float DT) {
    return FREQ >= 1 && !(double(FREQ) > double(TMAX) / double(DT));
}

TimeStepData deriveTimeStepData(float B, float Z, float Jf, float n, float hn, float LT, std::int32_t NDIV) {
    TimeStepData data;
    // The same templates as the dialogue's computeUniformFlow and
    // computeTimeStepLimit, in double: a failure leaves its flag raised.
    data.failed = failsInDouble(data, [&] {
        const UniformFlow flow = uniformFlowOf<double>(B, Z, Jf, n, hn);
        data.Qo = flow.Qo;
        data.Uo = flow.Uo;
        data.DX = spaceStep(LT, NDIV);
        const TimeStepLimit limit = timeStepLimitOf<double>(B, Z, hn, g, data.Uo, data.DX);
        data.Co = limit.Co;
        data.DTMAX = limit.DTMAX;
    });
    return data;
}

UniformFlowData deriveUniformFlow(float B, float Z, float Jf, float n, float hn) {
    UniformFlowData data;
    data.failed = failsInDouble(data, [&] { data.flow = uniformFlowOf<double>(B, Z, Jf, n, hn); });
    return data;
}

HydrographEndData deriveHydrographEnd(float TASC, float TDEP) {
    HydrographEndData data;
    data.failed = failsInDouble(data, [&] { data.TEND = hydrographEnd<double>(TASC, TDEP); });
    return data;
}

std::int32_t rowStepNumber(float T, float DT) { return static_cast<std::int32_t>(double{T} / DT); }

}  // namespace canal
