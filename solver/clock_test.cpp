#include "solver/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace canal {
namespace {

// Times and steps that single precision holds exactly, so that each case
// sits exactly on the edge it names.
TEST(StepClock, EndsOnTheUnroundedSumAndStandsStillOnARoundingBack) {
    const float ulpAt1 = std::ldexp(1.0f, -23);  // spacing of single precision in [1, 2)
    const float ulpAt16 = std::ldexp(1.0f, -19);
    struct Case {
        const char* what;
        float T, DT, TMAX;
        ClockStep step;
        float after;
    };
    const Case cases[] = {
        {"well inside", 0.0f, 2.0f, 5.0f, ClockStep::advanced, 2.0f},
        {"the sum passes TMAX", 4.0f, 2.0f, 5.0f, ClockStep::ended, 4.0f},
        {"the sum equals TMAX", 9.5f, 0.5f, 10.0f, ClockStep::advanced, 10.0f},
        // 1 + 1.25 ulp rounds to TMAX = 1 + 1 ulp, but the sum itself is above it.
        {"the rounded sum equals TMAX", 1.0f, 1.25f * ulpAt1, 1.0f + ulpAt1, ClockStep::ended, 1.0f},
        // Half the spacing at 16 is a tie that rounds back to 16 (even).
        {"half the spacing", 16.0f, ulpAt16 / 2, 100.0f, ClockStep::standsStill, 16.0f},
        {"a hair above half the spacing", 16.0f, ulpAt16 / 2 * (1.0f + ulpAt1), 100.0f,
         ClockStep::advanced, 16.0f + ulpAt16},
        {"the whole spacing", 16.0f, ulpAt16, 100.0f, ClockStep::advanced, 16.0f + ulpAt16},
        // A clock that could not advance but has reached its end ends normally.
        {"stands still at TMAX", 16.0f, ulpAt16 / 2, 16.0f, ClockStep::ended, 16.0f},
    };
    for (const Case& c : cases) {
        float T = c.T;
        EXPECT_EQ(stepClock(T, c.DT, c.TMAX), c.step) << c.what;
        EXPECT_EQ(T, c.after) << c.what;
    }
}

}  // namespace
}  // namespace canal
