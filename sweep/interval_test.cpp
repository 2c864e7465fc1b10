// Rows every so many seconds: the step made to divide the interval, FREQ
// said in the answers, and the refusals on both sides of their bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/test_sweep.hpp"
#include "sweep/time_step.hpp"
#include "sweep/validate.hpp"

namespace canal::sweep {
namespace {

using namespace test;

// The trapezoid (TMAX 3600 s, 20 reaches) with rows every `interval`
// seconds in place of every 30 steps.
std::string intervalCase(const std::string& step, const std::string& interval, const std::string& extra = "") {
    std::string text = trapezoidCase("step = " + step + "\nduration = 3600\n", extra);
    text.replace(text.find("every = 30\n"), 11, "interval = " + interval + "\n");
    return text;
}

TEST(SweepInterval, StepLoweredToTheLargestDivisorAtOrBelow) {
    const struct {
        double interval, step;
        std::string answer;
    } rows[] = {
        {60, 6.4, "6"},  {60, 6.0, "6"},   {60, 5.999, "5"}, {60, 61, "60"},
        {60, 60, "60"},  {60, 59.9, "30"}, {1, 0.3, "0.25"},                 {7, 7.0 / 3.0, "1.75"},
    };
    // 60 / 11 and 7 / 3 in single precision miss rows on canal's clock: the
    // next divisor that does not is taken.
    for (const auto& r : rows) {
        std::string answer;
        double lowered = 0.0;
        lowerToInterval(r.interval, r.step, 3600.0, answer, lowered);
        EXPECT_EQ(answer, r.answer) << r.interval << " / " << r.step;
        EXPECT_LE(lowered, r.step);
    }
    // A relative step goes through the same lowering, below the DTMAX shown.
    std::string answer, reason;
    double seconds = 0.0;
    ASSERT_TRUE(relativeStepAnswer(24.0, 4, 60.0, 3600.0, answer, seconds, reason)) << reason;
    EXPECT_EQ(answer, "6");  // DTMAX/4 divides the interval: kept
    ASSERT_TRUE(relativeStepAnswer(60.0, 1, 60.0, 3600.0, answer, seconds, reason)) << reason;
    EXPECT_EQ(answer, "30");  // "/" would keep a DTMAX that may lie below 60
}

TEST(SweepInterval, ExplicitStepMustDivideTheInterval) {
    const struct {
        double interval, step;
        std::int64_t k;  // 0: refused
        std::string reason;
    } rows[] = {
        {60, 2.5, 24, ""},
        {60, 60, 1, ""},
        {60, 60.001, 0, "the interval 60 s is below the step 60.001 s"},
        {60, 7, 0, "the step 7 s does not divide the interval 60 s: the nearest steps that do are 6.66667 s and 7.5 s"},
        {60, 6.66667, 9, ""},  // to canal's single precision
        {60, 6.6667, 0, "the step 6.6667 s does not divide"},
        {60, 31, 0, "the step 31 s does not divide the interval 60 s: the nearest steps that do are 30 s and 60 s"},
    };
    for (const auto& r : rows) {
        std::int64_t k = 0;
        std::string reason;
        EXPECT_EQ(stepDividesInterval(r.interval, r.step, k, reason), r.k != 0) << r.step;
        if (r.k != 0) EXPECT_EQ(k, r.k) << r.step;
        else EXPECT_EQ(reason.rfind(r.reason, 0), 0u) << reason;
    }
}

// The command refuses with exit status 2 and one line; the other side of each
// bound is accepted.
TEST(SweepInterval, RefusalsOnBothSides) {
    const struct {
        std::string text;
        std::string refusal;  // empty: accepted
    } rows[] = {
        {trapezoidCase() + "", ""},
        {intervalCase("2", "60"), ""},
        {[] {
             std::string t = intervalCase("2", "60");
             return t.replace(t.find("interval"), 0, "every = 30\n");
         }(),
         "output.interval: give every or interval, not both"},
        {intervalCase("2", "60", "[sweep]\nevery = [10, 20]\n"), "output.interval: give every or interval, not both"},
        {[] {
             std::string t = intervalCase("2", "60");
             return t.replace(t.find("interval = 60\n"), 14, "");
         }(),
         "output.every: missing"},
        {intervalCase("2.3", "60"), "output.interval: the step 2.3 s does not divide the interval 60 s: the nearest "
                                    "steps that do are 2.22222 s and 2.30769 s"},
        {intervalCase("2.4", "60"), "output.interval: canal's clock, in single precision, misses rows"},
        {intervalCase("2", "2"), ""},
        {intervalCase("2", "1.99"), "output.interval: the interval 1.99 s is below the step 2 s"},
        {intervalCase("2", "3600"), ""},  // FREQ 1800, the run's steps
        {intervalCase("2", "3602"), "output.interval: longer than the run"},
        {intervalCase("2", "0"), "output.interval: must be above 0 s"},
        {intervalCase("\"DTMAX/4\"", "7"), ""},
        {intervalCase("\"DTMAX/4\"", "3602"), "output.interval: longer than the run"},
    };
    for (const auto& r : rows) {
        TempDir dir;
        writeFile(dir.file("case.toml"), r.text);
        auto result = sweep({"answers", dir.file("case.toml")});
        if (r.refusal.empty()) {
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            continue;
        }
        EXPECT_EQ(result.exitStatus, 2) << r.refusal;
        EXPECT_EQ(result.err.rfind("canal-sweep: " + dir.file("case.toml") + ": " + r.refusal, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// The times of a report's table rows.
std::vector<std::string> rowTimes(const std::string& report) {
    std::vector<std::string> times;
    std::istringstream lines(report);
    std::string line;
    bool table = false;
    while (std::getline(lines, line)) {
        if (table) {
            if (line.find_first_not_of(" \r") == std::string::npos) break;
            std::istringstream fields(line);
            std::string t;
            if (fields >> t) times.push_back(t);
        }
        if (line.find("(s)") != std::string::npos && line.find("(m3/s)") != std::string::npos) table = true;
    }
    return times;
}

// A relative step, an explicit one, another explicit one that divides the
// interval and "auto" give their rows at the same times, the multiples of the interval,
// and FREQ is said in the answers.
TEST(SweepInterval, SameRowTimesWhateverTheStep) {
    TempDir dir;
    writeFile(dir.file("case.toml"), intervalCase("2", "60", "[sweep]\nstep = [\"DTMAX/8\", 2, 2.5]\n"));
    auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string variants[] = {"step-DTMAX_8", "step-2", "step-2.5"};
    std::vector<std::string> expected;
    for (int row = 0; row <= 60; ++row) expected.push_back(row == 0 ? ".00" : std::to_string(row * 60) + ".00");
    for (const std::string& v : variants) {
        EXPECT_EQ(rowTimes(readFile(dir.file("out/" + v + "/results.txt"))), expected) << v;
    }
    EXPECT_NE(readFile(dir.file("out/step-2/answers.txt")).find("\n30 / FREQ = 60 s / 2 s\n"), std::string::npos);
    EXPECT_NE(readFile(dir.file("out/step-2.5/answers.txt")).find("\n24 / FREQ = 60 s / 2.5 s\n"), std::string::npos);
    // DTMAX/8 of this channel is 3.07 s: lowered to 3 s, FREQ 20.
    EXPECT_NE(readFile(dir.file("out/step-DTMAX_8/answers.txt")).find("\n3\n3600\n1 11 21\n20 / FREQ = 60 s / 3 s\n"),
              std::string::npos)
        << readFile(dir.file("out/step-DTMAX_8/answers.txt"));
    // "auto" (not one of a sweep list) chooses among steps that divide it.
    writeFile(dir.file("auto.toml"), intervalCase("\"auto\"", "60"));
    result = sweep({"run", dir.file("auto.toml"), "-o", dir.file("auto")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(rowTimes(readFile(dir.file("auto/auto/results.txt"))), expected);
    EXPECT_NE(readFile(dir.file("auto/auto/answers.txt")).find(" / FREQ = 60 s / "), std::string::npos);
}

// verify halves the step with FREQ doubled: from the interval, its members
// keep the rows at the case's times.
TEST(SweepInterval, VerifyTakesFREQFromTheInterval) {
    TempDir dir;
    writeFile(dir.file("case.toml"), intervalCase("2", "60"));
    auto result = sweep({"verify", dir.file("case.toml"), "-o", dir.file("out"), "--canal", CANAL_EXE});
    EXPECT_NE(result.exitStatus, 2) << result.err;
    for (const char* member : {"case_reaches-20_step-2_every-30", "case_reaches-20_step-1_every-60"}) {
        const std::string report = readFile(dir.file("out/") + member + "/results.txt");
        EXPECT_EQ(rowTimes(report).at(1), "60.00") << member;
    }
}

}  // namespace
}  // namespace canal::sweep
