// canal-results on real runs of canal: the unstable and the stable trapezoid
// of the examples (the warning, its absence, the exit status), the continuity of
// a long wide-channel run, a channel too long for the header's fields, and
// an overlay of two runs read back from its SVG.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "results/test_program.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;

// Runs canal on `answers` (one a line, the results file's name last) in
// `dir`; returns the results file.
std::string runCanal(const TempDir& dir, const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    auto run = runExecutable({CANAL_EXE}, text + "\n", dir.path());
    EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 2) << run.err;
    return dir.file(answers.back());
}

// The trapezoid of examples/stable.txt and unstable.txt: B = 3 m, Z = 1.5, Jf = 0.001, n = 0.03, hn = 1.5
// m, LT = 5000 m, a flood from Q0 = 7.946 to 23.838 m3/s over t' = 600 s and
// t'' = 1800 s, the proposed 100 reaches, 7200 s, stations at 0, 2500 and
// 5000 m.
std::vector<std::string> trapezoid(const std::string& DT, const std::string& FREQ, const std::string& name) {
    return {"3", "1.5", "0.001", "0.03", "1.5", "5000", "600", "23.838", "1800", "S",
            DT,  "7200", "1 51 101", FREQ, name};
}

TEST(RealRuns, TheUnstableTrapezoidWarnsEverywhere) {
    TempDir dir;
    const std::string report = runCanal(dir, trapezoid("2", "5", "unstable.txt"));

    auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", report});
    EXPECT_EQ(summary.exitStatus, 3) << summary.err;
    EXPECT_EQ(summary.err, "");
    std::string out;  // the lines joined by blanks
    for (std::size_t i = 0; i < summary.out.size(); ++i) {
        out += summary.out[i] == '\n' ? ' ' : summary.out[i];
    }
    EXPECT_NE(out.find("WARNING: the results are numerically unstable: the discharge oscillates at station 2 "
                       "(node 51) and station 3 (node 101)"),
              std::string::npos)
        << summary.out;
    EXPECT_NE(out.find("Do not use them: run again with a smaller time step, DT = 1 s or less (half this run's "
                       "2.000 s)."),
              std::string::npos)
        << summary.out;
    EXPECT_EQ(out.find("station 1 (node 1)"), std::string::npos);
    // The stability column: above 2 at the two stations downstream, 1 at the inflow.
    std::istringstream lines(summary.out);
    int unstableLines = 0;
    for (std::string line; std::getline(lines, line);) unstableLines += line.ends_with("   unstable");
    EXPECT_EQ(unstableLines, 2) << summary.out;

    auto csv = runExecutable({CANAL_RESULTS_EXE, "csv", report, "-o", dir.file("unstable.csv")});
    EXPECT_EQ(csv.exitStatus, 0);
    EXPECT_TRUE(csv.err.starts_with("canal-results: " + report +
                                    ": WARNING: the results are numerically unstable: the discharge oscillates at "
                                    "station 2 (node 51) and station 3 (node 101)"))
        << csv.err;

    auto plot = runExecutable({CANAL_RESULTS_EXE, "plot", report, "-o", dir.file("unstable.svg")});
    EXPECT_EQ(plot.exitStatus, 0);
    EXPECT_TRUE(plot.err.starts_with("canal-results: " + report + ": WARNING:")) << plot.err;
    EXPECT_NE(svgTexts(dir.file("unstable.svg"))
                  .find("WARNING: the results are numerically unstable: the discharge oscillates at station 2 "
                        "(node 51)\n"),
              std::string::npos);
}

TEST(RealRuns, TheStableTrapezoidAndTheExamplesDoNotWarn) {
    TempDir dir;
    std::vector<std::string> reports = {runCanal(dir, trapezoid("0.75", "10", "stable.txt"))};
    for (const char* example : {"rectangle.txt", "trapezoid.txt", "triangle.txt", "courant.txt", "stable.txt"}) {
        std::string answers = readFile(std::string(CANAL_SOURCE_DIR) + "/examples/" + example);
        std::vector<std::string> lines;
        std::istringstream in(answers);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        reports.push_back(runCanal(dir, lines));
    }
    for (const char* e2e : {"rectangle_courant", "trapezoid_normal", "triangle_reasks"})
        reports.push_back(std::string(CANAL_SOURCE_DIR) + "/tests/e2e/" + e2e + "/results.txt");
    for (const std::string& report : reports) {
        SCOPED_TRACE(report);
        auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", report});
        EXPECT_EQ(summary.exitStatus, 0) << summary.err;
        EXPECT_EQ(summary.out.find("WARNING"), std::string::npos) << summary.out;
        EXPECT_EQ(summary.out.find("unstable"), std::string::npos) << summary.out;
        auto csv = runExecutable({CANAL_RESULTS_EXE, "csv", report, "-o", dir.file("out.csv")});
        EXPECT_EQ(csv.exitStatus, 0);
        EXPECT_EQ(csv.err, "");
    }
    // Several reports at once: one warning-free table, exit 0.
    std::vector<std::string> argv = {CANAL_RESULTS_EXE, "summary"};
    argv.insert(argv.end(), reports.begin(), reports.begin() + 4);
    auto all = runExecutable(argv);
    EXPECT_EQ(all.exitStatus, 0) << all.err;
}

// The number after `after` on the first line that starts with `start`.
double numberOn(const std::string& text, const std::string& start, const std::string& after) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(start)) continue;
        std::size_t at = line.find(after, start.size() - after.size());
        if (at == std::string::npos) continue;
        return std::strtod(line.c_str() + at + after.size(), nullptr);
    }
    ADD_FAILURE() << "no line " << start << " ... " << after << " in\n" << text;
    return NAN;
}

TEST(RealRuns, AWideChannelLetsOutTheVolumeThatCameIn) {
    // A 20-m rectangle, 5 km long, the flood from Q0 = 19.784 to 40 m3/s over
    // 600 + 1800 s, run for four hours: long enough for the wave to pass.
    TempDir dir;
    const std::string report = runCanal(
        dir, {"20", "0", "0.001", "0.03", "1", "5000", "600", "40", "1800", "N", "50", "2", "14400", "1 26 51", "10",
              "wide.txt"});
    auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", report});
    ASSERT_EQ(summary.exitStatus, 0) << summary.err;
    const double inflow = (40.0 - 19.784) * (600 + 1800) / 2;  // the triangle of the inflow, m3
    // The lines of the volume table: station, node, volume, passed.
    const std::string table = summary.out.substr(summary.out.find("Station  Node     Flood volume"));
    const double first = numberOn(table, "      1     1 ", "     1 ");
    const double last = numberOn(table, "      3    51 ", "    51 ");
    EXPECT_NEAR(first / inflow, 1.0, 0.001) << summary.out;
    EXPECT_NEAR(last / inflow, 1.0, 0.005) << summary.out;
    const double share = numberOn(summary.out, "Outflow", "Outflow");
    EXPECT_NEAR(share, 100.0, 0.5) << summary.out;
    EXPECT_NE(summary.out.find("% of the flood volume at node 1 has come out at node 51"), std::string::npos);

    // Cut at one hour, the wave has not passed the last station: no share.
    const std::string cut = runCanal(
        dir, {"20", "0", "0.001", "0.03", "1", "5000", "600", "40", "1800", "N", "50", "2", "3600", "1 26 51", "10",
              "cut.txt"});
    summary = runExecutable({CANAL_RESULTS_EXE, "summary", cut});
    EXPECT_NE(summary.out.find("Outflow       not known: the flood has not passed node 51 by the end of the table"),
              std::string::npos)
        << summary.out;
}

TEST(RealRuns, LengthAndPositionsTooWideForTheHeaderAreComputed) {
    TempDir dir;
    const std::string report = runCanal(
        dir, {"5", "0", "0.0005", "0.025", "2", "20000", "300", "25", "900", "N", "20", "10", "3600", "1 11 21", "10",
              "long.txt"});
    ASSERT_NE(readFile(report).find("LT (m) ********"), std::string::npos);
    auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", report});
    EXPECT_EQ(summary.exitStatus, 0);
    EXPECT_NE(summary.out.find("LT = 20000.000 m (computed)\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("      2    11  10000.000 m"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("      3    21  20000.000 m"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("The report shows asterisks for LT and x at nodes 11 and 21"), std::string::npos);
    EXPECT_EQ(summary.out.find("***"), std::string::npos) << summary.out;

    auto csv = runExecutable({CANAL_RESULTS_EXE, "csv", report});
    EXPECT_EQ(csv.exitStatus, 0);
    EXPECT_EQ(csv.err, "");
    EXPECT_NE(csv.out.find("\n0.00,3,21,20000.000,9.595,2.000,0.960\n"), std::string::npos);
    EXPECT_EQ(csv.out.find(",,"), std::string::npos);

    auto plot = runExecutable({CANAL_RESULTS_EXE, "plot", report, "-o", dir.file("long.svg")});
    EXPECT_EQ(plot.exitStatus, 0) << plot.err;
    std::string texts = svgTexts(dir.file("long.svg"));
    EXPECT_NE(texts.find("LT = 20000.000 m\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("node 21, x = 20000.000 m\n"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("***"), std::string::npos) << texts;
}

// A great river: Q0 = 26 300 m3/s is too wide for the header, and the
// flood's figures come from Q0 as the first row shows it (the initial uniform
// flow): the volumes, the wave passed, the share that came out.
TEST(RealRuns, AQ0TooWideForTheHeaderComesFromTheFirstRow) {
    TempDir dir;
    const std::string report =
        runCanal(dir, {"900", "0", "0.0005", "0.035", "10", "20000", "1800", "40000", "3600", "N", "100", "0.25",
                       "20000", "1 51 101", "80", "river.txt"});
    ASSERT_NE(readFile(report).find("Q0 (m3/S) = ********"), std::string::npos);
    auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", report});
    EXPECT_EQ(summary.exitStatus, 0) << summary.err;
    EXPECT_NE(summary.out.find("Q0 = 26300.420 m3/s (first row)"), std::string::npos) << summary.out;
    const double inflow = (40000.0 - 26300.420) * (1800 + 3600) / 2;
    const std::string table = summary.out.substr(summary.out.find("Station  Node     Flood volume"));
    EXPECT_NEAR(numberOn(table, "      1     1 ", "     1 ") / inflow, 1.0, 0.001) << summary.out;
    EXPECT_NEAR(numberOn(table, "      3   101 ", "   101 ") / inflow, 1.0, 0.005) << summary.out;
    EXPECT_NEAR(numberOn(summary.out, "Outflow", "Outflow"), 100.0, 0.5) << summary.out;
    EXPECT_NE(summary.out.find("asterisks for Q0: taken here from the first row of the table"), std::string::npos);
}

// Parses an SVG and prints, for each colour of the lines of more than two
// points, how many there are; and the texts that name a report.
constexpr const char* linesByColour = R"(
import collections, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = '{http://www.w3.org/2000/svg}'
frame = ('#000000', '#FFFFFF', '#D2D2D2')
# PLplot writes a long line in pieces of 256 points, each beginning where the
# last ended: a piece that continues the last one of its colour is no new line.
lines = collections.Counter()
ends = {}
for p in root.iter(ns + 'polyline'):
    points, colour = p.get('points').split(), p.get('stroke')
    if len(points) <= 2 or colour in frame:
        continue
    if ends.get(colour) != points[0]:
        lines[colour] += 1
    ends[colour] = points[-1]
for colour, count in sorted(lines.items()):
    print('lines', colour, count)
for t in root.iter(ns + 'text'):
    text = ''.join(t.itertext())
    if '.txt' in text:
        print('text', text)
)";

TEST(RealRuns, AnOverlayDrawsALinePerReportAndStation) {
    TempDir dir;
    const std::string a = runCanal(dir, trapezoid("2", "5", "dt2.txt"));
    const std::string b = runCanal(dir, trapezoid("0.75", "10", "dt075.txt"));
    auto plot = runExecutable({CANAL_RESULTS_EXE, "plot", a, b, "-o", dir.file("both.svg")});
    EXPECT_EQ(plot.exitStatus, 0) << plot.err;
    auto run = runExecutable({"/usr/bin/env", "python3", "-c", linesByColour, dir.file("both.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Two reports, three stations, three panels each: 9 lines a colour.
    EXPECT_NE(run.out.find("lines #1F77B4 9\nlines #D62728 9\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text " + a + ":  DT = 2.000 s, FREQ = 5;  UNSTABLE\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text " + b + ":  DT = 0.750 s, FREQ = 10\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text WARNING: " + a + " is numerically unstable"), std::string::npos) << run.out;

    // The summary of both: a line per report and station, exit 3 for the unstable one.
    auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", a, b});
    EXPECT_EQ(summary.exitStatus, 3);
    EXPECT_NE(summary.out.find("     1  " + a + ": DT = 2.000 s, FREQ = 5; normal end\n"), std::string::npos)
        << summary.out;
    int stationLines = 0;
    std::istringstream lines(summary.out);
    for (std::string line; std::getline(lines, line);)
        stationLines += line.find(" m3/s ") != std::string::npos && line.find(" m3 ") != std::string::npos;
    EXPECT_EQ(stationLines, 6) << summary.out;

    // Reports of other stations are not overlaid.
    const std::string c = runCanal(dir, {"3", "1.5", "0.001", "0.03", "1.5", "5000", "600", "23.838", "1800", "S",
                                         "0.75", "600", "1 26 101", "10", "other.txt"});
    plot = runExecutable({CANAL_RESULTS_EXE, "plot", a, c, "-o", dir.file("no.svg")});
    EXPECT_EQ(plot.exitStatus, 1);
    EXPECT_TRUE(plot.err.find("an overlay needs the same stations") != std::string::npos) << plot.err;
    bool exists = true;
    readFile(dir.file("no.svg"), &exists);
    EXPECT_FALSE(exists);
}

// Ten reports, every one unstable, still leave the panels their room (one
// warning for them all above the panels); an eleventh is refused before
// anything is drawn.
TEST(RealRuns, TenReportsAreTheMostOneFigureOverlays) {
    TempDir dir;
    const std::string a = runCanal(dir, trapezoid("2", "5", "dt2.txt"));
    std::vector<std::string> args = {CANAL_RESULTS_EXE, "plot"};
    for (int i = 1; i <= 11; ++i) {
        const std::string name = dir.file("run-" + std::to_string(i) + ".txt");
        ASSERT_EQ(::symlink(a.c_str(), name.c_str()), 0);
        args.push_back(name);
    }
    std::vector<std::string> ten(args.begin(), args.end() - 1);
    ten.insert(ten.end(), {"-o", dir.file("ten.svg")});
    auto plot = runExecutable(ten);
    EXPECT_EQ(plot.exitStatus, 0) << plot.err;
    EXPECT_EQ(plot.err.find("PLPLOT"), std::string::npos) << plot.err;
    auto run = runExecutable({"/usr/bin/env", "python3", "-c", linesByColour, dir.file("ten.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    int colours = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) colours += line.starts_with("lines ") && line.ends_with(" 9");
    EXPECT_EQ(colours, 10) << run.out;  // ten colours, 3 stations x 3 panels each
    EXPECT_NE(svgTexts(dir.file("ten.svg")).find("WARNING: 10 of the 10 reports are numerically unstable"),
              std::string::npos);

    args.insert(args.end(), {"-o", dir.file("eleven.svg")});
    plot = runExecutable(args);
    EXPECT_EQ(plot.exitStatus, 2);
    EXPECT_TRUE(plot.err.starts_with("canal-results: at most 10 reports in one figure, 11 given")) << plot.err;
    bool exists = true;
    readFile(dir.file("eleven.svg"), &exists);
    EXPECT_FALSE(exists);
}

}  // namespace
}  // namespace canal::results
