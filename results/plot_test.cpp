// The figure: a well-formed SVG with three panels and one line per distinct
// station, PNG and PDF by the name's extension, and the format errors.

#include <gtest/gtest.h>

#include "results/plot.hpp"
#include "results/report_fixture.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;
using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;
using canal::test::writeFile;

// Parses the SVG as XML (any error of form fails it) and prints, one per
// line, the labels of the panels found, the number of lines of more than two
// points drawn in each colour but those of the frame, and the legend texts.
constexpr const char* inspectSvg = R"(
import collections, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = '{http://www.w3.org/2000/svg}'
texts = [''.join(t.itertext()) for t in root.iter(ns + 'text')]
for label in ('Discharge Q', 'Depth H (m)', 'Velocity U (m/s)', 'Time T ('):
    print('label', label, sum(1 for t in texts if t.startswith(label)))
frame = ('#000000', '#FFFFFF', '#D2D2D2')  # text and frame, background, grid
lines = collections.Counter(p.get('stroke') for p in root.iter(ns + 'polyline')
                            if len(p.get('points').split()) > 2 and p.get('stroke') not in frame)
for colour, count in sorted(lines.items()):
    print('lines', colour, count)
for t in texts:
    if t.startswith('node '):
        print('legend', t)
)";

std::string inspect(const std::string& svg) {
    auto run = runExecutable({"/usr/bin/env", "python3", "-c", inspectSvg, svg});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
}

TEST(Plot, SvgHoldsThreePanelsAndOneLinePerDistinctStation) {
    TempDir dir;
    HeaderTexts texts;
    texts.stations(1, 6, 6, 100);  // the third station repeats the second
    writeFile(dir.file("flood.txt"), reportText(floodRows(), normalEnd, texts));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("flood.txt")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Without -o the figure is the report's name with .svg for its extension.
    EXPECT_EQ(inspect(dir.file("flood.svg")),
              "label Discharge Q 1\n"
              "label Depth H (m) 1\n"
              "label Velocity U (m/s) 1\n"
              "label Time T ( 1\n"
              // Two stations, each a line in each of the three panels, in
              // colours other than the frame's and the grid's.
              "lines #1F77B4 3\n"
              "lines #D62728 3\n"
              "legend node 1, x = 0.000 m\n"
              "legend node 6, x = 500.000 m\n");
}

TEST(Plot, AsterisksBreakTheLine) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    std::array<StationValues, 3> wide = {{{1234567.0, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}};
    rows[10] = rowLine(400, wide);
    writeFile(dir.file("r.txt"), reportText(rows, normalEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("r.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string found = inspect(dir.file("r.svg"));
    // The discharge of the first station falls in two pieces; its depth and
    // velocity stay whole; three stations.
    EXPECT_NE(found.find("lines #1F77B4 4\n"), std::string::npos) << found;
    EXPECT_NE(found.find("lines #D62728 3\n"), std::string::npos) << found;
    EXPECT_NE(found.find("lines #2CA02C 3\n"), std::string::npos) << found;
}

TEST(Plot, FormatFollowsTheOutputName) {
    TempDir dir;
    writeFile(dir.file("r.txt"), reportText(floodRows(), normalEnd));
    const std::pair<const char*, std::string> formats[] = {
        {"r.png", "\x89PNG\r\n"}, {"R.PDF", "%PDF-"}, {"r.svg", "<?xml"}};
    for (const auto& [name, magic] : formats) {
        SCOPED_TRACE(name);
        auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file(name)});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(readFile(dir.file(name)).substr(0, magic.size()), magic);
    }
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("r.jpg")});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find("\r\n")),
              "canal-results: cannot tell the format of '" + dir.file("r.jpg") + "': name it .svg, .png or .pdf");
}

TEST(Plot, NamesAndFormats) {
    EXPECT_EQ(defaultPlotName("run/results.txt"), "run/results.svg");
    EXPECT_EQ(defaultPlotName("results"), "results.svg");
    EXPECT_EQ(defaultPlotName("run.d/results"), "run.d/results.svg");
    EXPECT_EQ(defaultPlotName(".hidden"), ".hidden.svg");
    PlotFormat format{};
    EXPECT_TRUE(plotFormatOf("a.Png", format));
    EXPECT_EQ(format, PlotFormat::png);
    EXPECT_FALSE(plotFormatOf("a.svg/b", format));
    EXPECT_FALSE(plotFormatOf("svg", format));
}

TEST(Plot, ReportWithoutRowsOrUnwritableFigure) {
    TempDir dir;
    writeFile(dir.file("r.txt"), reportText({}, courantEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") + ": the table has no row to draw\r\n");

    writeFile(dir.file("r.txt"), reportText(floodRows(), normalEnd));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("no/such/folder/r.svg")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("no/such/folder/r.svg") + ": No such file or directory\r\n");
}

}  // namespace
}  // namespace canal::results
