/*
 * Checks the section formulas, first one by one, then chained as the dialogue needs them: the
 * stored Uo of computeUniformFlow feeds computeTimeStepLimit. Most comparisons are exact, so
 * expected values repeat the order of operations and the narrowings to float of the code.
 * Reordering a formula, or moving a storage point, can therefore fail a test even when the algebra
 * is unchanged.
 */
#include "solver/section.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "solver/run_state.hpp"
#include "solver/test_channels.hpp"
#include "textio/fields.hpp"

namespace canal {
namespace {

std::string shown(float x) { return std::string(editFixed(x, 8, 3).view()); }

// The decimal values show the rounding that widening keeps: the stored 2/3 lies about 2e-8 above
// the true fraction.
TEST(SectionConstants, AreTheSinglePrecisionRoundings) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(twoThirds), 0x3F2AAAABu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(fourThirds), 0x3FAAAAABu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(g), 0x411CF5C3u);
    EXPECT_EQ(double{twoThirds}, 0.6666666865348816);
    EXPECT_EQ(double{fourThirds}, 1.3333333730697632);
}

TEST(SectionOperations, RectangleAndTriangle) {
    // Rectangle, B = 5, h = 2: the side slope drops out.
    EXPECT_EQ(sectionArea(5.0f, 0.0f, 2.0f), 10.0);
    EXPECT_EQ(topWidth(5.0f, 0.0f, 2.0f), 5.0);
    EXPECT_EQ(wettedPerimeter(5.0f, 0.0f, 2.0f), 9.0);
    EXPECT_EQ(hydraulicDepth(5.0f, 0.0f, 2.0f), 2.0);
    EXPECT_EQ(hydraulicRadius(10.0, 9.0), 10.0 / 9.0);

    // Triangle, Z = 2, h = 1.5: Z h^2, 2 Z h, 2 h sqrt(Z^2 + 1), h / 2.
    EXPECT_EQ(sectionArea(0.0f, 2.0f, 1.5f), 4.5);
    EXPECT_EQ(topWidth(0.0f, 2.0f, 1.5f), 6.0);
    // Exact equality holds although the code forms (sqrt(5) 1.5) 2: doubling adds no rounding, so
    // both orders round alike.
    EXPECT_EQ(wettedPerimeter(0.0f, 2.0f, 1.5f), 3.0 * std::sqrt(5.0));
    EXPECT_EQ(hydraulicDepth(0.0f, 2.0f, 1.5f), 0.75);

    // The celerity of a rectangle is sqrt(g h).
    EXPECT_EQ(waveCelerity(5.0f, 0.0f, 2.0f, g), std::sqrt(2.0 * double{g}));
}

TEST(SectionOperations, NormalVelocityKeepsItsStoragePoints) {
    // Trapezoid B = 2, Z = 1 at h = 1: A = 3, P = 2 + 2 sqrt(2); R is the
    // stored area over the unrounded perimeter, raised to the single-precision 2/3.
    const NormalVelocity v = normalVelocity(2.0f, 1.0f, 0.001f, 0.02f, 1.0f);
    const double P = 2.0 + 2.0 * std::sqrt(2.0);
    EXPECT_EQ(v.A, 3.0f);
    EXPECT_EQ(v.P, P);
    EXPECT_EQ(v.R, 3.0 / P);
    // Same order as normalVelocity: power times root, then division by n, with one narrowing at
    // the end.
    const double V = (std::pow(3.0 / P, 0.6666666865348816) * std::sqrt(double{0.001f})) / double{0.02f};
    EXPECT_EQ(v.V, static_cast<float>(V));
}

TEST(UniformFlow, WorkedTrapezoid) {
    const test::Channel c = test::trapezoid;
    const UniformFlow flow = computeUniformFlow(c.B, c.Z, c.Jf, c.n, c.hn);
    EXPECT_EQ(flow.So, 3.0f);
    EXPECT_EQ(flow.Po, static_cast<float>(2.0 + 2.0 * std::sqrt(2.0)));
    EXPECT_EQ(editFixed(flow.Po, 8, 6).view(), "4.828427");
    // The last digit shows the narrowing to float: 3 / 4.8284271 is 0.62132034, but the nearest
    // float is about 0.62132037.
    EXPECT_EQ(editFixed(flow.Ro, 8, 7).view(), ".6213204");
    EXPECT_EQ(flow.Qo, static_cast<float>(double{flow.Uo} * 3.0));
    // By hand: Co = sqrt(3 g / 4) = 2.712, and the limit is 10 / (2.712 + 1.151) = 2.588.
    const TimeStepLimit limit = computeTimeStepLimit(c.B, c.Z, c.hn, g, flow.Uo, 10.0f);
    EXPECT_EQ(shown(flow.Qo), "   3.454");
    EXPECT_EQ(shown(flow.Uo), "   1.151");
    EXPECT_EQ(shown(limit.Co), "   2.712");
    EXPECT_EQ(shown(limit.DTMAX), "   2.588");
    EXPECT_EQ(limit.DTMAX, static_cast<float>(10.0 / (double{limit.Co} + double{flow.Uo})));
}

TEST(UniformFlow, WorkedRectangle) {
    const test::Channel c = test::rectangle;
    const UniformFlow flow = computeUniformFlow(c.B, c.Z, c.Jf, c.n, c.hn);
    EXPECT_EQ(flow.So, 10.0f);
    EXPECT_EQ(flow.Po, 9.0f);
    EXPECT_EQ(flow.Ro, static_cast<float>(10.0 / 9.0));
    const TimeStepLimit limit = computeTimeStepLimit(c.B, c.Z, c.hn, g, flow.Uo, 100.0f);
    EXPECT_EQ(shown(flow.Qo), "   9.595");
    EXPECT_EQ(shown(flow.Uo), "    .960");
    EXPECT_EQ(shown(limit.Co), "   4.429");
    EXPECT_EQ(shown(limit.DTMAX), "  18.556");
    // The limit forms (A g) / width, the node updates (A / width) g: the same
    // celerity to the rounding of double precision.
    EXPECT_EQ(limit.Co, static_cast<float>(std::sqrt((10.0 * double{g}) / 5.0)));
    // Doubles between 4 and 8 lie about 8.9e-16 apart, so this tolerance admits a difference of
    // one step, not two.
    EXPECT_NEAR(std::sqrt((10.0 * double{g}) / 5.0), waveCelerity(c.B, c.Z, c.hn, g), 1e-15);
}

TEST(UniformFlow, FlatBottomGivesStillWater) {
    const UniformFlow flow = computeUniformFlow(2.0f, 1.0f, 0.0f, 0.02f, 1.0f);
    EXPECT_EQ(flow.Uo, 0.0f);
    EXPECT_EQ(flow.Qo, 0.0f);
    const TimeStepLimit limit = computeTimeStepLimit(2.0f, 1.0f, 1.0f, g, flow.Uo, 10.0f);
    // With Uo zero the sum in the divisor is Co alone.
    EXPECT_EQ(limit.DTMAX, static_cast<float>(10.0 / double{limit.Co}));
}

// The sign of n passes through the division into Uo and Qo, while the limit takes the magnitude of
// Uo. Both directions give 10 / (2.712 + 1.151); a signed Uo would give about 6.4 s for the
// reversed flow.
TEST(UniformFlow, NegativeManningCoefficientReversesTheFlowNotTheLimit) {
    const UniformFlow forward = computeUniformFlow(2.0f, 1.0f, 0.001f, 0.02f, 1.0f);
    const UniformFlow reversed = computeUniformFlow(2.0f, 1.0f, 0.001f, -0.02f, 1.0f);
    EXPECT_EQ(reversed.Uo, -forward.Uo);
    EXPECT_EQ(reversed.Qo, -forward.Qo);
    EXPECT_LT(reversed.Qo, 0.0f);
    EXPECT_EQ(computeTimeStepLimit(2.0f, 1.0f, 1.0f, g, reversed.Uo, 10.0f).DTMAX,
              computeTimeStepLimit(2.0f, 1.0f, 1.0f, g, forward.Uo, 10.0f).DTMAX);
}

}  // namespace
}  // namespace canal
