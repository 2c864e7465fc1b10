// The warning before a run whose step is above the estimate of the Courant
// limit at the flood peak: said on standard error, the exit status unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sweep/courant_estimate.hpp"
#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

using namespace test;

std::string exampleWithStep(const std::string& step) {
    std::string text = canal::test::readFile(std::string(CANAL_SOURCE_DIR) + "/examples/trapezoid.toml");
    const std::size_t at = text.find("\nstep = ");
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, "step = " + step);
    return text;
}

TEST(SweepCourantEstimate, WarnsAboveTheFloodsLimitOnly) {
    const struct {
        std::string step;
        std::string warning;  // empty: none
    } rows[] = {
        // The trapezoid example stops on the Courant test at DTMAX/4 and ends
        // normally at 4 s.
        {"\"DTMAX/4\"", "canal-sweep: warning: DT = 6.42725 s is above about 4.4 s, the Courant limit at the flood "
                        "peak: canal will likely stop\n"},
        {"4.5", "canal-sweep: warning: DT = 4.5 s is above about 4.4 s"},
        {"4", ""},
        {"2", ""},
    };
    for (const auto& r : rows) {
        TempDir dir;
        writeFile(dir.file("case.toml"), exampleWithStep(r.step));
        const auto result = sweep({"answers", dir.file("case.toml")});
        EXPECT_EQ(result.exitStatus, 0) << r.step << result.err;
        if (r.warning.empty()) EXPECT_EQ(result.err, "") << r.step;
        else EXPECT_EQ(result.err.rfind(r.warning, 0), 0u) << result.err;
    }
}

// The bound lies between a step that ends normally and one that stops.
TEST(SweepCourantEstimate, BetweenAStepThatRunsAndOneThatStops) {
    TempDir dir;
    writeFile(dir.file("case.toml"), exampleWithStep("4") + "[sweep]\nstep = [4, \"DTMAX/4\"]\n");
    const auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "-j", "2"});
    EXPECT_EQ(result.exitStatus, 3) << result.err;
    const std::string summary = canal::test::readFile(dir.file("out/summary.csv"));
    EXPECT_NE(summary.find("\nstep-4,4,0,normal end,"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nstep-DTMAX_4,DTMAX/4,2,Courant stop,"), std::string::npos) << summary;
    EXPECT_NE(result.err.find("step-DTMAX_4: DT = 6.42725 s is above about 4.4 s"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("step-4: DT"), std::string::npos) << result.err;
}

// A sweep says it once, with the number of the other variants above.
TEST(SweepCourantEstimate, OneLineForASweep) {
    TempDir dir;
    writeFile(dir.file("case.toml"), exampleWithStep("4") + "[sweep]\nstep = [4, 4.5, 5, 6]\n");
    const auto result = sweep({"answers", dir.file("case.toml"), "--variant", "step-4"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.rfind("canal-sweep: warning: step-4.5: DT = 4.5 s is above about 4.4 s, the Courant limit "
                               "at the flood peak: canal will likely stop (and 2 other variants)\n", 0), 0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

}  // namespace
}  // namespace canal::sweep
