// The discretisation-error estimate of three solutions refined by 2: each
// type of convergence on an example worked by hand.

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

#include "sweep/discretisation_error.hpp"

namespace canal::sweep {
namespace {

struct Worked {
    const char* what;
    std::array<double, 3> values;  // coarse, medium, fine
    int decimals;
    Convergence type;
    // Empty: the estimate must leave the figure out.
    std::optional<double> ea, order, extrapolated, eext, gci, gciAbsolute;
};

constexpr std::nullopt_t none = std::nullopt;

// e32 = phi3 - phi2 (coarse less medium), e21 = phi2 - phi1 (medium less fine).
const Worked worked[] = {
    // e32 = -0.040, e21 = -0.010: r^p = 4, p = 2; phi_ext = (4 x 9.550 - 9.540) / 3
    // = 28.660 / 3 = 9.5533333; ea = 0.010 / 9.550 = 0.0010471204;
    // GCI = 1.25 x 0.0010471204 / 3 = 0.00043630017 (0.044 %), 1.25 x 0.010 / 3
    // = 0.0041666667 m3/s; eext = 0.0033333 / 9.5533333 = 0.00034891835.
    {"monotone, second order", {9.500, 9.540, 9.550}, 3, Convergence::monotone,
     0.0010471204188, 2.0, 9.5533333333333, 0.00034891835311, 0.00043630017452, 0.0041666666667},
    // A time shown with one decimal: e32 = 15.0, e21 = 7.5 (falling to the limit): r^p = 2, p = 1;
    // phi_ext = (2 x 1807.5 - 1815.0) / 1 = 1800.0; ea = 7.5 / 1807.5 =
    // 0.0041493776; GCI = 1.25 x ea / 1 = 0.0051867220, 1.25 x 7.5 = 9.375 s;
    // eext = 7.5 / 1800 = 0.0041666667.
    {"monotone, first order, one decimal", {1830.0, 1815.0, 1807.5}, 1, Convergence::monotone,
     0.0041493775934, 1.0, 1800.0, 0.0041666666667, 0.0051867219917, 9.375},
    // Rising to the limit, both differences negative: e32 = -0.090, e21 =
    // -0.030: r^p = 3, p = ln 3 / ln 2 = 1.5849625; phi_ext = (3 x 1.120 -
    // 1.090) / 2 = 1.135; ea = 0.030 / 1.120 = 0.026785714; GCI = 1.25 x ea / 2
    // = 0.016741071, 1.25 x 0.030 / 2 = 0.01875; eext = 0.015 / 1.135 =
    // 0.013215859.
    {"monotone, rising, fractional order", {1.000, 1.090, 1.120}, 3, Convergence::monotone,
     0.026785714286, 1.5849625007, 1.135, 0.013215859031, 0.016741071429, 0.01875},
    // Two units apart at the fine end is above the resolution: e32 = -0.003,
    // e21 = -0.002: r^p = 1.5, p = 0.5849625; phi_ext = (1.5 x 9.570 - 9.568)
    // / 0.5 = 9.574; ea = 0.002 / 9.570 = 0.00020898642; GCI = 1.25 x ea / 0.5
    // = 0.00052246604, 1.25 x 0.002 / 0.5 = 0.005; eext = 0.004 / 9.574 =
    // 0.00041779820.
    {"monotone, two units at the fine end", {9.565, 9.568, 9.570}, 3, Convergence::monotone,
     0.00020898641588, 0.58496250072, 9.574, 0.00041779820347, 0.00052246603971, 0.005},
    // A fine value of 0: no relative error, no relative GCI, the absolute one
    // stays. e32 = 0.006, e21 = 0.004: r^p = 1.5; phi_ext = (0 - 0.004) / 0.5 =
    // -0.008; GCI = 1.25 x 0.004 / 0.5 = 0.010; eext = 0.008 / 0.008 = 1.
    {"monotone to a fine value of 0", {0.010, 0.004, 0.000}, 3, Convergence::monotone,
     none, 0.58496250072, -0.008, 1.0, none, 0.010},

    // Equal values: ea = 0.
    {"equal values", {9.570, 9.570, 9.570}, 3, Convergence::withinResolution, 0.0, none, none, none, none, none},
    // One unit each: e32 = 0.001, e21 = 0.001; ea = 0.001 / 9.570 = 0.00010449321.
    {"one unit apart each", {9.572, 9.571, 9.570}, 3, Convergence::withinResolution,
     0.00010449320794, none, none, none, none, none},
    // The two finest agree to a unit whatever the coarse one does: e32 =
    // -0.071, e21 = 0.001.
    {"the two finest agree", {9.500, 9.571, 9.570}, 3, Convergence::withinResolution,
     0.00010449320794, none, none, none, none, none},
    // No decimals: one unit is 1; ea = 0 (e21 = 0).
    {"no decimals", {101, 100, 100}, 0, Convergence::withinResolution, 0.0, none, none, none, none, none},

    // e32 = -0.100, e21 = 0.040: the sign changes; ea = 0.040 / 9.560 = 0.0041841004.
    {"oscillatory", {9.500, 9.600, 9.560}, 3, Convergence::oscillatory, 0.0041841004184, none, none, none, none, none},
    // e32 = 0.010, e21 = 0.040: the finer halving moves the value more; ea =
    // 0.040 / 9.500 = 0.0042105263.
    {"divergent", {9.550, 9.540, 9.500}, 3, Convergence::divergent, 0.0042105263158, none, none, none, none, none},
    // e32 = 0 (the coarse two agree), e21 = 0.040.
    {"divergent after two that agree", {9.540, 9.540, 9.500}, 3, Convergence::divergent,
     0.0042105263158, none, none, none, none, none},
    // e32 = e21 = -0.002: r^p = 1 would be p = 0, no convergence seen; ea =
    // 0.002 / 9.570.
    {"equal differences", {9.566, 9.568, 9.570}, 3, Convergence::divergent,
     0.00020898641588, none, none, none, none, none},
};

void expectFigure(const char* name, const std::optional<double>& got, const std::optional<double>& want) {
    if (!want) {
        EXPECT_FALSE(got) << name << " = " << *got;
        return;
    }
    ASSERT_TRUE(got) << name << " missing";
    EXPECT_NEAR(*got, *want, 1e-9 * std::max(1.0, std::fabs(*want))) << name;
}

TEST(SweepDiscretisationError, WorkedExamples) {
    for (const Worked& w : worked) {
        SCOPED_TRACE(w.what);
        ThreeSolutions s;
        s.endedNormally = {true, true, true};
        s.value = {w.values[0], w.values[1], w.values[2]};
        s.shownDecimals = w.decimals;
        const ErrorEstimate e = estimateDiscretisationError(s);
        EXPECT_STREQ(describeConvergence(e.type), describeConvergence(w.type));
        EXPECT_DOUBLE_EQ(e.resolution, std::pow(10.0, -w.decimals));
        ASSERT_TRUE(e.fine);
        EXPECT_EQ(*e.fine, w.values[2]);
        expectFigure("ea21", e.approximateRelativeError, w.ea);
        expectFigure("p", e.order, w.order);
        expectFigure("phi_ext", e.extrapolated, w.extrapolated);
        expectFigure("eext21", e.extrapolatedRelativeError, w.eext);
        expectFigure("GCI", e.gci, w.gci);
        expectFigure("GCI (absolute)", e.gciAbsolute, w.gciAbsolute);
    }
}

// A member that did not end normally, or that does not show the figure,
// leaves no figure at all, not even the fine value.
TEST(SweepDiscretisationError, StoppedOrAbsentGivesNoFigures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::array<bool, 3> normal;
        std::array<std::optional<double>, 3> values;
        Convergence type;
    };
    const Case cases[] = {
        {"medium stopped", {true, false, true}, {9.5, 9.54, 9.55}, Convergence::stopped},
        {"fine stopped, its value missing too", {true, true, false}, {9.5, 9.54, std::nullopt}, Convergence::stopped},
        {"coarse shows none", {true, true, true}, {std::nullopt, 9.54, 9.55}, Convergence::absent},
        {"fine not a number", {true, true, true}, {9.5, 9.54, nan}, Convergence::absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeSolutions s;
        s.endedNormally = c.normal;
        s.value = c.values;
        const ErrorEstimate e = estimateDiscretisationError(s);
        EXPECT_STREQ(describeConvergence(e.type), describeConvergence(c.type));
        EXPECT_FALSE(e.fine || e.approximateRelativeError || e.order || e.extrapolated || e.gci || e.gciAbsolute);
        EXPECT_FALSE(converged(e.type));
    }
}

}  // namespace
}  // namespace canal::sweep
