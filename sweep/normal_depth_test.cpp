// Q0 in place of hn: the depth found gives, in canal's own run, the uniform
// discharge Q0 to the three decimals canal prints, on the shipped channels
// and on random ones; and the refusals of the key.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sweep/answers.hpp"
#include "sweep/case_file.hpp"
#include "sweep/normal_depth.hpp"
#include "sweep/test_sweep.hpp"
#include "textio/answer_text.hpp"

namespace canal::sweep {
namespace {

using namespace test;

Number number(double v) { return {v, numberText(v, false)}; }

// The discharge as canal prints it after the channel's questions: the field
// of 8 characters after "Qo (m3/s) = ".
std::string printedQo(const Case& c) {
    TempDir dir;
    // The answers up to the time step; canal ends at the end of its input.
    const auto run = runExecutable({CANAL_EXE}, answerParts(c).head, dir.path());
    const std::string label = "Qo (m3/s) = ";
    const std::size_t at = run.out.find(label);
    return at == std::string::npos ? "(none)" : run.out.substr(at + label.size(), 8);
}

// Q0 with three decimals in a field of 8, without a digit before the point below one.
std::string threeDecimals(double Q0) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.3f", Q0);
    std::string field = text;
    if (const std::size_t zero = field.find("0."); zero != std::string::npos && (zero == 0 || field[zero - 1] == ' '))
        field.replace(zero, 1, " ");
    return field;
}

// The trapezoid case as read from its file.
Case trapezoid() {
    TempDir dir;
    writeFile(dir.file("case.toml"), test::trapezoidCase());
    CaseFile file;
    std::string error;
    EXPECT_TRUE(readCaseFile(dir.file("case.toml"), file, error)) << error;
    return file.base;
}

Case withQ0(Case c, double Q0) {
    c.Q0Given = true;
    c.Q0 = number(Q0);
    resolveNormalDepth(c);
    return c;
}

void expectQo(const Case& c, const std::string& what) {
    ASSERT_TRUE(c.Q0Refusal.empty()) << what << ": " << c.Q0Refusal;
    float read = 0.0f;
    ASSERT_EQ(readRealAnswer(c.hn.text + "\n", read), readSucceeded) << what;
    EXPECT_EQ(double{read}, c.hn.value) << what << ": " << c.hn.text;
    EXPECT_EQ(printedQo(c), threeDecimals(c.Q0.value)) << what << ": hn = " << c.hn.text;
    EXPECT_EQ(baseFlowWarning(c), "") << what;
}

TEST(SweepNormalDepth, ShippedChannelsGiveQ0ToThreeDecimals) {
    for (const char* name : {"trapezoid", "rectangle", "triangle", "stable", "unstable", "courant", "roughness", "attenuation"}) {
        CaseFile file;
        std::string error;
        ASSERT_TRUE(readCaseFile(std::string(CANAL_SOURCE_DIR) + "/examples/" + name + ".toml", file, error)) << error;
        Case c = file.base;
        if (c.n.text.empty()) c.n = number(0.025);  // swept in the roughness example
        for (double Q0 : {0.001, 0.5, 5.551, 29.999, 250.125, 999.999})
            expectQo(withQ0(c, Q0), std::string(name) + " Q0 = " + numberText(Q0, false));
    }
}

TEST(SweepNormalDepth, RandomChannelsBelow1000GiveQ0ToThreeDecimals) {
    std::mt19937 random(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Case base = trapezoid();
    for (int i = 0; i < 200; ++i) {
        Case c = base;
        const bool triangle = i % 5 == 0, rectangle = i % 5 == 1;
        c.B = number(triangle ? 0.0 : std::round(unit(random) * 50000.0) / 1000.0 + 0.1);
        c.Z = number(rectangle ? 0.0 : std::round(unit(random) * 3000.0) / 1000.0 + 0.1);
        c.Jf = number(std::round(std::pow(10.0, -4.0 + 2.0 * unit(random)) * 1e6) / 1e6);
        c.n = number(std::round((0.01 + 0.05 * unit(random)) * 1000.0) / 1000.0);
        const double Q0 = std::round(std::pow(10.0, -2.0 + 5.0 * unit(random)) * 1000.0) / 1000.0;
        expectQo(withQ0(c, Q0 >= 1000.0 ? 999.999 : Q0), "random channel " + std::to_string(i));
    }
}

TEST(SweepNormalDepth, DepthAnswersReadBackToTheSameValue) {
    for (float hn : {1.2f, 1.1999993f, 0.001f, 7.0e-30f, 3.0e38f, std::nextafter(1.0f, 2.0f)}) {
        const std::string text = depthAnswer(hn);
        float read = 0.0f;
        ASSERT_EQ(readRealAnswer(text + "\n", read), readSucceeded) << text;
        EXPECT_EQ(read, hn) << text;
    }
    EXPECT_EQ(depthAnswer(1.2f), "1.2");
}

// Above a few thousand m3/s the depths of single precision are too far apart
// for every Q0 at three decimals: canal-sweep says which discharge canal will
// show, the one canal prints, and runs.
TEST(SweepNormalDepth, AnUnattainableQ0IsSaidWithTheDischargeCanalShows) {
    Case c = trapezoid();
    c.B = number(30.0);
    c.Z = number(2.0);
    c.Jf = number(0.001);
    c.n = number(0.025);
    c = withQ0(c, 4000.003);
    ASSERT_TRUE(c.Q0Refusal.empty()) << c.Q0Refusal;
    const std::string printed = printedQo(c);
    ASSERT_NE(printed, threeDecimals(4000.003));
    EXPECT_EQ(baseFlowWarning(c), "Q0 = 4000.003 m3/s: the nearest canal can take is " + printed.substr(printed.find_first_not_of(' ')) +
                                      " m3/s (the normal depth in single precision)");

    // Said for the variant it concerns, before the runs, which go on.
    TempDir dir;
    std::string text = test::trapezoidCase("step = 1\nduration = 60\n", "[sweep]\nQ0 = [4000.003, 5.551]\n");
    text.replace(text.find("hn = 1.2\n"), 9, "");
    for (const auto& [from, to] : {std::pair{"B = 3.0", "B = 30"}, std::pair{"Z = 1.5", "Z = 2"},
                                   std::pair{"Jf = 0.0008", "Jf = 0.001"}, std::pair{"peak = 30", "peak = 5000"}})
        text.replace(text.find(from), std::string(from).size(), to);
    writeFile(dir.file("case.toml"), text);
    auto result = test::sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("canal-sweep: warning: Q0-4000.003: Q0 = 4000.003 m3/s: the nearest canal can take is " +
                              printed.substr(printed.find_first_not_of(' ')) +
                              " m3/s (the normal depth in single precision)\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("Q0 = 5.551"), std::string::npos) << result.err;
}

// Q0 or hn, not both and not neither; a Q0 no depth gives; Q0 swept.
TEST(SweepNormalDepth, RefusalsAndASweepAtFixedQ0) {
    const auto withChannel = [](const std::string& replacement, const std::string& extra = "") {
        std::string text = test::trapezoidCase("step = 2\nduration = 3600\n", extra);
        text.replace(text.find("hn = 1.2\n"), 9, replacement);
        return text;
    };
    const struct {
        std::string text;
        std::string keyAndReason;
    } refused[] = {
        {withChannel("hn = 1.2\nQ0 = 5\n"), "channel.Q0: give hn or Q0, not both"},
        {withChannel("hn = 1.2\n", "[sweep]\nQ0 = [4, 5]\n"), "channel.Q0: give hn or Q0, not both"},
        {withChannel(""), "channel.hn: missing"},
        {withChannel("Q0 = 0\n"), "channel.Q0: must be above 0"},
        {withChannel("Q0 = 5\n", "[sweep]\nJf = [0.0008, 0]\n"), "channel.Q0: no normal depth gives a discharge"},
    };
    for (const auto& r : refused) {
        TempDir dir;
        writeFile(dir.file("case.toml"), r.text);
        auto result = test::sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
        EXPECT_EQ(result.exitStatus, 2) << r.keyAndReason;
        EXPECT_EQ(result.err.rfind("canal-sweep: " + dir.file("case.toml") + ": " + r.keyAndReason, 0), 0u)
            << result.err;
    }
    // n swept at a fixed base flow: every variant's canal shows the same Qo.
    TempDir dir;
    writeFile(dir.file("case.toml"), withChannel("Q0 = 5.551\n", "[sweep]\nn = [0.02, 0.025, 0.03]\n"));
    for (const char* variant : {"n-0.02", "n-0.025", "n-0.03"}) {
        auto answers = test::sweep({"answers", dir.file("case.toml"), "--variant", variant});
        ASSERT_EQ(answers.exitStatus, 0) << answers.err;
        TempDir run;
        auto canal = runExecutable({CANAL_EXE}, answers.out, run.path());
        EXPECT_EQ(canal.exitStatus, 0) << variant;
        EXPECT_NE(canal.out.find("Qo (m3/s) =    5.551"), std::string::npos) << variant;
    }
}

// The workers of a run find each variant's depth side by side: the answers
// each variant's canal was given are those `answers` gives for it.
TEST(SweepNormalDepth, WorkersFindTheDepthsThatAnswersGives) {
    TempDir dir;
    std::string text = test::trapezoidCase("step = 2\nduration = 60\n", "[sweep]\nn = [0.02, 0.022, 0.024, 0.026, 0.028, 0.03]\nQ0 = [2.5, 5.551]\n");
    text.replace(text.find("hn = 1.2\n"), 9, "");
    text.replace(text.find("every = 30\n"), 11, "every = 1\n");
    writeFile(dir.file("case.toml"), text);
    auto result = test::sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "-j", "6"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (const char* n : {"0.02", "0.022", "0.024", "0.026", "0.028", "0.03"})
        for (const char* Q0 : {"2.5", "5.551"}) {
            const std::string variant = std::string("n-") + n + "_Q0-" + Q0;
            auto answers = test::sweep({"answers", dir.file("case.toml"), "--variant", variant});
            ASSERT_EQ(answers.exitStatus, 0) << answers.err;
            EXPECT_EQ(canal::test::readFile(dir.file("out/" + variant + "/answers.txt")), answers.out) << variant;
        }
}

}  // namespace
}  // namespace canal::sweep
