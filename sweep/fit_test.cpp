// canal-sweep fit run for real with the built canal: a roughness fitted back
// from a hydrograph canal made (with a deterministic noise), roughness and
// peak together from a noise-free one, the base flow held for a case that
// gives hn, a best value on its bound, and the refusals.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "results/report.hpp"
#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;
using canal::test::writeFile;
using test::linesOf;

// The trapezoid example with its base flow given as a discharge.
std::string channelCase(const std::string& n, const std::string& peak, const std::string& extra = "") {
    return "[channel]\nB = 3.0\nZ = 1.5\nJf = 0.0008\nn = " + n + "\nQ0 = 5.5\nLT = 2000.0\n"
           "[inflow]\nrise = 600\npeak = " + peak + "\nfall = 1800\n[grid]\nreaches = 20\n"
           "[time]\nstep = 2\nduration = 3600\n"
           "[output]\nstations = [1, 11, 21]\nevery = 30\nresults = \"results.txt\"\n" + extra;
}

canal::test::ChildResult fit(const std::string& casePath, const std::string& observed, const std::string& node,
                             const std::string& dir, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {CANAL_SWEEP_EXE, "fit", casePath, "--observed", observed,
                                     "--station", node, "-o", dir, "--canal", CANAL_EXE};
    args.insert(args.end(), more.begin(), more.end());
    return runExecutable(args, {}, {});
}

// The discharge at the third station of canal's run of `caseText`, written
// as an observed hydrograph, each value moved by `noise` times the rise of
// the flood there times a deterministic wave of period about 3.7 rows.
std::string observedFromCanal(const TempDir& dir, const std::string& caseText, double noise) {
    writeFile(dir.file("truth.toml"), caseText);
    const auto r = test::sweep({"run", dir.file("truth.toml"), "-j", "1", "-o", dir.file("truth")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    auto stream = std::make_unique<results::ReportStream>();
    results::ReportHeader header;
    std::string error;
    EXPECT_TRUE(results::openReport(dir.file("truth/truth/results.txt").c_str(), *stream, header, error)) << error;
    std::vector<double> t, q;
    results::ReportRow row;
    results::ReportEnd end;
    while (results::readRow(*stream, row, end, error) == results::ReadResult::row) {
        t.push_back(row.T.value);
        q.push_back(row.Q[2].value);
    }
    results::closeReport(*stream);
    EXPECT_EQ(t.size(), 61u);
    double highest = q.front();
    for (double v : q) highest = std::max(highest, v);
    const double rise = highest - q.front();
    std::string csv = "time_s,Q_m3s\n";
    char line[64];
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::snprintf(line, sizeof line, "%.2f,%.5f\n", t[i], q[i] + noise * rise * std::sin(1.7 * i + 0.3));
        csv += line;
    }
    writeFile(dir.file("observed.csv"), csv);
    return dir.file("observed.csv");
}

// The value of `name` in the "best:" line of the output.
double bestValue(const std::string& out, const std::string& name) {
    const std::size_t line = out.find("\nbest:");
    const std::size_t at = out.find(" " + name + " = ", line);
    if (line == std::string::npos || at == std::string::npos) return NAN;
    return std::stod(out.substr(at + name.size() + 4));
}

double nseOf(const std::string& out) {
    const std::size_t at = out.find("\nNSE ");
    return at == std::string::npos ? NAN : std::stod(out.substr(at + 5));
}

TEST(SweepFit, RoughnessFittedBackFromANoisyHydrograph) {
    TempDir dir;
    const std::string observed = observedFromCanal(dir, channelCase("0.031", "30"), 0.02);
    writeFile(dir.file("case.toml"), channelCase("0.025", "30"));
    const auto r = fit(dir.file("case.toml"), observed, "21", dir.file("out"));
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NEAR(bestValue(r.out, "n"), 0.031, 0.031 * 0.01) << r.out;
    EXPECT_GT(nseOf(r.out), 0.99) << r.out;
    EXPECT_NE(r.out.find("the base flow held: Q0 = 5.5 m3/s"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("peak error "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("peak time error "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("bound: widen it"), std::string::npos) << r.out;

    // fit.csv: one line per run the output counts, the first at the case's own n.
    const std::vector<std::string> lines = test::linesOf(readFile(dir.file("out/fit.csv")));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "run,n,hn,ending,objective,nse,kge,rmse_m3s,peak_error_pct,peak_time_error_s");
    EXPECT_EQ(lines[1].substr(0, 10), "001,0.025,");
    EXPECT_NE(r.out.find("\n" + std::to_string(lines.size() - 1) + " runs in "), std::string::npos) << r.out;
    // No value is run twice: one the search asks again is answered from its run.
    std::vector<std::string> tried;
    for (std::size_t i = 1; i < lines.size(); ++i) tried.push_back(lines[i].substr(4, lines[i].find(',', 4) - 4));
    std::sort(tried.begin(), tried.end());
    EXPECT_EQ(std::adjacent_find(tried.begin(), tried.end()), tried.end()) << readFile(dir.file("out/fit.csv"));

    // Standard error: one line per run, in fit.csv's order, with the value
    // tried, the depth found for it, 1 - NSE when there is one, and the
    // ending; nothing of the runs' own sweeps.
    const std::vector<std::string> told = test::linesOf(r.err);
    ASSERT_EQ(told.size(), lines.size() - 1) << r.err;
    const std::regex shape(R"(run (\d{3}): n = [0-9.e-]+, hn = [0-9.]+ m: (1 - NSE = [0-9.e-]+, )?(.+))");
    for (std::size_t i = 0; i < told.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(told[i], m, shape)) << told[i];
        EXPECT_EQ(m[1].str(), lines[i + 1].substr(0, 3)) << told[i];
        const bool normal = m[3].str() == "normal end";
        EXPECT_EQ(m[2].matched, normal) << told[i];
        const std::string& csv = lines[i + 1];  // the ending quoted there when it holds a comma
        EXPECT_TRUE(csv.find("," + m[3].str() + ",") != std::string::npos ||
                    csv.find(",\"" + m[3].str() + "\",") != std::string::npos)
            << told[i] << "\n" << csv;
    }
    EXPECT_EQ(told[0].substr(0, 20), "run 001: n = 0.025, ") << told[0];

    // DIR/best is the best run's folder: its answers replayed by canal give its report.
    bool exists = false;
    const std::string answers = readFile(dir.file("out/best/answers.txt"), &exists);
    ASSERT_TRUE(exists);
    std::filesystem::create_directory(dir.file("replay"));
    const auto replay = runExecutable({CANAL_EXE}, answers, dir.file("replay"));
    EXPECT_EQ(replay.exitStatus, 0) << replay.err;
    EXPECT_EQ(readFile(dir.file("replay/results.txt")), readFile(dir.file("out/best/results.txt")));
}

TEST(SweepFit, RoughnessAndPeakTogetherFromANoiseFreeHydrograph) {
    TempDir dir;
    const std::string observed = observedFromCanal(dir, channelCase("0.031", "30"), 0.0);
    writeFile(dir.file("case.toml"), channelCase("0.025", "25"));
    const auto r = fit(dir.file("case.toml"), observed, "21", dir.file("out"),
                       {"--parameter", "n=0.01:0.08", "--parameter", "peak=10:50"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NEAR(bestValue(r.out, "n"), 0.031, 0.031 * 0.01) << r.out;
    EXPECT_NEAR(bestValue(r.out, "peak"), 30.0, 30.0 * 0.01) << r.out;
}

// With step = "auto" the step is chosen once, at the starting values, and
// again only for a run that stops or is unstable with it: every run of the
// search has a step the output says, and the trials are gone. The observed
// times are the truth's rows, every 60 s.
TEST(SweepFit, AnAutoStepIsChosenOnceForEveryRun) {
    TempDir dir;
    const std::string observed = observedFromCanal(dir, channelCase("0.031", "30"), 0.0);
    std::string text = channelCase("0.025", "30");
    text.replace(text.find("step = 2\n"), 9, "step = \"auto\"\n");
    text.replace(text.find("every = 30\n"), 11, "interval = 60\n");  // rows at the observed times whatever the step
    writeFile(dir.file("case.toml"), text);
    const auto r = fit(dir.file("case.toml"), observed, "21", dir.file("out"));
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NEAR(bestValue(r.out, "n"), 0.031, 0.031 * 0.02) << r.out;
    // The steps said: the first, and one for each run that stopped or was
    // unstable with the step before (its run then made again).
    std::vector<std::string> steps;
    const std::regex said("\nthe time step (\"auto\": )?([0-9.]+) s (chosen at the starting values|from run )");
    for (std::sregex_iterator m(r.out.begin(), r.out.end(), said), end; m != end; ++m) steps.push_back((*m)[2]);
    ASSERT_FALSE(steps.empty()) << r.out;
    EXPECT_NE(r.out.find("\nthe time step \"auto\": " + steps.front() + " s chosen at the starting values: "),
              std::string::npos)
        << r.out;
    std::size_t runs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("out/runs"))) {
        if (!std::filesystem::exists(entry.path() / "case")) continue;  // the best, moved to best/
        const std::vector<std::string> answers = linesOf(readFile(entry.path().string() + "/case/answers.txt"));
        ASSERT_GT(answers.size(), 11u) << entry.path();
        // The step, after "N" and the 20 reaches.
        EXPECT_NE(std::find(steps.begin(), steps.end(), answers[11]), steps.end()) << entry.path() << " " << answers[11];
        ++runs;
    }
    EXPECT_GE(runs, 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/step-trials")));
}

// A case that gives hn keeps canal's discharge at that depth for its own n;
// each trial n runs at the depth of that discharge. A best value on its
// bound is said.
TEST(SweepFit, BaseFlowOfADepthHeldAndABoundSaid) {
    TempDir dir;
    const std::string observed = observedFromCanal(dir, channelCase("0.031", "30"), 0.0);
    writeFile(dir.file("case.toml"), test::trapezoidCase());
    const auto r = fit(dir.file("case.toml"), observed, "21", dir.file("out"), {"--parameter", "n=0.010:0.020"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("the base flow held: Q0 = "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("canal's uniform discharge at hn = 1.2 m for n = 0.025"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nn = 0.020, the upper bound: widen it\n"), std::string::npos) << r.out;
    // The depth falls with the roughness at a held discharge.
    const std::string answers = readFile(dir.file("out/best/answers.txt"));
    const std::vector<std::string> lines = test::linesOf(readFile(dir.file("out/fit.csv")));
    ASSERT_GE(lines.size(), 2u);
    const std::string first = lines[1].substr(lines[1].find(',', 4) + 1);
    // The first run at the middle of the range, n = 0.015, below the case's 0.025.
    EXPECT_EQ(lines[1].substr(0, 10), "001,0.015,");
    EXPECT_LT(std::stod(first), 1.2) << lines[1];
    EXPECT_EQ(answers.find("\n1.2\n"), std::string::npos) << answers;
}

// Ctrl+C during a run stops the fit: exit 1, the runs made kept in
// fit.csv, and no advice of a --resume fit has not. (The canal given
// interrupts canal-sweep itself as the second run starts.)
TEST(SweepFit, AnInterruptionStopsTheSearch) {
    TempDir dir;
    const std::string observed = observedFromCanal(dir, channelCase("0.031", "30"), 0.0);
    writeFile(dir.file("case.toml"), channelCase("0.025", "30"));
    const std::string starts = dir.file("starts");
    writeFile(dir.file("canal"), "#!/bin/sh\necho started >> '" + starts + "'\n"
                                 "if [ \"$(wc -l < '" + starts + "')\" -ge 2 ]; then kill -INT $PPID; exec sleep 30; fi\n"
                                 "exec '" CANAL_EXE "'\n");
    std::filesystem::permissions(dir.file("canal"), std::filesystem::perms::owner_all);
    std::vector<std::string> args = {CANAL_SWEEP_EXE, "fit", dir.file("case.toml"), "--observed", observed,
                                     "--station", "21", "-o", dir.file("out"), "--canal", dir.file("canal")};
    const auto r = runExecutable(args, {}, {});
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    const std::vector<std::string> told = test::linesOf(r.err);
    ASSERT_EQ(told.size(), 3u) << r.err;
    EXPECT_TRUE(told[0].starts_with("run 001: n = 0.025, hn = ") && told[0].ends_with(", normal end")) << told[0];
    EXPECT_EQ(told[1], "canal-sweep: interrupted");
    EXPECT_EQ(told[2], "canal-sweep: fit stopped after 1 run; those made are in " + dir.file("out/fit.csv"));
    EXPECT_EQ(test::linesOf(readFile(dir.file("out/fit.csv"))).size(), 2u);
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(SweepFit, Refusals) {
    TempDir dir;
    const std::string good = "time_s,Q_m3s\n0,5\n600,10\n1200,20\n1800,12\n2400,6\n";
    writeFile(dir.file("case.toml"), channelCase("0.025", "30"));
    writeFile(dir.file("swept.toml"), channelCase("0.025", "30", "[sweep]\npeak = [20, 30]\n"));
    struct Refusal {
        const char* what;
        std::string observed;
        std::string node;
        std::vector<std::string> more;
        std::string message;  // a piece of the one line told
        bool swept = false;
    };
    const Refusal refusals[] = {
        {"a case with a sweep", good, "21", {}, "swept.toml: fit takes a case without a [sweep] table", true},
        {"a node that is no station", good, "7", {}, "--station 7: node 7 is not one of the case's stations (1, 11, 21)"},
        {"another header", "time,Q\n0,5\n600,10\n1200,20\n1800,12\n2400,6\n", "21", {}, "obs.csv: line 1: "},
        {"a cell not a number", "time_s,Q_m3s\n0,5\n600,ten\n1200,20\n1800,12\n2400,6\n", "21", {}, "obs.csv: line 3: "},
        {"times not increasing", "time_s,Q_m3s\n0,5\n600,10\n600,20\n1800,12\n2400,6\n", "21", {}, "obs.csv: line 4: "},
        {"a time after TMAX", "time_s,Q_m3s\n0,5\n600,10\n1200,20\n1800,12\n3601,6\n", "21", {}, "obs.csv: line 6: "},
        {"four points", "time_s,Q_m3s\n0,5\n600,10\n1200,20\n1800,12\n", "21", {}, "obs.csv: "},
        {"a blank line", "time_s,Q_m3s\n0,5\n600,10\n\n1200,20\n1800,12\n2400,6\n", "21", {}, "obs.csv: line 4: "},
        {"a comment line", "time_s,Q_m3s\n# gauge 3\n0,5\n600,10\n1200,20\n1800,12\n2400,6\n", "21", {}, "obs.csv: line 2: "},
        {"a key no fit varies", good, "21", {"--parameter", "reaches=10:20"}, "--parameter reaches=10:20: not a key"},
        {"bounds the wrong way", good, "21", {"--parameter", "n=0.08:0.01"}, "the lower bound is not below"},
        {"bounds not numbers", good, "21", {"--parameter", "n=low:0.08"}, "the bounds are not numbers"},
        {"a key given twice", good, "21", {"--parameter", "n=0.01:0.08", "--parameter", "n=0.02:0.05"}, "given twice"},
    };
    int k = 0;
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        writeFile(dir.file("obs.csv"), c.observed);
        const std::string out = dir.file("out" + std::to_string(++k));
        const auto r = fit(dir.file(c.swept ? "swept.toml" : "case.toml"), dir.file("obs.csv"), c.node, out, c.more);
        EXPECT_EQ(r.exitStatus, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace canal::sweep
