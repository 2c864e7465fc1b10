// step = "auto": the ladder, the choice by trial runs of canal on the shipped
// examples and on a table of random channels and floods, and what a sweep
// writes of it.

#include "sweep/auto_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <atomic>

#include "common/text.hpp"
#include "sweep/case_file.hpp"
#include "sweep/courant_estimate.hpp"
#include "sweep/normal_depth.hpp"
#include "sweep/run_files.hpp"
#include "sweep/test_sweep.hpp"
#include "sweep/time_step.hpp"
#include "sweep/validate.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {
namespace {

using test::linesOf;
using test::sweep;

double secondsOf(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return value;
}

CaseFile parsed(const std::string& text) {
    CaseFile file;
    std::string error;
    EXPECT_TRUE(parseCaseFile("case.toml", text, file, error)) << error;
    return file;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SweepAutoStep, LadderStartsBelowTheEstimateAndHalvesEveryThirdStep) {
    const Case c = parsed(test::trapezoidCase("step = \"auto\"\nduration = 3600\n")).base;
    const std::vector<std::string> ladder = autoStepLadder(c);
    ASSERT_EQ(ladder.size(), static_cast<std::size_t>(autoStepRungs));
    const double estimate = courantEstimate(c);
    // The top is the estimate times 2^(-1/3), to three significant digits, below.
    EXPECT_LT(secondsOf(ladder[0]), estimate * std::pow(2.0, -1.0 / 3.0));
    EXPECT_GT(secondsOf(ladder[0]), estimate * std::pow(2.0, -1.0 / 3.0) * 0.99);
    for (std::size_t k = 1; k < ladder.size(); ++k) EXPECT_LT(secondsOf(ladder[k]), secondsOf(ladder[k - 1]));
    // Every third step is the exact half of the one three above: the half
    // that confirms a step is one of the ladder.
    for (std::size_t k = 3; k < ladder.size(); ++k) {
        EXPECT_EQ(secondsOf(ladder[k]) * 2.0, secondsOf(ladder[k - 3])) << ladder[k] << " " << ladder[k - 3];
        EXPECT_EQ(halfStep(c, ladder[k - 3]), ladder[k]);
    }
    EXPECT_GE(secondsOf(ladder.back()), estimate / 32.0 * 0.99);
}

TEST(SweepAutoStep, WithAnIntervalEveryStepDividesIt) {
    const Case c = parsed(test::trapezoidCase("step = \"auto\"\nduration = 3600\n")).base;
    CaseFile file = parsed(
        "[channel]\nB = 3.0\nZ = 1.5\nJf = 0.0008\nn = 0.025\nhn = 1.2\nLT = 2000.0\n"
        "[inflow]\nrise = 600\npeak = 30\nfall = 1800\n[grid]\nreaches = 20\n"
        "[time]\nstep = \"auto\"\nduration = 3600\n"
        "[output]\nstations = [1, 11, 21]\ninterval = 60\nresults = \"results.txt\"\n");
    const std::vector<std::string> ladder = autoStepLadder(file.base);
    ASSERT_FALSE(ladder.empty());
    const std::vector<std::string> plain = autoStepLadder(c);
    for (std::size_t k = 0; k < ladder.size(); ++k) {
        std::int64_t times = 0;
        std::string reason;
        EXPECT_TRUE(stepDividesInterval(60.0, secondsOf(ladder[k]), times, reason)) << ladder[k] << ": " << reason;
        // Lowered, never raised, from the step it would have been.
        if (k < plain.size()) {
            EXPECT_LE(secondsOf(ladder[k]), secondsOf(plain[k]) * (1.0 + 1e-12)) << ladder[k];
        }
        std::int64_t half = 0;
        EXPECT_TRUE(stepDividesInterval(60.0, secondsOf(halfStep(file.base, ladder[k])), half, reason)) << reason;
    }
}

TEST(SweepAutoStep, IsTheValueOfTheTimeTableNotOfASweepList) {
    CaseFile file;
    std::string error;
    EXPECT_FALSE(parseCaseFile("case.toml", test::smallCase("[sweep]\nstep = [1, \"auto\"]\n"), file, error));
    EXPECT_NE(error.find("sweep.step"), std::string::npos) << error;
    EXPECT_NE(error.find("\"auto\" cannot be one of the steps swept"), std::string::npos) << error;
    EXPECT_FALSE(parseCaseFile("case.toml", test::trapezoidCase("step = \"Auto\"\nduration = 3600\n"), file, error));
    EXPECT_NE(error.find("or \"auto\""), std::string::npos) << error;
    // A sweep of other keys takes "auto" for each variant.
    ASSERT_TRUE(parseCaseFile("case.toml", test::trapezoidCase("step = \"auto\"\nduration = 3600\n",
                                                               "[sweep]\nn = [0.02, 0.03]\n"),
                              file, error))
        << error;
    EXPECT_TRUE(file.base.step.automatic);
}

TEST(SweepAutoStep, StepRecordReadsBackAndRefusesOtherText) {
    AutoStep choice;
    choice.found = true;
    choice.answer = "1.745";
    choice.trials = 3;
    choice.halfDifferencePct = 0.3;
    AutoStep back;
    ASSERT_TRUE(readStepRecord(stepRecord(choice), back));
    EXPECT_EQ(back.answer, "1.745");
    EXPECT_EQ(back.trials, 3);
    EXPECT_TRUE(back.found);
    EXPECT_EQ(back.halfDifferencePct, 0.3);
    choice.found = false;
    ASSERT_TRUE(readStepRecord(stepRecord(choice), back));
    EXPECT_FALSE(back.found);
    for (const char* bad : {"", "step=1\ntrials=2\n", "step=1\ntrials=x\nconfirmed=no\n",
                            "step=1\ntrials=2\nconfirmed=yes\n", "step=1\ntrials=2\nconfirmed=no\nstep=2\n",
                            "step=1\ntrials=2\nconfirmed=no"})
        EXPECT_FALSE(readStepRecord(bad, back)) << bad;
}

// A case file for a channel and flood of the random table: an open channel
// where the long waves of the flood are what canal's equations describe
// (at the uniform flow of the peak: a top width of two depths or more,
// reaches ten depths long or more, a Froude number under 0.7; a base flow
// 10 cm deep or more: outside these canal's scheme may fail at any step, or
// at the small ones, on the recession of a thin sheet of water), and a run
// that lets the flood pass the last station well before its end.
std::string randomCase(std::mt19937& random, int i) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](double low, double high, double unitOf) {
        return std::round((low + (high - low) * unit(random)) / unitOf) * unitOf;
    };
    const bool triangle = i % 5 == 0, rectangle = i % 5 == 1;
    for (;;) {
        const double B = triangle ? 0.0 : pick(0.5, 40.0, 0.1);
        const double Z = rectangle ? 0.0 : pick(0.5, 3.0, 0.1);
        const double Jf = std::round(std::pow(10.0, -4.0 + 2.0 * unit(random)) * 1e6) / 1e6;
        const double n = pick(0.012, 0.05, 0.001);
        const double Q0 = std::round(std::pow(10.0, -0.3 + 3.0 * unit(random)) * 1000.0) / 1000.0;
        const double peak = std::round(Q0 * pick(1.5, 8.0, 0.1) * 1000.0) / 1000.0;
        const double LT = std::round(std::pow(10.0, 2.7 + 1.6 * unit(random)));  // 500 m to 20 km
        const double rise = pick(300, 3600, 60), fall = rise * pick(1.0, 3.0, 0.5);
        const int reaches = static_cast<int>(pick(10, 100, 1));
        const NormalDepth base = normalDepthFor(static_cast<float>(B), static_cast<float>(Z), static_cast<float>(Jf),
                                                static_cast<float>(n), Q0);
        const NormalDepth top = normalDepthFor(static_cast<float>(B), static_cast<float>(Z), static_cast<float>(Jf),
                                               static_cast<float>(n), peak);
        if (!base.found || !top.found) continue;
        const double h = top.hn, area = (B + Z * h) * h, width = B + 2.0 * Z * h;
        if (peak / area / std::sqrt(9.81 * area / width) >= 0.7) continue;
        // An open channel: wider than deep, reaches of many depths.
        if (width < 2.0 * h || LT / reaches < 10.0 * h || base.hn < 0.1f) continue;
        const double slowest = Q0 / ((B + Z * base.hn) * base.hn);
        const double duration = std::ceil((rise + fall + 2.0 * LT / slowest) / 60.0) * 60.0;
        const std::string rows =
            i % 2 == 0 ? "interval = " + numberText(std::max(60.0, std::round(duration / 120.0 / 60.0) * 60.0), false)
                       : std::string("every = 20");
        char text[1024];
        std::snprintf(text, sizeof text,
                      "[channel]\nB = %.1f\nZ = %.1f\nJf = %.6f\nn = %.3f\nQ0 = %.3f\nLT = %.0f\n"
                      "[inflow]\nrise = %.0f\npeak = %.3f\nfall = %.0f\n[grid]\nreaches = %d\n"
                      "[time]\nstep = \"auto\"\nduration = %.0f\n"
                      "[output]\nstations = [1, %d, %d]\n%s\nresults = \"r.txt\"\n",
                      B, Z, Jf, n, Q0, LT, rise, peak, fall, reaches, duration, reaches / 2 + 1, reaches + 1,
                      rows.c_str());
        return text;
    }
}

struct Chosen {
    std::string failure;  // empty when the step was found
    int trials = 0;
};

// Chooses the step of each case, a few at a time, each in a folder of its
// own; each must be found.
void expectChosen(const std::vector<std::pair<std::string, std::string>>& cases, std::vector<int>& trials) {
    std::vector<Chosen> chosen(cases.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        canal::test::TempDir dir;
        Folder folder;
        std::string error;
        if (!folder.open(dir.path(), error)) return;
        for (std::size_t i = next++; i < cases.size(); i = next++) {
            const auto& [name, text] = cases[i];
            Chosen& out = chosen[i];
            CaseFile file;
            std::string key, reason;
            if (!parseCaseFile(name, text, file, error)) {
                out.failure = error;
                continue;
            }
            const Case c = variantCase(file, listVariants(file).front());
            AutoStep choice;
            if (!checkCase(c, key, reason)) {
                out.failure = key + ": " + reason;
            } else if (!chooseAutoStep(CANAL_EXE, folder, c, 1, nullptr, choice, error)) {
                out.failure = error;
            } else if (!choice.found || choice.halfDifferencePct > autoStepAgreementPct) {
                out.failure = unconfirmedStepWarning(choice);
            } else if (!folder.isEmpty()) {
                out.failure = "a trial folder is left";
            }
            out.trials = choice.trials;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(chosen[i].failure, "") << cases[i].first << "\n" << cases[i].second;
        if (chosen[i].trials > 0) trials.push_back(chosen[i].trials);
    }
    ASSERT_EQ(trials.size(), cases.size());
}

std::string trialFigures(std::vector<int> trials) {
    std::sort(trials.begin(), trials.end());
    return "trial runs: median " + std::to_string(trials[trials.size() / 2]) + ", worst " +
           std::to_string(trials.back()) + " of " + std::to_string(trials.size()) + " choices";
}

TEST(SweepAutoStep, ShippedExamplesEndNormallyStableAndConfirmed) {
    std::vector<std::pair<std::string, std::string>> cases;
    for (const char* name : {"trapezoid", "rectangle", "triangle", "stable", "unstable", "courant", "roughness"}) {
        std::string text = readFile(std::string(CANAL_SOURCE_DIR) + "/examples/" + name + ".toml");
        const std::size_t at = text.find("\nstep = ");
        ASSERT_NE(at, std::string::npos) << name;
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, "step = \"auto\"");
        cases.emplace_back(name, text);
    }
    std::vector<int> trials;
    expectChosen(cases, trials);
    std::printf("shipped examples, %s\n", trialFigures(trials).c_str());
}

// The table's first channels under the sanitizers, where each run is many
// times slower; the same 200 elsewhere.
#if defined(__SANITIZE_ADDRESS__)
constexpr int randomChannels = 30;
#else
constexpr int randomChannels = 200;
#endif

TEST(SweepAutoStep, RandomChannelsAndFloodsEndNormallyStableAndConfirmed) {
    std::mt19937 random(27);
    std::vector<std::pair<std::string, std::string>> cases;
    for (int i = 0; i < 200; ++i) cases.emplace_back("random channel " + std::to_string(i), randomCase(random, i));
    cases.resize(randomChannels);
    std::vector<int> trials;
    expectChosen(cases, trials);
    std::printf("%d random channels, %s\n", randomChannels, trialFigures(trials).c_str());
}

}  // namespace
}  // namespace canal::sweep

namespace canal::sweep {
namespace {

// A sweep with "auto": each variant runs at the step its trials chose, which
// its answers.txt holds and `answers` gives alike; summary.csv tells the
// trials and the confirming difference; no trial folder is left.
TEST(SweepAutoStep, ASweepRunsEachVariantAtTheStepItsTrialsChose) {
    canal::test::TempDir dir;
    std::ofstream(dir.file("case.toml")) << test::trapezoidCase("step = \"auto\"\nduration = 3600\n",
                                                                "[sweep]\nn = [0.02, 0.03]\n");
    const canal::test::ChildResult run = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "-j", "2"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = linesOf(readFile(dir.file("out/summary.csv")));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[0].find(",stability,step_trials,step_half_difference_pct"), std::string::npos) << lines[0];
    for (const char* variant : {"n-0.02", "n-0.03"}) {
        const std::string folder = dir.file("out/") + variant;
        AutoStep record;
        ASSERT_TRUE(readStepRecord(readFile(folder + "/step.txt"), record)) << variant;
        EXPECT_TRUE(record.found);
        // The step answers the question after the space step ("N", 20 reaches).
        const std::string answers = readFile(folder + "/answers.txt");
        EXPECT_EQ(linesOf(answers)[11], record.answer) << answers;
        const canal::test::ChildResult given = sweep({"answers", dir.file("case.toml"), "--variant", variant});
        EXPECT_EQ(given.exitStatus, 0) << given.err;
        EXPECT_EQ(given.out, answers) << variant;
        for (int i = 1; i <= mostTrialFolders; ++i) EXPECT_FALSE(exists(folder + "/" + trialFolderName(i))) << i;
        for (const std::string& line : lines) {
            if (line.rfind(std::string(variant) + ",", 0) != 0) continue;
            EXPECT_EQ(line.rfind("," + std::to_string(record.trials) + "," + common::fixed(record.halfDifferencePct, 2)),
                      line.size() - std::to_string(record.trials).size() - 6)
                << line;
            EXPECT_NE(line.find(",normal end,"), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace canal::sweep
