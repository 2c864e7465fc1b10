#pragma once
// The dialogue's acceptance of answers: the rules by which it takes a value
// or asks again, and the values it derives between the questions. The
// dialogue calls these; a companion that writes canal's answers calls them on
// the values canal's reader takes from those answers (textio/answer_text.hpp),
// so that both see the same rule.

#include <cstdint>

#include "solver/run_state.hpp"
#include "solver/section.hpp"

namespace canal {

/// The answer to the proposal of MAXDIV reaches: one beginning with N (or n)
/// asks for the number of reaches; anything else takes the proposal.
bool choosesReaches(char firstCharacter);

/// The number of reaches: 1 to MAXDIV; another is asked for again.
bool acceptsReaches(std::int32_t NDIV);

/// The nodes of a grid of NDIV reaches.
constexpr std::int32_t nodesOf(std::int32_t NDIV) { return NDIV + 1; }

/// The space step of NDIV reaches over the length LT, stored. A
/// single-precision length over 1 to MAXDIV reaches cannot fail.
float spaceStep(float LT, std::int32_t NDIV);

/// The end of the hydrograph as the dialogue shows it, TDEP + TASC stored: a
/// sum of two large times overflows single precision.
template <class Real>
float hydrographEnd(float TASC, float TDEP) { return stored(Real{TDEP} + TASC); }

/// The time step: above 0 and not above DTMAX (a not-a-number is refused).
bool acceptsTimeStep(float DT, float DTMAX);

/// The duration: not shorter than the time step (a not-a-number is refused).
bool acceptsDuration(float TMAX, float DT);

/// A station: a node of the grid, 1 to NN.
bool acceptsStation(std::int32_t station, std::int32_t NN);

/// The output frequency: from 1 up to the unrounded number of steps TMAX / DT
/// (a frequency equal to it is accepted).
bool acceptsFrequency(std::int32_t FREQ, float TMAX, float DT);

/// The field in which the time-step message shows DTMAX: 8 characters with
/// 3 decimals. A companion reads the DTMAX canal shows from it.
inline constexpr int shownDTMAXWidth = 8;
inline constexpr int shownDTMAXDecimals = 3;

/// The characters of the results file name that the dialogue keeps.
inline constexpr int resultsNameLength = static_cast<int>(sizeof(RunState::resultsFileName));

/// What the dialogue derives from the channel data and the grid before it
/// asks for the time step, computed as it computes them, without ending the
/// process. `failed`: canal's own computation fails on these data (its run
/// ends with a failure report before the question); the values are then
/// meaningless. The floating-point flags of the caller are left as they were.
struct TimeStepData {
    bool failed = false;
    float Qo = 0.0f;     // m3/s
    float Uo = 0.0f;     // m/s
    float Co = 0.0f;     // m/s
    float DX = 0.0f;     // m
    float DTMAX = 0.0f;  // s
};
TimeStepData deriveTimeStepData(float B, float Z, float Jf, float n, float hn, float LT, std::int32_t NDIV);

/// The uniform flow of the dialogue at the depth hn, computed as the
/// dialogue computes it (uniformFlowOf), without ending the process:
/// `failed` where canal's run ends there. The caller's flags are kept.
struct UniformFlowData {
    bool failed = false;
    UniformFlow flow{};
};
UniformFlowData deriveUniformFlow(float B, float Z, float Jf, float n, float hn);

/// The end of the hydrograph as the dialogue computes it (hydrographEnd),
/// without ending the process: `failed` where canal's run ends there with a
/// failure report (the sum overflows). The caller's flags are kept.
struct HydrographEndData {
    bool failed = false;
    float TEND = 0.0f;  // s
};
HydrographEndData deriveHydrographEnd(float TASC, float TDEP);

/// The step number a results row at time T is taken for: T / DT truncated.
/// There is no step counter, so it may fall just short of the steps taken or
/// pass them; a row is written when it is a multiple of FREQ.
std::int32_t rowStepNumber(float T, float DT);

}  // namespace canal
