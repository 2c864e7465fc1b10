#include "dialogue/acceptance.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "solver/section.hpp"
#include "tests/util/process.hpp"
#include "textio/answer_text.hpp"
#include "textio/devices.hpp"

namespace canal {
namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();

float above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }
float below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }

// Each rule on both sides of its boundary.
TEST(Acceptance, TakesAnAnswerUpToItsBoundaryAndAsksAgainBeyond) {
    EXPECT_TRUE(choosesReaches('N'));
    EXPECT_TRUE(choosesReaches('n'));
    EXPECT_FALSE(choosesReaches(' '));
    EXPECT_FALSE(choosesReaches('S'));

    EXPECT_FALSE(acceptsReaches(0));
    EXPECT_TRUE(acceptsReaches(1));
    EXPECT_TRUE(acceptsReaches(MAXDIV));
    EXPECT_FALSE(acceptsReaches(MAXDIV + 1));

    const float DTMAX = 3.125f;
    EXPECT_TRUE(acceptsTimeStep(DTMAX, DTMAX));
    EXPECT_FALSE(acceptsTimeStep(above(DTMAX), DTMAX));
    EXPECT_TRUE(acceptsTimeStep(std::numeric_limits<float>::denorm_min(), DTMAX));
    EXPECT_FALSE(acceptsTimeStep(0.0f, DTMAX));
    EXPECT_FALSE(acceptsTimeStep(-1.0f, DTMAX));
    EXPECT_FALSE(acceptsTimeStep(nan, DTMAX));

    EXPECT_TRUE(acceptsDuration(2.5f, 2.5f));
    EXPECT_FALSE(acceptsDuration(below(2.5f), 2.5f));
    EXPECT_FALSE(acceptsDuration(nan, 2.5f));

    EXPECT_FALSE(acceptsStation(0, 21));
    EXPECT_TRUE(acceptsStation(1, 21));
    EXPECT_TRUE(acceptsStation(21, 21));
    EXPECT_FALSE(acceptsStation(22, 21));

    // 10 / 2.5 is 4 steps exactly; 10 / 3 is 3.33 steps.
    EXPECT_TRUE(acceptsFrequency(4, 10.0f, 2.5f));
    EXPECT_FALSE(acceptsFrequency(5, 10.0f, 2.5f));
    EXPECT_TRUE(acceptsFrequency(3, 10.0f, 3.0f));
    EXPECT_FALSE(acceptsFrequency(4, 10.0f, 3.0f));
    EXPECT_FALSE(acceptsFrequency(0, 10.0f, 2.5f));
    EXPECT_FALSE(acceptsFrequency(-1, 10.0f, 2.5f));
}

struct ChannelCase {
    const char* what;
    float B, Z, Jf, n, hn, LT;
    std::int32_t NDIV;
};

// The companion's time-step data fail exactly where canal's own computation
// ends the run, and are canal's to the bit where it does not.
TEST(Acceptance, TimeStepDataAgreeWithTheDialoguesComputation) {
    const std::vector<ChannelCase> cases = {
        {"trapezoid", 2.0f, 1.0f, 0.001f, 0.02f, 1.0f, 1000.0f, MAXDIV},
        {"rectangle", 5.0f, 0.0f, 0.0005f, 0.025f, 2.0f, 5000.0f, 20},
        {"triangle", 0.0f, 1.0f, 0.001f, 0.02f, 1.0f, 333.3f, 7},
        {"n = 0", 2.0f, 1.0f, 0.001f, 0.0f, 1.0f, 1000.0f, MAXDIV},
        {"negative slope", 2.0f, 1.0f, -0.001f, 0.02f, 1.0f, 1000.0f, MAXDIV},
        {"no section", 0.0f, 0.0f, 0.001f, 0.02f, 1.0f, 1000.0f, MAXDIV},
        {"depth 0", 2.0f, 1.0f, 0.001f, 0.02f, 0.0f, 1000.0f, MAXDIV},
    };
    for (const ChannelCase& c : cases) {
        const TimeStepData data = deriveTimeStepData(c.B, c.Z, c.Jf, c.n, c.hn, c.LT, c.NDIV);
        const test::ChildResult canal = test::runInChild([&] {
            std::feclearexcept(FE_ALL_EXCEPT);
            const UniformFlow flow = computeUniformFlow(c.B, c.Z, c.Jf, c.n, c.hn);
            computeTimeStepLimit(c.B, c.Z, c.hn, g, flow.Uo, spaceStep(c.LT, c.NDIV));
        });
        EXPECT_EQ(data.failed, canal.exitStatus == 1) << c.what << ": " << canal.err;
        if (data.failed) continue;
        EXPECT_EQ(canal.exitStatus, 0) << c.what;
        const UniformFlow flow = computeUniformFlow(c.B, c.Z, c.Jf, c.n, c.hn);
        const TimeStepLimit limit = computeTimeStepLimit(c.B, c.Z, c.hn, g, flow.Uo, spaceStep(c.LT, c.NDIV));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(data.Qo), std::bit_cast<std::uint32_t>(flow.Qo)) << c.what;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(data.Co), std::bit_cast<std::uint32_t>(limit.Co)) << c.what;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(data.DTMAX), std::bit_cast<std::uint32_t>(limit.DTMAX)) << c.what;
    }
}

// The hydrograph's end fails where the dialogue's checked sum ends the run:
// at the largest times single precision holds, on both sides.
TEST(Acceptance, HydrographEndFailsWhereTheDialoguesSumDoes) {
    const float most = std::numeric_limits<float>::max();
    const struct {
        float TASC, TDEP;
    } cases[] = {{600.0f, 1800.0f}, {most, 0.0f}, {most / 2, most / 2}, {3e38f, 3e38f}, {most, most}, {-most, -most}};
    for (const auto& c : cases) {
        const HydrographEndData data = deriveHydrographEnd(c.TASC, c.TDEP);
        const test::ChildResult canal = test::runInChild([&] {
            std::feclearexcept(FE_ALL_EXCEPT);
            const float TEND = hydrographEnd<double>(c.TASC, c.TDEP);
            checkFloatingPoint(TEND, [&] { hydrographEnd<Checked>(c.TASC, c.TDEP); });
        });
        EXPECT_EQ(data.failed, canal.exitStatus == 1) << c.TASC << " + " << c.TDEP << ": " << canal.err;
        if (!data.failed) {
            EXPECT_EQ(data.TEND, hydrographEnd<double>(c.TASC, c.TDEP));
        }
    }
    EXPECT_FALSE(deriveHydrographEnd(most, 0.0f).failed);
    EXPECT_TRUE(deriveHydrographEnd(3e38f, 3e38f).failed);
}

TEST(Acceptance, TimeStepDataLeaveTheCallersFlagsAsTheyWere) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_INEXACT);
    EXPECT_TRUE(deriveTimeStepData(2.0f, 1.0f, 0.001f, 0.0f, 1.0f, 1000.0f, MAXDIV).failed);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// What a companion does with the answers it writes for one run: canal's
// reader on each answer text, then the dialogue's rule on the value read.
TEST(Acceptance, ACompanionChecksTheAnswersItWritesAsCanalWillSeeThem) {
    const TimeStepData data = deriveTimeStepData(2.0f, 1.0f, 0.001f, 0.02f, 1.0f, 1000.0f, 10);
    ASSERT_FALSE(data.failed);

    // The step question's preset is DTMAX: "/" keeps it to the last bit.
    float DT = data.DTMAX;
    ASSERT_EQ(readRealAnswer("/\r\n", DT), readSucceeded);
    EXPECT_TRUE(acceptsTimeStep(DT, data.DTMAX));
    EXPECT_EQ(DT, data.DTMAX);
    // A step in seconds above DTMAX is asked again.
    float tooLong = 0.0f;
    const std::string aboveDTMAX = std::to_string(double(data.DTMAX) * 1.01) + "\r\n";
    ASSERT_EQ(readRealAnswer(aboveDTMAX, tooLong), readSucceeded);
    EXPECT_FALSE(acceptsTimeStep(tooLong, data.DTMAX));

    float TMAX = 0.0f;
    ASSERT_EQ(readRealAnswer("3600\r\n", TMAX), readSucceeded);
    EXPECT_TRUE(acceptsDuration(TMAX, DT));

    // An output frequency beyond 32 bits is no integer canal can read.
    std::int32_t FREQ = 0;
    EXPECT_EQ(readIntegerAnswer("2147483648\r\n", FREQ), F::integerOutOfRange);
    ASSERT_EQ(readIntegerAnswer("1\r\n", FREQ), readSucceeded);
    EXPECT_TRUE(acceptsFrequency(FREQ, TMAX, DT));

    std::int32_t stations[3] = {};
    ASSERT_EQ(readIntegersAnswer("1 6 11\r\n", stations), readSucceeded);
    for (std::int32_t station : stations) EXPECT_TRUE(acceptsStation(station, nodesOf(10)));

    // A results name that canal opens as a device, not as a file.
    EXPECT_EQ(findDevice("nul.txt").kind, DeviceKind::System);
    EXPECT_EQ(findDevice("results.txt").kind, DeviceKind::None);
    EXPECT_EQ(resultsNameLength, 50);
}

}  // namespace
}  // namespace canal
