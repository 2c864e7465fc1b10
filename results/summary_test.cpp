// The flood summary: peaks, travel and attenuation, the end of the run, and
// the notes on what the table could not show.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "results/report_fixture.hpp"
#include "results/summary.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;
using canal::test::TempDir;
using canal::test::writeFile;

std::string summarise(const std::string& text) {
    TempDir dir;
    writeFile(dir.file("r.txt"), text);
    auto stream = std::make_unique<ReportStream>();
    ReportHeader header;
    std::string error;
    if (!openReport(dir.file("r.txt").c_str(), *stream, header, error)) return "open failed: " + error;
    ReportSummary summary;
    bool read = summariseReport(*stream, header, summary, error);
    closeReport(*stream);
    if (!read) return "read failed: " + error;
    return formatSummary(summary, "r.txt");
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0, end;
    while ((end = text.find("\r\n", at)) != std::string::npos) {
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(at, text.size()) << "text after the last CR LF";
    return lines;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The line whose first words are `first`.
std::vector<std::string> lineStarting(const std::vector<std::string>& lines, const std::vector<std::string>& first) {
    for (const std::string& line : lines) {
        std::vector<std::string> words = wordsOf(line);
        if (words.size() >= first.size() && std::equal(first.begin(), first.end(), words.begin())) return words;
    }
    ADD_FAILURE() << "no line starting with " << first[0];
    return {};
}

// The line of the peak travel between two nodes.
std::vector<std::string> travelLine(const std::vector<std::string>& lines, const std::string& from,
                                    const std::string& to) {
    for (const std::string& line : lines) {
        std::vector<std::string> words = wordsOf(line);
        if (words.size() >= 3 && words[0] == from && words[1] == to && words.back() == "%") return words;
    }
    ADD_FAILURE() << "no travel from node " << from << " to node " << to;
    return {};
}

std::string lineAfter(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& line : lines)
        if (line.starts_with(label)) return line.substr(line.find_first_not_of(' ', label.size()));
    return "";
}

TEST(Summary, PeaksTravelAndAttenuationOfAFlood) {
    std::vector<std::string> lines = linesOf(summarise(reportText(floodRows(), normalEnd)));
    EXPECT_EQ(lineAfter(lines, "Run end"), "normal end");
    EXPECT_EQ(lineAfter(lines, "Table"), "21 rows, T = 0.00 s to 800.00 s");
    EXPECT_EQ(lineStarting(lines, {"1", "1"}),
              (std::vector<std::string>{"1", "1", "0.000", "m", "25.000", "m3/s", "280.00", "s", "2.770", "m",
                                        "280.00", "s", "1.114", "m/s", "280.00", "s"}));
    EXPECT_EQ(lineStarting(lines, {"3", "11"}),
              (std::vector<std::string>{"3", "11", "1000.000", "m", "20.000", "m3/s", "520.00", "s", "2.520", "m",
                                        "520.00", "s", "1.064", "m/s", "520.00", "s"}));
    EXPECT_EQ(travelLine(lines, "1", "6"),
              (std::vector<std::string>{"1", "6", "500.000", "m", "120.00", "s", "10.00", "%"}));
    EXPECT_EQ(travelLine(lines, "6", "11"),
              (std::vector<std::string>{"6", "11", "500.000", "m", "120.00", "s", "11.11", "%"}));

    // Aligned: in the station table each unit stands in the same column.
    std::vector<std::size_t> at;
    bool inTable = false;
    for (const std::string& line : lines) {
        inTable = inTable || line.starts_with("Station");
        if (inTable && line.find(" m3/s ") != std::string::npos) at.push_back(line.find(" m3/s "));
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], at[1]);
    EXPECT_EQ(at[1], at[2]);
}

TEST(Summary, TravelGoesAlongTheChannelAndSkipsARepeatedNode) {
    HeaderTexts texts;
    texts.stations(11, 1, 11, 100);
    std::vector<std::string> lines = linesOf(summarise(reportText(floodRows(), normalEnd, texts)));
    // Columns 1 and 3 stand at node 11, column 2 at node 1: one pair, from
    // node 1 (its peak at 400 s) to node 11 (column 1, at 280 s).
    EXPECT_EQ(travelLine(lines, "1", "11"),
              (std::vector<std::string>{"1", "11", "1000.000", "m", "-120.00", "s", "-11.11", "%"}));
    int pairs = 0;
    for (const std::string& line : lines) pairs += line.ends_with(" %");
    EXPECT_EQ(pairs, 1);
}

// The data in which reports of one channel differ, as the overlay's legend
// and the table of several reports name them.
TEST(Summary, ReportsNameEveryDatumInWhichTheyDiffer) {
    HeaderTexts rougher;
    rougher.n = fixedText(0.03, 6, 4);
    rougher.Qo = fixedText(7.996, 8, 3);  // the same hn carries less in a rougher channel
    TempDir dir;
    writeFile(dir.file("a.txt"), reportText(floodRows(), normalEnd));
    writeFile(dir.file("b.txt"), reportText(floodRows(), normalEnd, rougher));
    ReportHeader a, b;
    for (auto [name, header] : {std::pair{"a.txt", &a}, std::pair{"b.txt", &b}}) {
        auto stream = std::make_unique<ReportStream>();
        std::string error;
        ASSERT_TRUE(openReport(dir.file(name).c_str(), *stream, *header, error)) << error;
        closeReport(*stream);
    }
    EXPECT_EQ(differingData({&a, &b}),
              (std::vector<std::string>{"n = 0.0250 m^-1/3 s, Q0 = 9.595 m3/s", "n = 0.0300 m^-1/3 s, Q0 = 7.996 m3/s"}));
    EXPECT_EQ(differingData({&a, &a}), (std::vector<std::string>{"", ""}));
}

TEST(Summary, PeakStillRisingInTheLastRowIsABound) {
    std::vector<std::string> rows = floodRows();
    rows.resize(12);  // up to 440 s: past the peak of node 6, before that of node 11
    std::vector<std::string> lines = linesOf(summarise(reportText(rows, normalEnd)));
    EXPECT_EQ(travelLine(lines, "1", "6"),
              (std::vector<std::string>{"1", "6", "500.000", "m", "120.00", "s", "10.00", "%"}));
    std::vector<std::string> last = travelLine(lines, "6", "11");
    ASSERT_EQ(last.size(), 10u);
    EXPECT_EQ(last[4], ">=");
    EXPECT_EQ(last[5], "40.00");
    EXPECT_EQ(last[7], "<=");
    EXPECT_EQ(lines.back(),
              "The discharge at node 11 is largest in the last row: its peak may not have passed by the end of "
              "the table.");
}

// A run stopped in its first step leaves one row: no peak has been seen to pass.
TEST(Summary, OneRowTellsNoTravel) {
    std::vector<std::string> rows = floodRows();
    rows.resize(1);
    std::vector<std::string> lines = linesOf(summarise(reportText(rows, normalEnd)));
    EXPECT_EQ(travelLine(lines, "1", "6"), (std::vector<std::string>{"1", "6", "500.000", "m", "-", "s", "-", "%"}));
    EXPECT_EQ(travelLine(lines, "6", "11"), (std::vector<std::string>{"6", "11", "500.000", "m", "-", "s", "-", "%"}));
    // Nor can one row tell that no flood has come, at any station or in the outflow.
    for (const std::string& line : lines) EXPECT_EQ(line.find("no flood"), std::string::npos) << line;
}

// Stations whose discharge never rises above the first row (the initial
// uniform flow) have no peak to follow: no travel time nor attenuation to or
// from them, a note, and no advice to run longer where there is no flood.
TEST(Summary, AStationNoFloodReachedHasNoTravel) {
    const StationValues base = {9.595, 2.0, 0.96};
    std::vector<std::string> reached, uniform;
    for (int step = 0; step <= 20; ++step) {
        double T = step * 40.0, distance = T > 280 ? T - 280 : 280 - T;
        double Q = std::max(9.595, 25 - distance * 0.04);
        reached.push_back(rowLine(T, {{{Q, 2.0, 0.96}, {Q - 1, 2.0, 0.96}, base}}));
        uniform.push_back(rowLine(T, {{base, base, base}}));
    }
    std::vector<std::string> lines = linesOf(summarise(reportText(reached, normalEnd)));
    EXPECT_EQ(travelLine(lines, "1", "6"), (std::vector<std::string>{"1", "6", "500.000", "m", "0.00", "s", "4.00", "%"}));
    EXPECT_EQ(travelLine(lines, "6", "11"), (std::vector<std::string>{"6", "11", "500.000", "m", "-", "s", "-", "%"}));
    EXPECT_EQ(lines.back(), "The discharge at node 11 never rises above its first row: no flood has reached it in the table.");
    EXPECT_EQ(lineAfter(lines, "Outflow"),
              "not known: the flood has not passed node 11 by the end of the table (a longer TMAX lets it pass)");

    lines = linesOf(summarise(reportText(uniform, normalEnd)));
    EXPECT_EQ(travelLine(lines, "1", "6"), (std::vector<std::string>{"1", "6", "500.000", "m", "-", "s", "-", "%"}));
    EXPECT_EQ(travelLine(lines, "6", "11"), (std::vector<std::string>{"6", "11", "500.000", "m", "-", "s", "-", "%"}));
    EXPECT_EQ(lineAfter(lines, "Outflow"), "not known: no flood at node 1 in the table");
}

TEST(Summary, TellsHowTheRunEnded) {
    std::vector<std::string> rows = floodRows();
    const std::pair<std::string, std::string> cases[] = {
        {reportText(rows, courantEnd), "Courant stop"},
        {reportText(rows, negativeDepthEnd), "negative-depth stop"},
        {reportText(rows, timeStallEnd), "time-stall stop"},
        {reportText(rows, {courantEnd[0]}), "Courant stop (its message is cut short: the run was interrupted)"},
        {reportText({rows.begin(), rows.begin() + 3}, {}),
         "the file ends early: no end message after the last complete row (T = 80.00 s); the run was "
         "interrupted"},
        {reportText({rows.begin(), rows.begin() + 1}, {}),
         "the file ends early: no end message after the last complete row (T = 0.00 s); the run was "
         "interrupted"},
        {reportText({rows.begin(), rows.begin() + 3}, {}) + rows[3].substr(0, 20),
         "the file ends early: no end message after the last complete row (T = 80.00 s); the run was "
         "interrupted; the row cut short at line 28 is left out"},
    };
    for (const auto& [text, end] : cases) {
        std::vector<std::string> lines = linesOf(summarise(text));
        EXPECT_EQ(lineAfter(lines, "Run end"), end);
    }
}

TEST(Summary, LeavesOutValuesShownAsAsterisks) {
    std::array<StationValues, 3> s = {{{9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}};
    std::array<StationValues, 3> wide = s;
    wide[0].Q = 1234567.0;  // larger than any other, but not shown
    // A time of 12345678 s is too wide for the time column (10 characters, 2 decimals).
    std::vector<std::string> lines = linesOf(
        summarise(reportText({rowLine(0, s), rowLine(2, wide), rowLine(4, s), rowLine(12345678.0, s)}, normalEnd)));
    std::vector<std::string> first = lineStarting(lines, {"1", "1"});
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first[4], "9.595");
    EXPECT_EQ(first[6], "0.00");
    EXPECT_EQ(lines.back(), "2 values of the table show asterisks (too wide for the field) and are left out.");
    lines = linesOf(summarise(reportText({rowLine(0, s), rowLine(2, wide)}, normalEnd)));
    EXPECT_EQ(lines.back(), "1 value of the table shows asterisks (too wide for the field) and is left out.");
}

// The warnings are wrapped in lines of at most their width: a line of the
// width exactly is kept whole, one more character moves the word down, and
// a word longer than the width stands alone.
TEST(Summary, WrappedLinesFillTheirWidth) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"aaaa bbbbb", {"aaaa bbbbb"}},
        {"aaaa bbbbbb", {"aaaa", "bbbbbb"}},
        {"aaaaaaaaaaa b", {"aaaaaaaaaaa", "b"}},
        {"a  b", {"a b"}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(wrapText(text, 10), lines) << text;
}

// A row every time step, or every few.
TEST(Summary, TellsHowOftenARowIsWritten) {
    const std::pair<int, std::string> cases[] = {{1, "a row every 1 time step"}, {2, "a row every 2 time steps"}};
    for (const auto& [every, text] : cases) {
        HeaderTexts texts;
        texts.FREQ = integerText(every, 5);
        std::vector<std::string> lines = linesOf(summarise(reportText(floodRows(), normalEnd, texts)));
        EXPECT_TRUE(lineAfter(lines, "Computation").ends_with("s   " + text)) << lineAfter(lines, "Computation");
    }
}

TEST(Summary, ReportWithoutRows) {
    std::vector<std::string> lines = linesOf(summarise(reportText({}, {})));
    EXPECT_EQ(lineAfter(lines, "Table"), "no rows");
    EXPECT_EQ(lineAfter(lines, "Run end"),
              "the file ends early: no end message after the last complete row; the run was interrupted");
}


// The figures of a report, as summariseReport fills them in.
ReportSummary figuresOf(const std::string& text) {
    TempDir dir;
    writeFile(dir.file("r.txt"), text);
    auto stream = std::make_unique<ReportStream>();
    ReportHeader header;
    ReportSummary summary;
    std::string error;
    if (!openReport(dir.file("r.txt").c_str(), *stream, header, error)) {
        ADD_FAILURE() << "open failed: " << error;
        return summary;
    }
    EXPECT_TRUE(summariseReport(*stream, header, summary, error)) << error;
    closeReport(*stream);
    return summary;
}

TEST(SummaryFigures, FloodVolumesAndTheShareThatCameOut) {
    ReportSummary s = figuresOf(reportText(triangleRows(2400), normalEnd));
    EXPECT_NEAR(s.stations[0].floodVolume, 15.405 * 600, 0.5);
    EXPECT_NEAR(s.stations[1].floodVolume, 12.0 * 600, 0.5);
    EXPECT_NEAR(s.stations[2].floodVolume, 9.0 * 600, 0.5);
    for (const StationExtremes& e : s.stations) {
        EXPECT_TRUE(e.floodPassed);
        EXPECT_NEAR(e.oscillation, 1.0, 1e-6);  // one rise and one fall back to Q0
        EXPECT_FALSE(e.unstable);
    }
    EXPECT_FALSE(s.unstable);
    ASSERT_TRUE(s.outflowShareKnown);
    EXPECT_NEAR(s.outflowShare, 9.0 / 15.405, 1e-4);
}

// A row whose time is shown as asterisks has no place in the time integral:
// the flood volumes are those of the rows before it.
TEST(SummaryFigures, ARowWithoutItsTimeAddsNoVolume) {
    std::vector<std::string> rows = triangleRows(2400);
    rows.push_back(rowLine(12345678.0, {{{10.595, 2.0, 0.96}, {10.595, 2.0, 0.96}, {10.595, 2.0, 0.96}}}));
    ReportSummary s = figuresOf(reportText(rows, normalEnd));
    EXPECT_NEAR(s.stations[0].floodVolume, 15.405 * 600, 0.5);
    EXPECT_NEAR(s.stations[2].floodVolume, 9.0 * 600, 0.5);
}

TEST(SummaryFigures, AWaveStillPassingIsNotPassed) {
    // At 1200 s station 3 (its triangle from 400 to 1600 s) is still falling.
    ReportSummary s = figuresOf(reportText(triangleRows(1200), normalEnd));
    EXPECT_TRUE(s.stations[0].floodPassed);
    EXPECT_FALSE(s.stations[2].floodPassed);
    EXPECT_FALSE(s.outflowShareKnown);
    // Still rising at the end: neither passed nor a full swing.
    s = figuresOf(reportText(triangleRows(600), normalEnd));
    EXPECT_FALSE(s.stations[2].floodPassed);
    EXPECT_NEAR(s.stations[2].oscillation, 0.5, 1e-9);
}

TEST(SummaryFigures, AnOscillatingStationIsUnstable) {
    ReportSummary s = figuresOf(reportText(triangleRows(2400, 2.0), normalEnd));
    EXPECT_GT(s.stations[2].oscillation, 10.0);
    EXPECT_TRUE(s.stations[2].unstable);
    EXPECT_FALSE(s.stations[0].unstable);
    EXPECT_TRUE(s.unstable);
}

TEST(SummaryFigures, RoundingJitterIsNotAnOscillation) {
    // 0.001 m3/s up and down on every row, the last decimal of the report.
    ReportSummary s = figuresOf(reportText(triangleRows(2400, 0.0011), normalEnd));
    EXPECT_NEAR(s.stations[2].oscillation, 1.0, 0.01);
    EXPECT_FALSE(s.unstable);
}

// Rows every 10 s whose discharge at every station follows `Q`.
std::vector<std::string> rowsOf(const std::vector<double>& Q) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < Q.size(); ++i)
        rows.push_back(rowLine(10.0 * static_cast<double>(i), {{{Q[i], 2.0, 0.96}, {Q[i], 2.0, 0.96}, {Q[i], 2.0, 0.96}}}));
    return rows;
}

// `base` followed by `count` swings up to `top` and back.
std::vector<double> withSwings(std::vector<double> base, double top, int count) {
    const double back = base.back();
    for (int i = 0; i < count; ++i) base.insert(base.end(), {top, back});
    return base;
}

// The stability check on both sides of each of its bounds: the oscillation
// above 2 (not at it) is unstable; a swing counts when larger than 1 % of
// QMAX - Q0 (0.154 m3/s here), or than 0.002 m3/s when QMAX is Q0; and the
// range it is measured against is at least ten such swings.
TEST(SummaryFigures, TheStabilityBoundsOnBothSides) {
    struct Case {
        const char* what;
        double QMAX;  // over the header's Q0 = 9.595
        std::vector<double> Q;
        double oscillation;
        bool unstable;
    };
    const std::vector<double> flood = {10.5, 20.5, 10.5};
    const Case cases[] = {
        {"one rise and fall", 25, flood, 1.0, false},
        {"two rises and falls: at the bound", 25, withSwings(flood, 20.5, 1), 2.0, false},
        {"and a swing more of 0.25: above it", 25, withSwings(withSwings(flood, 20.5, 1), 10.75, 1), 2.025, true},
        {"swings of 0.154: inside the dead band", 25, withSwings(flood, 10.654, 10), 1.0, false},
        {"swings of 0.155: outside it", 25, withSwings(flood, 10.655, 10), 1.155, false},
        // (A swing of two units exactly is on the bound, decided by the
        // binary rounding of its values.)
        {"no flood, swings of 0.001: inside the least dead band", 9.595, withSwings({10.5}, 10.501, 10), 0.0, false},
        {"no flood, swings of 0.003: outside it, over the least range", 9.595, withSwings({10.5}, 10.503, 10), 1.5,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderTexts texts;
        texts.QMAX = fixedText(c.QMAX, 8, 3);
        ReportSummary s = figuresOf(reportText(rowsOf(c.Q), normalEnd, texts));
        EXPECT_NEAR(s.stations[2].oscillation, c.oscillation, 1e-9);
        EXPECT_EQ(s.stations[2].unstable, c.unstable);
        EXPECT_EQ(s.unstable, c.unstable);
    }
}

// A swing exactly as large as the dead band is not counted, whether it comes
// before the flood or after it: Q0 = 10.5 and QMAX = 60.5 m3/s make the band
// 0.5 m3/s, and 10.5 and 11.0 are exact in binary, so are their differences.
TEST(SummaryFigures, ASwingAsLargeAsTheDeadBandIsNotCounted) {
    const std::vector<double> flood = {10.5, 60.5, 10.5};
    std::vector<double> before = withSwings({10.5}, 11.0, 5);
    before.insert(before.end(), flood.begin() + 1, flood.end());
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"swings before the flood", before},
        {"swings after the flood", withSwings(flood, 11.0, 5)},
    };
    for (const auto& [what, Q] : cases) {
        SCOPED_TRACE(what);
        HeaderTexts texts;
        texts.Qo = fixedText(10.5, 8, 3);
        texts.QMAX = fixedText(60.5, 8, 3);
        ReportSummary s = figuresOf(reportText(rowsOf(Q), normalEnd, texts));
        EXPECT_EQ(s.stations[2].oscillation, 1.0);
    }
}

// A first station whose flood volume is nil (the discharge as far below Q0
// as it rose above it) has no share to give: the outflow is not known.
TEST(SummaryFigures, NoShareOfANilFloodVolume) {
    HeaderTexts texts;
    texts.Qo = fixedText(10.5, 8, 3);
    texts.QMAX = fixedText(20.5, 8, 3);
    ReportSummary s = figuresOf(reportText(rowsOf({10.5, 20.5, 10.5, 0.5, 10.5, 10.5}), normalEnd, texts));
    EXPECT_EQ(s.stations[0].floodVolume, 0.0);
    EXPECT_TRUE(s.stations[0].floodPassed);
    EXPECT_FALSE(s.outflowShareKnown);
    std::vector<std::string> lines = linesOf(formatSummary(s, "r.txt"));
    EXPECT_TRUE(lineAfter(lines, "Outflow").starts_with("not known")) << lineAfter(lines, "Outflow");
}

// The wave has passed a station when its peak is behind and its discharge
// is back within 2 % of the peak's rise over Q0, from above or below; not
// 0.001 m3/s further.
TEST(SummaryFigures, TheWavePassedOnBothSidesOfItsBound) {
    const std::pair<double, bool> cases[] = {{11.5, true}, {11.501, false}, {9.5, true}, {9.499, false}};
    for (const auto& [last, passed] : cases) {
        SCOPED_TRACE(last);
        HeaderTexts texts;
        texts.Qo = fixedText(10.5, 8, 3);
        texts.QMAX = fixedText(60.5, 8, 3);  // the peak's rise is 50 m3/s: 2 % is 1 m3/s
        ReportSummary s = figuresOf(reportText(rowsOf({10.5, 60.5, 30, last}), normalEnd, texts));
        EXPECT_EQ(s.stations[0].floodPassed, passed);
        EXPECT_EQ(s.outflowShareKnown, passed);
    }
    // Back at Q0, but with the peak in the last row: not passed.
    HeaderTexts texts;
    texts.Qo = fixedText(10.5, 8, 3);
    ReportSummary s = figuresOf(reportText(rowsOf({10.5, 10.5, 60.5}), normalEnd, texts));
    EXPECT_FALSE(s.stations[0].floodPassed);
}

TEST(SummaryFigures, LengthAndPositionsShownAsAsterisksAreDerived) {
    HeaderTexts texts;
    texts.reaches = integerText(100, 3);
    texts.NN = integerText(101, 3);
    texts.DX = fixedText(200, 8, 3);
    texts.LT = fixedText(20000, 8, 3);  // asterisks
    texts.stations(1, 51, 101, 200);    // x = 0, 10000 (asterisks), 20000 (asterisks)
    ASSERT_EQ(texts.LT, "********");
    ReportSummary s = figuresOf(reportText(triangleRows(100), normalEnd, texts));
    EXPECT_TRUE(s.derivedLT);
    EXPECT_EQ(s.header.LT.view(), "20000.000");
    EXPECT_EQ(s.derivedX, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(s.header.x[1].view(), "10000.000");
    EXPECT_EQ(s.header.x[2].view(), "20000.000");
    EXPECT_EQ(s.header.x[0].view(), "0.000");
    EXPECT_NE(formatSummary(s, "r.txt").find("The report shows asterisks for LT and x at nodes 51 and 101 (too wide"),
              std::string::npos);

    // One position alone.
    texts.stations(1, 11, 101, 200);  // x = 0, 2000, 20000 (asterisks)
    s = figuresOf(reportText(triangleRows(100), normalEnd, texts));
    EXPECT_EQ(s.derivedX, (std::array<bool, 3>{false, false, true}));
    EXPECT_NE(formatSummary(s, "r.txt").find("The report shows asterisks for LT and x at node 101 (too wide"),
              std::string::npos);
}

}  // namespace
}  // namespace canal::results
