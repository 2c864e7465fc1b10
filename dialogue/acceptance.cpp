#include "dialogue/acceptance.hpp"

#include <cfenv>

#include "solver/section.hpp"
#include "textio/fpmath.hpp"

namespace canal {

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
    // The flags are kept as a plain set, not with fesetexceptflag: under
    // MinGW-w64 that left divide-by-zero raised and the inexact trap unmasked.
    const int callersFlags = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    // The same templates as the dialogue's computeUniformFlow and
    // computeTimeStepLimit, in double: a failure leaves its flag raised.
    const UniformFlow flow = uniformFlowOf<double>(B, Z, Jf, n, hn);
    TimeStepData data;
    data.Qo = flow.Qo;
    data.Uo = flow.Uo;
    data.DX = spaceStep(LT, NDIV);
    const TimeStepLimit limit = timeStepLimitOf<double>(B, Z, hn, g, data.Uo, data.DX);
    data.Co = limit.Co;
    data.DTMAX = limit.DTMAX;
    data.failed = failedComputing(data);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (callersFlags != 0) std::feraiseexcept(callersFlags);
    return data;
}

}  // namespace canal
