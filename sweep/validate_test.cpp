// The checks before a run against canal itself: each single-key rule on both
// sides of its boundary, as canal-sweep's check says it and as canal, run on
// the answers canal-sweep writes, takes them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sweep/answers.hpp"
#include "sweep/case_file.hpp"
#include "sweep/test_sweep.hpp"
#include "sweep/validate.hpp"

namespace canal::sweep {
namespace {

using namespace test;

// The trapezoid case (DT = 2 s, TMAX = 3600 s: 1800 steps; 20 reaches) with
// lines replaced: {"peak = 30", "peak = -30"}.
std::string edited(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = test::trapezoidCase();
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from + "\n");
        if (at == std::string::npos) ADD_FAILURE() << "no line " << from;
        else text.replace(at, from.size(), to);
    }
    return text;
}

// What canal does with the answers: a failure (exit 1, a failure report or
// the end of its input after asking again) or a run to its end (normal or a
// stop of the computation).
enum class Canal { fails, runs, notRun };

struct Row {
    std::vector<std::pair<std::string, std::string>> edits;
    std::string refusal;  // "KEY: reason" as the check begins it; empty: accepted
    Canal canal;
};

TEST(SweepValidate, EachRuleOnBothSidesAsCheckedAndAsCanalTakesIt) {
    const std::string name50(50, 'r');
    const Row rows[] = {
        // FREQ: canal reads a 32-bit integer, then takes 1 to TMAX / DT.
        {{{"every = 30", "every = 2147483648"}}, "output.every: beyond the 32-bit integers", Canal::fails},
        {{{"every = 30", "every = 2147483647"}}, "output.every: more than the 1800 time steps", Canal::fails},
        {{{"every = 30", "every = 1801"}}, "output.every: more than the 1800 time steps", Canal::fails},
        {{{"every = 30", "every = 1800"}}, "", Canal::runs},
        {{{"every = 30", "every = 1"}}, "", Canal::runs},
        {{{"every = 30", "every = 0"}}, "output.every: must be 1 or more", Canal::fails},
        // n: 0 fails in the dialogue; below 0 the march stops or fails.
        {{{"n = 0.025", "n = 0"}}, "channel.n: 0 makes Manning's formula divide by zero", Canal::fails},
        {{{"n = 0.025", "n = -0.025"}}, "channel.n: must be above 0", Canal::fails},
        {{{"n = 0.025", "n = -0.001"}}, "channel.n: must be above 0", Canal::notRun},
        {{{"n = 0.025", "n = 0.015"}}, "", Canal::runs},
        // The peak: from 0 to the documented bound.
        {{{"peak = 30", "peak = -30"}}, "inflow.peak: must not be below 0", Canal::fails},
        {{{"peak = 30", "peak = -0.001"}}, "inflow.peak: must not be below 0", Canal::notRun},
        {{{"peak = 30", "peak = 0"}}, "", Canal::runs},
        {{{"peak = 30", "peak = 1000000"}}, "", Canal::runs},
        {{{"peak = 30", "peak = 1000000.1"}}, "inflow.peak: above 1000000 m3/s", Canal::notRun},
        {{{"peak = 30", "peak = 3e38"}}, "inflow.peak: above 1000000 m3/s", Canal::fails},
        // rise + fall: the dialogue's end of the hydrograph overflows.
        {{{"rise = 600", "rise = 3e38"}, {"fall = 1800", "fall = 3e38"}}, "inflow.fall: rise + fall", Canal::fails},
        {{{"rise = 600", "rise = 3.4028234663852886e38"}, {"fall = 1800", "fall = 0"}}, "", Canal::runs},
        // canal's reader: a number beyond single precision is asked again.
        {{{"rise = 600", "rise = 3.5e38"}}, "inflow.rise: beyond the largest number", Canal::fails},
        // The slope, the depth and the length of the channel.
        {{{"Jf = 0.0008", "Jf = -0.0008"}}, "channel.Jf: a negative slope", Canal::fails},
        {{{"Jf = 0.0008", "Jf = 0"}}, "", Canal::runs},
        {{{"hn = 1.2", "hn = 0"}}, "channel.hn: must be above 0", Canal::fails},
        {{{"LT = 2000.0", "LT = 0"}}, "channel.LT: gives DTMAX = 0 s", Canal::fails},
        // Reaches, stations, step, duration and the name.
        {{{"reaches = 20", "reaches = 101"}}, "grid.reaches: must be from 1 to 100", Canal::fails},
        {{{"reaches = 20", "reaches = 100"}}, "", Canal::runs},
        {{{"stations = [1, 11, 21]", "stations = [1, 11, 22]"}}, "output.stations: station 22 is outside 1..21",
         Canal::fails},
        {{{"stations = [1, 11, 21]", "stations = [0, 11, 21]"}}, "output.stations: station 0 is outside 1..21",
         Canal::fails},
        {{{"step = 2", "step = 0"}}, "time.step: must be above 0", Canal::fails},
        {{{"step = 2", "step = \"DTMAX\""}, {"every = 30", "every = 1"}}, "", Canal::runs},
        {{{"duration = 3600", "duration = 1.9999"}, {"every = 30", "every = 1"}}, "time.duration: shorter than",
         Canal::fails},
        {{{"duration = 3600", "duration = 2"}, {"every = 30", "every = 1"}}, "", Canal::runs},
        {{{"results = \"results.txt\"", "results = \"" + name50 + "\""}}, "", Canal::runs},
    };
    for (const Row& row : rows) {
        TempDir dir;
        writeFile(dir.file("case.toml"), edited(row.edits));
        CaseFile file;
        std::string error;
        ASSERT_TRUE(readCaseFile(dir.file("case.toml"), file, error)) << error;
        const std::string what = row.edits.front().second;
        std::string key, reason;
        const bool accepted = checkCase(file.base, key, reason);
        if (row.refusal.empty()) {
            EXPECT_TRUE(accepted) << what << ": " << key << ": " << reason;
        } else {
            EXPECT_FALSE(accepted) << what;
            EXPECT_EQ((key + ": " + reason).rfind(row.refusal, 0), 0u) << what << ": " << key << ": " << reason;
        }
        if (row.canal == Canal::notRun) continue;
        // A relative step is answered with the slash, which keeps canal's DTMAX.
        const std::string step = file.base.step.relative ? "/" : file.base.step.text;
        auto run = runExecutable({CANAL_EXE}, joinAnswers(answerParts(file.base), step), dir.path());
        if (row.canal == Canal::fails) {
            EXPECT_EQ(run.exitStatus, 1) << what << ": " << run.err;
        } else {
            EXPECT_NE(run.exitStatus, 1) << what << ": " << run.err;
            EXPECT_FALSE(readFile(dir.path() + "/" + file.base.results).empty()) << what;
        }
    }
}

// The command refuses with exit status 2 and one line naming the key.
TEST(SweepValidate, RefusalsOfTheCommandNameTheKey) {
    const std::pair<std::string, std::string> cases[] = {
        {"every = 30", "every = 3000000000"}, {"n = 0.025", "n = -0.025"}, {"peak = 30", "peak = -30"},
        {"peak = 30", "peak = 3e38"}};
    const char* keys[] = {"output.every: ", "channel.n: ", "inflow.peak: ", "inflow.peak: "};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        TempDir dir;
        writeFile(dir.file("case.toml"), edited({cases[i]}));
        auto result = test::sweep({"answers", dir.file("case.toml")});
        EXPECT_EQ(result.exitStatus, 2) << cases[i].second;
        EXPECT_EQ(result.err.rfind("canal-sweep: " + dir.file("case.toml") + ": " + keys[i], 0), 0u) << result.err;
    }
    TempDir dir;
    writeFile(dir.file("case.toml"), edited({{"rise = 600", "rise = 3e38"}, {"fall = 1800", "fall = 3e38"}}));
    auto result = test::sweep({"answers", dir.file("case.toml")});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(": inflow.fall: "), std::string::npos) << result.err;
}

}  // namespace
}  // namespace canal::sweep
