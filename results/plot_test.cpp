// The figure: a well-formed SVG with three panels and one line per distinct
// station, PNG and PDF by the name's extension, and the format errors.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <tuple>

#include "results/plot.hpp"
#include "results/report.hpp"
#include "results/test_program.hpp"
#include "results/test_report.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;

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
    EXPECT_EQ(run.err.substr(0, run.err.find("\n")),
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
    EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") + ": the table has no row to draw\n");

    // Rows whose every time is too wide for its field (asterisks) have no
    // place on the time axis either: no figure.
    const std::array<StationValues, 3> calm = {{{9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}};
    writeFile(dir.file("r.txt"), reportText({rowLine(12345678.0, calm), rowLine(12345680.0, calm)}, normalEnd));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") + ": the table has no row to draw\n");
    bool exists = true;
    readFile(dir.file("r.svg"), &exists);
    EXPECT_FALSE(exists);

    writeFile(dir.file("r.txt"), reportText(floodRows(), normalEnd));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("no/such/folder/r.svg")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("no/such/folder/r.svg") + ": No such file or directory\n");
}


// A report's name that is not UTF-8 (which PLplot refuses to draw) is in the
// figure with its bad bytes escaped, its control characters too: the legend
// and the heading keep their text, in every format, and PLplot has nothing
// to complain of.
TEST(Plot, ANameThatIsNotUtf8IsDrawnEscaped) {
    TempDir dir;
    const std::string bad = dir.file("bad\xff\x1b[1m.txt");
    writeFile(bad, reportText(floodRows(), normalEnd));
    writeFile(dir.file("good.txt"), reportText(floodRows(), courantEnd));
    for (const char* name : {"two.svg", "two.png", "two.pdf"}) {
        SCOPED_TRACE(name);
        auto run = runExecutable({CANAL_RESULTS_EXE, "plot", bad, dir.file("good.txt"), "-o", dir.file(name)});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_GT(readFile(dir.file(name)).size(), 1000u);
    }
    const std::string texts = svgTexts(dir.file("two.svg"));
    const std::string shown = dir.file("bad\\xff\\x1b[1m.txt");
    EXPECT_NE(texts.find("\n" + shown + "\n"), std::string::npos) << texts;  // the legend
    EXPECT_NE(texts.find("(as in " + shown + ", but for the data the legend gives)\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("\n" + dir.file("good.txt") + ";  Courant stop at T = 800.00 s"), std::string::npos) << texts;
}

// Long names in an overlay: the grid's line stands alone and the note of
// the first report, its name whole, is the next line of the heading.
TEST(Plot, ALongNameInAnOverlayMovesToALineOfItsOwn) {
    TempDir dir;
    const std::string first = "trapezoid-roughness-study-at-the-downstream-gauge-run-01.txt";
    ASSERT_EQ(first.size(), 60u);
    writeFile(dir.file(first), reportText(floodRows(), normalEnd));
    writeFile(dir.file("trapezoid-roughness-study-at-the-downstream-gauge-run-02.txt"),
              reportText(floodRows(), normalEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", first, "trapezoid-roughness-study-at-the-downstream-gauge-run-02.txt",
                              "-o", "two.svg"},
                             "", dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string texts = svgTexts(dir.file("two.svg"));
    const std::size_t grid = texts.find("\nGrid:  DX = ");
    ASSERT_NE(grid, std::string::npos) << texts;
    const std::size_t end = texts.find('\n', grid + 1);
    EXPECT_TRUE(texts.substr(grid, end - grid).ends_with(" s")) << texts.substr(grid, end - grid);
    EXPECT_EQ(texts.substr(end, first.size() + 45), "\n(as in " + first + ", but for the data the legend gives)\n");
}

// Any text PLplot cannot draw is a failure of the figure, not a figure
// without it: false with PLplot's reason, escaped, and nothing written, in
// every format. (Every text of a figure is made drawable first; here a
// header value is damaged after it was read, as no report can make it.)
TEST(Plot, ATextPlplotCannotDrawFailsTheFigure) {
    for (const char* name : {"r.svg", "r.png", "r.pdf"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        writeFile(dir.file("r.txt"), reportText(floodRows(), normalEnd));
        auto stream = std::make_unique<ReportStream>();
        ReportHeader header;
        std::string error;
        ASSERT_TRUE(openReport(dir.file("r.txt").c_str(), *stream, header, error)) << error;
        std::vector<std::unique_ptr<PlotReport>> reports;
        reports.push_back(std::make_unique<PlotReport>());
        reports[0]->file = dir.file("r.txt");
        ASSERT_TRUE(readPlotReport(*stream, header, *reports[0], error)) << error;
        closeReport(*stream);
        reports[0]->summary.header.B.text[0] = '\xff';  // "\xff.000": not UTF-8

        PlotFormat format{};
        ASSERT_TRUE(plotFormatOf(name, format));
        EXPECT_FALSE(drawHydrographs(reports, dir.file(name), format, error));
        EXPECT_TRUE(error.starts_with("cannot draw the figure (PLplot: UTF-8 string is malformed")) << error;
        EXPECT_NE(error.find("B = \\xff.000 m"), std::string::npos) << error;
        EXPECT_EQ(error.find('\xff'), std::string::npos) << error;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"r.txt"});
    }
}

TEST(Plot, TheEndOfARunStoppedEarlyIsMarked) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    rows.resize(10);  // to 360 s of TMAX = 2400 s
    writeFile(dir.file("r.txt"), reportText(rows, courantEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("r.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string texts = svgTexts(dir.file("r.svg"));
    EXPECT_NE(texts.find("Run end:  Courant stop at T = 360.00 s (TMAX = 2400.000 s); stability not judged: the run "
                         "stopped before the flood passed any station\n"),
              std::string::npos)
        << texts;
    EXPECT_NE(texts.find("Courant stop at 6 min\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Time T (min)\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Inflow:  Q0 = 9.595 m3/s,  QMAX = 25.000 m3/s,  t' = 300.00 s,  t'' = 900.00 s\n"),
              std::string::npos)
        << texts;
    EXPECT_NE(texts.find("Grid:  DX = 100.000 m,  NN = 11,  DT = 2.000 s,  TMAX = 2400.000 s\n"), std::string::npos);

    for (const auto& [end, words] : {std::pair{negativeDepthEnd, "negative-depth stop"},
                                     std::pair{timeStallEnd, "time-stall stop"},
                                     std::pair{std::vector<std::string>{}, "the file ends early"}}) {
        writeFile(dir.file("r.txt"), reportText(rows, end));
        run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("r.svg")});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(svgTexts(dir.file("r.svg")).find(std::string(words) + " at 6 min\n"), std::string::npos) << words;
    }
    // A normal end is told with its time alone: TMAX is where it ended.
    writeFile(dir.file("whole.txt"), reportText(floodRows(), normalEnd));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("whole.txt"), "-o", dir.file("r.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    texts = svgTexts(dir.file("r.svg"));
    EXPECT_NE(texts.find("Run end:  normal end at T = 800.00 s\n"), std::string::npos) << texts;
    // A normal end whose message is cut inside its text is a report cut short.
    writeFile(dir.file("r.txt"), reportText(rows, {"", ""}) + " FIM NORMAL DO");
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("r.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    texts = svgTexts(dir.file("r.svg"));
    EXPECT_NE(texts.find("normal end at 6 min\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("(end message cut short)"), std::string::npos) << texts;

    // Overlaid, the label beside the line is the end alone (the legend names
    // the report with it): a file name there ran off the page.
    writeFile(dir.file("r.txt"), reportText(rows, courantEnd));
    writeFile(dir.file("whole.txt"), reportText(floodRows(), normalEnd));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("whole.txt"), dir.file("r.txt"), "-o", dir.file("o.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    texts = svgTexts(dir.file("o.svg"));
    EXPECT_NE(texts.find("\nCourant stop at 6 min\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find(dir.file("r.txt") + ";  Courant stop at T = 360.00 s"), std::string::npos) << texts;
}

// An overlay warns in a line for each unstable report up to two of them,
// and in one line for them all from three on.
TEST(Plot, AnOverlayWarnsOfEachUnstableReportOrOfThemAll) {
    TempDir dir;
    const std::string wobbly = reportText(triangleRows(2400, 2.0), normalEnd);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(dir.file(name), wobbly);
    writeFile(dir.file("calm.txt"), reportText(triangleRows(2400), normalEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("a.txt"), dir.file("b.txt"), dir.file("calm.txt"),
                              "-o", dir.file("o.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string texts = svgTexts(dir.file("o.svg"));
    for (const char* name : {"a.txt", "b.txt"})
        EXPECT_NE(texts.find("WARNING: " + dir.file(name) + " is numerically unstable"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("reports are numerically unstable"), std::string::npos) << texts;

    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("a.txt"), dir.file("b.txt"), dir.file("c.txt"),
                         dir.file("calm.txt"), "-o", dir.file("o.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    texts = svgTexts(dir.file("o.svg"));
    EXPECT_NE(texts.find("WARNING: 3 of the 4 reports are numerically unstable"), std::string::npos) << texts;
    EXPECT_EQ(texts.find(" is numerically unstable (its discharge"), std::string::npos) << texts;
}

// The time of a stop reads like the axis, to a few significant digits; an
// overlay's legend and colours follow the data in which the reports differ,
// whatever the order of the files given.
TEST(Plot, TheStopReadsLikeTheAxisAndTheLegendFollowsTheData) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    rows.resize(8);  // to 280 s of TMAX = 4 h: the axis in hours
    HeaderTexts longer;
    longer.TMAX = fixedText(14400, 11, 3);
    HeaderTexts smoother = longer;
    smoother.n = fixedText(0.02, 6, 4);
    writeFile(dir.file("a.txt"), reportText(rows, courantEnd, longer));
    writeFile(dir.file("b.txt"), reportText(floodRows(), normalEnd, smoother));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("a.txt"), dir.file("b.txt"), "-o", dir.file("o.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string texts = svgTexts(dir.file("o.svg"));
    EXPECT_NE(texts.find("\nCourant stop at 0.0778 h\n"), std::string::npos) << texts;
    const std::size_t a = texts.find(dir.file("a.txt") + ":  n = 0.0250 m^-1/3 s");
    const std::size_t b = texts.find(dir.file("b.txt") + ":  n = 0.0200 m^-1/3 s");
    ASSERT_NE(a, std::string::npos) << texts;
    ASSERT_NE(b, std::string::npos) << texts;
    EXPECT_LT(b, a);
}

TEST(Plot, OneTimeGivesASensibleAxisAndSaysSo) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    rows.resize(1);
    HeaderTexts texts;
    texts.TMAX = fixedText(600, 11, 3);
    writeFile(dir.file("r.txt"), reportText(rows, courantEnd, texts));
    auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("r.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string found = svgTexts(dir.file("r.svg"));
    EXPECT_NE(found.find("One time in the table (T = 0 s): a point for each station, no line\n"), std::string::npos)
        << found;
    EXPECT_NE(found.find("Run end:  Courant stop at T = 0.00 s (TMAX = 600.000 s); one time in the table; stability "
                         "not judged: the table has 1 row, fewer than the 6 the check needs\n"),
              std::string::npos)
        << found;
    // The axis runs to TMAX, in seconds.
    EXPECT_NE(found.find("Time T (s)\n"), std::string::npos);
    EXPECT_NE(found.find("\n600\n"), std::string::npos) << found;
}

TEST(Plot, TimeUnitFollowsTheDuration) {
    // Seconds up to 30 min, minutes up to 3 h, hours beyond: each bound and
    // the next second.
    const std::tuple<double, const char*, double> cases[] = {
        {60, "s", 1},       {1800, "s", 1},       {1801, "min", 60}, {7200, "min", 60},
        {10800, "min", 60}, {10801, "h", 3600}, {14400, "h", 3600},
    };
    for (const auto& [span, unit, length] : cases) {
        SCOPED_TRACE(span);
        double divisor = 0;
        EXPECT_STREQ(timeUnitOf(span, divisor), unit);
        EXPECT_EQ(divisor, length);
    }
}

// Reports overlay when their stations stand at the same places: x within
// 0.1 % of the channel's length (1 m of 1000 m), not a millimetre further.
TEST(Plot, StationsOverlayWithinTheirToleranceOnly) {
    TempDir dir;
    writeFile(dir.file("a.txt"), reportText(floodRows(), normalEnd));
    const std::pair<double, bool> cases[] = {{501.0, true}, {499.0, true}, {501.001, false}, {498.999, false}};
    for (const auto& [x, overlaid] : cases) {
        SCOPED_TRACE(x);
        HeaderTexts texts;
        texts.x[1] = fixedText(x, 8, 3);
        writeFile(dir.file("b.txt"), reportText(floodRows(), normalEnd, texts));
        ::unlink(dir.file("o.svg").c_str());
        auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("a.txt"), dir.file("b.txt"), "-o", dir.file("o.svg")});
        EXPECT_EQ(run.exitStatus, overlaid ? 0 : 1) << run.err;
        EXPECT_EQ(run.err.find("an overlay needs the same stations") != std::string::npos, !overlaid) << run.err;
        bool exists = false;
        readFile(dir.file("o.svg"), &exists);
        EXPECT_EQ(exists, overlaid);
    }
    // Two distinct stations (a node repeated) do not overlay three, in
    // either order.
    HeaderTexts repeated;
    repeated.stations(1, 6, 6, 100);
    writeFile(dir.file("b.txt"), reportText(floodRows(), normalEnd, repeated));
    for (const auto& [first, second] : {std::pair{"a.txt", "b.txt"}, std::pair{"b.txt", "a.txt"}}) {
        SCOPED_TRACE(first);
        auto run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file(first), dir.file(second), "-o", dir.file("o.svg")});
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(run.err.find("an overlay needs the same stations"), std::string::npos) << run.err;
        bool exists = false;
        readFile(dir.file("o.svg"), &exists);
        EXPECT_FALSE(exists);
    }
}

TEST(Plot, ReducedLineKeepsEveryPeakInFlatMemory) {
    ReducedLine line;
    line.start(0.0, 1.0);  // far too narrow: the bins widen as the times come
    const long rows = 1000000;
    for (long i = 0; i < rows; ++i) {
        double t = static_cast<double>(i) * 0.5;
        double y = i == 654321 ? 99.0 : i == 123457 ? -5.0 : std::sin(t * 0.001);
        line.add(t, y);
    }
    std::vector<double> t, y;
    line.points(t, y);
    EXPECT_LE(t.size(), 2 * ReducedLine::bins);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    double low = 1e9, high = -1e9;
    line.range(low, high);
    EXPECT_EQ(high, 99.0);
    EXPECT_EQ(low, -5.0);
    auto at = std::find(y.begin(), y.end(), 99.0);
    ASSERT_NE(at, y.end());
    EXPECT_EQ(t[static_cast<std::size_t>(at - y.begin())], 654321 * 0.5);
}

TEST(Plot, MemoryStaysFlatWhateverTheLength) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    // 210 000 rows over the same TMAX as 2100: the times as in 2100 rows,
    // each row repeated, so that the bins fill a hundred times over.
    std::string block;
    for (const std::string& row : rows) block += row + "\r\n";
    expectFlatMemory(dir, "plot", block, 100, 10000);
}

}  // namespace
}  // namespace canal::results
