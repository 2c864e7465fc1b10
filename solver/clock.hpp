#pragma once
// canal's clock: the time T of the march, held in single precision and
// advanced by the time step DT until the duration TMAX. There is no step
// counter; a results row is taken for the step number T / DT truncated
// (rowStepNumber, dialogue/acceptance.hpp). A companion that needs to know
// where canal's rows fall walks this same clock.

#include "solver/run_state.hpp"

namespace canal {

/// What one step of the clock did.
enum class ClockStep {
    advanced,     // T is now T + DT, stored
    ended,        // T + DT passes TMAX: the march is over, T unchanged
    standsStill,  // T + DT rounds back to T: the march cannot go on, T unchanged
};

/// Takes T one step of DT on towards TMAX. The end test takes the sum before
/// it is rounded, so a sum equal to TMAX goes on. Far enough into a long run,
/// DT falls below half the spacing of single-precision times and T would
/// stand still while the end test keeps going on: that is said, not taken.
/// Inline: the march calls it at every step.
inline ClockStep stepClock(float& T, float DT, float TMAX) {
    if (double{T} + DT > TMAX) return ClockStep::ended;
    const float next = stored(double{T} + DT);
    if (next == T) return ClockStep::standsStill;
    T = next;
    return ClockStep::advanced;
}

}  // namespace canal
