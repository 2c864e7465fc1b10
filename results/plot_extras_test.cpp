// What a figure draws over the reports' lines: an observed hydrograph at its
// station (named, or the one it fits best) and the GCI bars of verify.csv,
// each in the legend; and the refusals of their files and options.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "results/test_program.hpp"
#include "results/test_report.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;

// The number of polylines in the frame's colour (black) of `points` points.
int blackLinesOf(const std::string& svg, int points) {
    // The point count tells the series from any other line in the same black. Splitting on white
    // space counts coordinate pairs, so this relies on each point being written as "x,y" with no
    // space inside.
    auto run = runExecutable({"/usr/bin/env", "python3", "-c",
                              "import sys, xml.etree.ElementTree as ET\n"
                              "ns = '{http://www.w3.org/2000/svg}'\n"
                              "print(sum(1 for p in ET.parse(sys.argv[1]).getroot().iter(ns + 'polyline')\n"
                              "          if p.get('stroke') == '#000000' and len(p.get('points').split()) == int(sys.argv[2])))\n",
                              svg, std::to_string(points)});
    // A script that fails shows its error text here. One that succeeds prints a single number and
    // a newline, where stoi stops reading.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return std::stoi(run.out);
}

// The discharge of the fixture's second station (node 6: a peak of 22.5 at
// 400 s), off by a few hundredths, at 11 times from 0 to 800 s.
std::string observedAtNode6() {
    std::string csv = "time_s,Q_m3s\n";
    // Both ends count: i = 0 to 10 gives 11 rows, the number the test later looks for as the
    // points of the drawn line.
    for (int i = 0; i <= 10; ++i) {
        const double T = i * 80.0;
        // A triangle about 400 s falling by 0.04 m3/s each second, never below 9.595, with an
        // offset that alternates between rows. At 80 s it gives 22.5 - 12.8 = 9.7, written 9.730;
        // at 400 s, 22.530; at 0 and 800 s the slope alone would reach 6.5, so the floor holds and
        // 9.575 is written.
        const double Q = std::max(9.595, 22.5 - std::abs(T - 400) * 0.04) + (i % 2 ? 0.03 : -0.02);
        char line[64];
        std::snprintf(line, sizeof line, "%.0f,%.3f\n", T, Q);
        csv += line;
    }
    return csv;
}

// Runs the plot command twice on the same report and observed file, then reads the answer back
// from the SVG: the legend through its text, the line through its colour and number of points.
TEST(PlotExtras, TheObservedSeriesIsDrawnAtItsStationAndNamedInTheLegend) {
    TempDir dir;
    writeFile(dir.file("flood.txt"), reportText(floodRows(), normalEnd));
    // The name holds a raw escape byte, which a Linux file name may contain but XML 1.0 forbids
    // even as a character reference. Written unchanged, it would leave an SVG that the parser in
    // blackLinesOf rejects.
    const std::string observed = dir.file("gauge\x1b[1m.csv");
    writeFile(observed, observedAtNode6());
    // The legend has to spell that byte as the four visible characters \x1b, the rest of the path
    // staying as it is.
    const std::string shown = dir.file("gauge\\x1b[1m.csv");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* legend;
    };
    // The series follows node 6, so with no option the fit has to arrive at that station by
    // itself. Node 11 matches it poorly, so finding node 11 in the legend proves that the option
    // overrides the fit.
    const Case cases[] = {
        {"as fits best", {}, ":  observed, node 6, x = 500.000 m"},
        {"named", {"--observed-station", "11"}, ":  observed, node 11, x = 1000.000 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {CANAL_RESULTS_EXE, "plot", dir.file("flood.txt"), "--observed", observed};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", dir.file("f.svg")});
        auto run = runExecutable(args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // Success has to be silent: a warning on the error stream fails the case even with exit
        // status 0.
        EXPECT_EQ(run.err, "");
        const std::string texts = svgTexts(dir.file("f.svg"));
        // The newlines on both sides make the entry a whole line of text, so a longer entry that
        // merely contains it doesn't pass.
        EXPECT_NE(texts.find("\n" + shown + c.legend + "\n"), std::string::npos) << texts;
        EXPECT_EQ(blackLinesOf(dir.file("f.svg"), 11), 1);  // its 11 points joined, once
    }
}

// A verify.csv of the fixture's stations: in the time family a monotone
// peak, one within resolution and an oscillatory one; in the space-time
// family another GCI, at the second station, numbered as a grid twice as
// fine numbers it.
std::string verifyCsv(const std::string& variant = "flood") {
    std::string csv = "variant,family,station,node,x_m,figure,coarse,medium,fine,convergence,order,extrapolated,"
                      "gci_pct,gci\n";
    // Fills the 14 columns of the header in order. x_m, order and extrapolated stay empty, and
    // coarse and medium are a constant 1, so a case can depend only on the fields passed in.
    auto line = [&](const std::string& family, int station, int node, const std::string& figure,
                    const std::string& fine, const std::string& type, const std::string& pct, const std::string& gci) {
        csv += variant + "," + family + "," + std::to_string(station) + "," + std::to_string(node) + ",," + figure +
               ",1,1," + fine + "," + type + ",,," + pct + "," + gci + "\n";
    };
    // Each peak takes two rows, its discharge and its time, because a bar needs both a height and
    // a place on the time axis. The two GCI fields agree: 0.20 % of 25.000 is 0.0500 m3/s.
    line("time", 1, 1, "peak_Q_m3s", "25.000", "monotone", "0.20", "0.0500");
    line("time", 1, 1, "peak_time_s", "280.00", "within resolution", "", "<0.01");
    // A bound instead of a value: the percentage is empty and the GCI starts with "<", which the
    // figure words as "GCI below 0.001 m3/s".
    line("time", 2, 6, "peak_Q_m3s", "22.500", "within resolution", "", "<0.001");
    line("time", 2, 6, "peak_time_s", "400.00", "within resolution", "", "<0.01");
    // An oscillatory peak has neither a percentage nor a GCI, so the reader of this file has to
    // accept both fields empty.
    line("time", 3, 11, "peak_Q_m3s", "20.000", "oscillatory", "", "");
    line("time", 3, 11, "peak_time_s", "520.00", "within resolution", "", "<0.01");
    // Refined in space, the station is at another node of the finer grid.
    line("space-time", 2, 21, "peak_Q_m3s", "22.500", "monotone", "9.9", "2.2275");
    // The row before gives 9.9 % of 22.500 = 2.2275 m3/s. Node 21 isn't among the report's nodes
    // (1, 6, 11), so these rows can be matched by station number but not by node.
    line("space-time", 2, 21, "peak_time_s", "400.00", "within resolution", "", "<0.01");
    return csv;
}

TEST(PlotExtras, TheGciOfEachPeakOfTheFamilyIsABarWithItsValue) {
    TempDir dir;
    writeFile(dir.file("flood.txt"), reportText(floodRows(), normalEnd));
    writeFile(dir.file("verify.csv"), verifyCsv());
    struct Case {
        const char* family;
        std::vector<std::string> labels, absent;
    };
    // A null family leaves the option out and so tests the default, the time family. Each case
    // also lists labels of the other family, which must not leak into the figure.
    const Case cases[] = {
        {nullptr, {"GCI 0.20 %", "GCI below 0.001 m3/s"}, {"GCI 9.9 %"}},
        {"space-time", {"GCI 9.9 %"}, {"GCI 0.20 %", "GCI below"}},
    };
    for (const Case& c : cases) {
        // The trace needs a string even when the family is null, so the default is named instead.
        SCOPED_TRACE(c.family ? c.family : "time");
        std::vector<std::string> args = {CANAL_RESULTS_EXE, "plot", dir.file("flood.txt"), "--gci", dir.file("verify.csv")};
        if (c.family) args.insert(args.end(), {"--gci-family", c.family});
        args.insert(args.end(), {"-o", dir.file("g.svg")});
        auto run = runExecutable(args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::string texts = svgTexts(dir.file("g.svg"));
        // A wanted label must end its line, while an absent one is searched for without the
        // newline, so that "GCI below" rules out every bound whatever its value.
        for (const std::string& label : c.labels) EXPECT_NE(texts.find(label + "\n"), std::string::npos) << label;
        for (const std::string& label : c.absent) EXPECT_EQ(texts.find(label), std::string::npos) << label;
        EXPECT_NE(texts.find("its GCI (canal-sweep verify)"), std::string::npos) << texts;
    }
}

TEST(PlotExtras, RefusalsOfTheFilesAndOptions) {
    TempDir dir;
    writeFile(dir.file("flood.txt"), reportText(floodRows(), normalEnd));
    writeFile(dir.file("good.csv"), observedAtNode6());
    writeFile(dir.file("header.csv"), "time,Q\n0,1\n1,2\n2,3\n3,4\n4,5\n");
    writeFile(dir.file("late.csv"), "time_s,Q_m3s\n0,1\n1,2\n2,3\n3,4\n2401,5\n");
    writeFile(dir.file("verify.csv"), verifyCsv());
    writeFile(dir.file("other.csv"), "variant,family\nflood,time\n");
    // The second table loses its header, everything up to and including the first newline, so the
    // file has one header followed by the rows of variants a and b.
    writeFile(dir.file("two.csv"), verifyCsv("a") + verifyCsv("b").substr(verifyCsv("b").find('\n') + 1));
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string error;
    };
    // Status 2 goes with a command line that has to change: a malformed value, an option without
    // its partner, or a choice left open between variants. Status 1 goes with well-formed options
    // that the files can't satisfy, such as node 7 or variant c.
    const Case cases[] = {
        {{"--observed", dir.file("header.csv")}, 1, "header.csv: line 1: the header is \"time,Q\", not time_s,Q_m3s"},
        {{"--observed", dir.file("late.csv")}, 1, "late.csv: line 6: time \"2401\" s is outside the run, 0 to TMAX = 2400 s"},
        {{"--observed", dir.file("missing.csv")}, 1, "missing.csv: No such file or directory"},
        {{"--observed", dir.file("good.csv"), "--observed-station", "7"}, 1,
         "flood.txt: node 7 is not one of its stations (1, 6, 11)"},
        {{"--observed", dir.file("good.csv"), "--observed-station", "x"}, 2, "--observed-station 'x': a node number"},
        {{"--observed-station", "6"}, 2, "--observed-station needs --observed"},
        {{"--gci", dir.file("other.csv")}, 1, "other.csv: not the verify.csv of canal-sweep verify"},
        {{"--gci", dir.file("two.csv")}, 2, "two.csv holds several variants: name one with --gci-variant"},
        {{"--gci", dir.file("two.csv"), "--gci-variant", "c"}, 1, "two.csv: no line of the time family of variant c"},
        {{"--gci", dir.file("verify.csv"), "--gci-family", "space"}, 2, "--gci-family 'space': time or space-time"},
        {{"--gci-family", "time"}, 2, "--gci-family needs --gci"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {CANAL_RESULTS_EXE, "plot", dir.file("flood.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", dir.file("no.svg")});
        auto run = runExecutable(args);
        EXPECT_EQ(run.exitStatus, c.status);
        // Only part of the message is compared, since the paths in it begin with the temporary
        // directory.
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // A refusal must leave no figure behind. The cases share this name, so a file left by one
        // would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(dir.file("no.svg")));
    }
    // The variant named takes its lines from a file of several.
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("flood.txt"), "--gci", dir.file("two.csv"),
                              "--gci-variant", "b", "-o", dir.file("b.svg")});
    // The same file without the option is refused above, so naming the variant is what makes this
    // run succeed.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

}  // namespace
}  // namespace canal::results
