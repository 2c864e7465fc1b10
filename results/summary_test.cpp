// The flood summary: peaks, travel and attenuation, the end of the run, and
// the notes on what the table could not show.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "results/summary_text.hpp"
#include "results/test_program.hpp"
#include "results/test_report.hpp"

namespace canal::results {
namespace {

using namespace test;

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
    while ((end = text.find('\n', at)) != std::string::npos) {
        lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(lines.back().find('\r'), std::string::npos) << "a CR in the line " << lines.back();
        at = end + 1;
    }
    EXPECT_EQ(at, text.size()) << "text after the last line end";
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

ReportSummary figuresOf(const std::string& text);

// The lines of the part of the summary under `title`, up to the next blank line.
std::vector<std::string> sectionOf(const std::vector<std::string>& lines, const std::string& title) {
    std::vector<std::string> part;
    bool in = false;
    for (const std::string& line : lines) {
        if (in && line.empty()) break;
        if (in) part.push_back(line);
        in = in || line.starts_with(title);
    }
    EXPECT_TRUE(in) << "no part " << title;
    return part;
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
    for (const std::string& line : sectionOf(lines, "Station"))
        if (line.find(" m3/s ") != std::string::npos) at.push_back(line.find(" m3/s "));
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
    EXPECT_EQ(sectionOf(lines, "Peak travel along the channel").size(), 2u);  // the column names and one pair
}

// The data in which reports of one channel differ, as the overlay's legend
// and the table of several reports name them.
// From the inflow peak, exact in the header (QMAX = 25 m3/s at t' = 300 s),
// to each station's peak: node 6 peaks at 22.5 m3/s at 400 s, node 11 at
// 20 m3/s at 520 s; node 1 is the inflow itself. The figures from the
// station before go to the downstream station's figures.
TEST(Summary, TravelFromTheInflowPeak) {
    const std::string text = reportText(floodRows(), normalEnd);
    std::vector<std::string> lines = linesOf(summarise(text));
    const std::vector<std::string> inflow =
        sectionOf(lines, "Peak travel from the inflow (QMAX = 25.000 m3/s at t' = 300.00 s)");
    ASSERT_EQ(inflow.size(), 3u);
    EXPECT_EQ(wordsOf(inflow[1]), (std::vector<std::string>{"6", "500.000", "m", "100.00", "s", "10.00", "%"}));
    EXPECT_EQ(wordsOf(inflow[2]), (std::vector<std::string>{"11", "1000.000", "m", "220.00", "s", "20.00", "%"}));

    ReportSummary s = figuresOf(text);
    const StationFlood first = floodFigures(s, 0), second = floodFigures(s, 1), third = floodFigures(s, 2);
    EXPECT_EQ(first.previous, 3u);
    EXPECT_FALSE(first.travel.known || first.attenuation.known || first.inflowTravel.known ||
                 first.inflowAttenuation.known);
    EXPECT_EQ(second.previous, 0u);
    EXPECT_EQ(second.travel.text, "120.00");
    EXPECT_EQ(second.attenuation.text, "10.00");
    EXPECT_EQ(second.inflowTravel.text, "100.00");
    EXPECT_EQ(second.inflowAttenuation.text, "10.00");
    EXPECT_EQ(third.previous, 1u);
    EXPECT_EQ(third.attenuation.text, "11.11");
    EXPECT_EQ(third.inflowTravel.text, "220.00");
    EXPECT_EQ(third.inflowAttenuation.text, "20.00");
    EXPECT_EQ(third.peak.text, "20.000");
    EXPECT_EQ(third.peakTime.text, "520.00");
    for (const StationFlood* f : {&first, &second, &third}) EXPECT_FALSE(f->peak.bound || f->inflowTravel.bound);
}

// A run stopped by the Courant test in its first step: one row, the base
// flow. No peak, no flood volume, and the stability is not judged (no
// warning).
TEST(Summary, ARunStoppedAtOnceHasNoFloodFigures) {
    std::vector<std::string> rows = floodRows();
    rows.resize(1);
    std::vector<std::string> lines = linesOf(summarise(reportText(rows, courantEnd)));
    std::vector<std::string> first = lineStarting(lines, {"1", "1"});
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first[4], "-");
    EXPECT_EQ(first[6], "-");
    EXPECT_EQ(first[7], "2.210");  // the largest depth is what the rows show
    EXPECT_EQ(lineStarting(lines, {"2", "6", "-"}),
              (std::vector<std::string>{"2", "6", "-", "m3", "no", "0.00", "not", "judged"}));
    EXPECT_EQ(lineAfter(lines, "Stability"), "not judged: the table has 1 row, fewer than the 6 the check needs");
    for (const std::string& line : lines) EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    for (const std::string& line : lines) EXPECT_EQ(line.find("largest in the last row"), std::string::npos) << line;
}

// Several reports in one table give the same figures as the summary of
// each: the travel and attenuation from the station before and from the
// inflow, empty where a run has none, and the verdict.
TEST(Summary, SeveralReportsGiveTheSameFlood) {
    std::vector<std::string> one = floodRows();
    one.resize(1);
    const std::vector<ReportSummary> summaries = {figuresOf(reportText(floodRows(), normalEnd)),
                                                  figuresOf(reportText(one, courantEnd))};
    std::vector<std::string> lines = linesOf(formatSummaryTable(summaries, {"a.txt", "b.txt"}));
    const std::vector<std::string> travel = sectionOf(lines, "Report  Station  Node   From node   Travel time");
    ASSERT_EQ(travel.size(), 6u);
    EXPECT_EQ(wordsOf(travel[0]), (std::vector<std::string>{"1", "1", "1", "-", "-", "s", "-", "%", "-", "s", "-", "%"}));
    EXPECT_EQ(wordsOf(travel[1]), (std::vector<std::string>{"1", "2", "6", "1", "120.00", "s", "10.00", "%", "100.00",
                                                            "s", "10.00", "%"}));
    EXPECT_EQ(wordsOf(travel[2]), (std::vector<std::string>{"1", "3", "11", "6", "120.00", "s", "11.11", "%",
                                                            "220.00", "s", "20.00", "%"}));
    EXPECT_EQ(wordsOf(travel[5]), (std::vector<std::string>{"2", "3", "11", "6", "-", "s", "-", "%", "-", "s", "-", "%"}));
    EXPECT_EQ(lineStarting(lines, {"2", "1", "1"}),
              (std::vector<std::string>{"2", "1", "1", "0.000", "m", "-", "m3/s", "-", "-", "m3", "no", "0.00", "not",
                                        "judged"}));
    EXPECT_EQ(lineStarting(lines, {"Report", "2:"}),
              (std::vector<std::string>{"Report", "2:", "stability", "not", "judged:", "the", "table", "has", "1",
                                        "row,", "fewer", "than", "the", "6", "the", "check", "needs."}));
}

// Reports ordered by the data in which they differ, by value and not by
// text: n = 0.02 before n = 0.025; equal ones keep their order.
TEST(Summary, ReportsInTheOrderOfTheirData) {
    auto headerWith = [](double n, double DT) {
        ReportHeader h;
        h.n.shown = h.DT.shown = true;
        h.n.value = n;
        h.DT.value = DT;
        return h;
    };
    const ReportHeader a = headerWith(0.025, 2), b = headerWith(0.02, 3), c = headerWith(0.03, 1),
                       d = headerWith(0.025, 1), e = headerWith(0.02, 3);
    EXPECT_EQ(orderByData({&a, &b, &c, &d, &e}), (std::vector<std::size_t>{1, 4, 3, 0, 2}));
}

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
    std::array<StationValues, 3> higher = s;
    higher[0].Q = 9.695;
    std::vector<std::string> lines = linesOf(summarise(
        reportText({rowLine(0, s), rowLine(2, wide), rowLine(4, higher), rowLine(6, s), rowLine(12345678.0, s)},
                   normalEnd)));
    std::vector<std::string> first = lineStarting(lines, {"1", "1"});
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first[4], "9.695");
    EXPECT_EQ(first[6], "4.00");
    EXPECT_EQ(lines.back(), "2 values of the table show asterisks (too wide for the field) and are left out.");
    lines = linesOf(summarise(reportText({rowLine(0, s), rowLine(2, wide)}, normalEnd)));
    EXPECT_EQ(lines.back(), "1 value of the table shows asterisks (too wide for the field) and is left out.");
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
        // The first rise, as large as the band, does not start a swing: the
        // fall after it does, from 10.5 (the range is 50.6 m3/s).
        {"a first rise as large as the band, then a fall", {10.5, 11.0, 9.9, 60.5, 10.5}},
    };
    for (const auto& [what, Q] : cases) {
        SCOPED_TRACE(what);
        HeaderTexts texts;
        texts.Qo = fixedText(10.5, 8, 3);
        texts.QMAX = fixedText(60.5, 8, 3);
        ReportSummary s = figuresOf(reportText(rowsOf(Q), normalEnd, texts));
        EXPECT_NEAR(s.stations[2].oscillation, 1.0, 1e-9);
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

// A station has a peak only where its discharge rises above the first row
// by more than the report's rounding: one unit of the last decimal is not
// enough, two are.
TEST(SummaryFigures, ARiseWithinTheRoundingIsNoFlood) {
    const std::pair<double, bool> cases[] = {{9.596, false}, {9.597, true}, {9.595, false}, {9.5, false}};
    for (const auto& [top, rose] : cases) {
        SCOPED_TRACE(top);
        ReportSummary s = figuresOf(reportText(rowsOf({9.595, 9.595, top, top, 9.595, 9.595, 9.595}), normalEnd));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(s.stations[k].rose, rose);
            const StationFlood f = floodFigures(s, k);
            EXPECT_EQ(f.peak.known, rose);
            EXPECT_EQ(f.peakTime.known, rose);
            EXPECT_EQ(f.volume.known, rose);
            EXPECT_EQ(valueCell(f.peak), rose ? fixedText(top, 5, 3) : "");
        }
        EXPECT_EQ(floodFigures(s, 1).travel.known, rose);  // the same peak at the same time at every station
    }
}

// A peak in the last row is a bound: the text summary marks it, a table of
// values leaves it out.
TEST(SummaryFigures, APeakInTheLastRowIsOnlyABound) {
    std::vector<std::string> rows = floodRows();
    rows.resize(12);  // up to 440 s: past the peak of node 6, before that of node 11
    ReportSummary s = figuresOf(reportText(rows, courantEnd));
    const StationFlood passed = floodFigures(s, 1), rising = floodFigures(s, 2);
    EXPECT_EQ(valueCell(passed.peak), "22.500");
    EXPECT_EQ(valueCell(passed.travel), "120.00");
    EXPECT_TRUE(rising.peak.known && rising.peak.bound);
    EXPECT_TRUE(rising.travel.known && rising.travel.bound);
    EXPECT_TRUE(rising.inflowAttenuation.known && rising.inflowAttenuation.bound);
    for (const FloodFigure* f : {&rising.peak, &rising.peakTime, &rising.travel, &rising.attenuation,
                                 &rising.inflowTravel, &rising.inflowAttenuation})
        EXPECT_EQ(valueCell(*f), "");
    EXPECT_EQ(rising.inflowTravel.text, "140.00");  // 440 s - t'
    EXPECT_EQ(valueCell(rising.volume), rising.volume.text);  // what has passed by the end of the table
}

// The stability is not judged when the run stopped before the flood passed
// any station, or the table has fewer rows than the check needs; an
// oscillation it has found is still unstable.
TEST(SummaryFigures, WhenTheStabilityIsNotJudged) {
    std::vector<std::string> five = floodRows();
    five.resize(5);
    std::vector<std::string> six = floodRows();
    six.resize(6);
    struct Case {
        const char* what;
        std::string text;
        std::array<Stability, 3> verdict;
        std::string why;
    };
    const Stability stable = Stability::stable, unstable = Stability::unstable, notJudged = Stability::notJudged;
    const Case cases[] = {
        {"five rows", reportText(five, normalEnd), {notJudged, notJudged, notJudged},
         "the table has 5 rows, fewer than the 6 the check needs"},
        {"six rows", reportText(six, normalEnd), {stable, stable, stable}, ""},
        {"stopped before the flood passed", reportText(triangleRows(600), courantEnd),
         {notJudged, notJudged, notJudged}, "the run stopped before the flood passed any station"},
        {"interrupted before it passed", reportText(triangleRows(600), {}), {notJudged, notJudged, notJudged},
         "the run stopped before the flood passed any station"},
        {"a normal end before it passed", reportText(triangleRows(600), normalEnd), {stable, stable, stable}, ""},
        {"stopped after it passed one station", reportText(triangleRows(1200), courantEnd), {stable, stable, stable},
         ""},
        {"stopped oscillating before it passed", reportText(triangleRows(900, 2.0), negativeDepthEnd),
         {notJudged, notJudged, unstable}, "the run stopped before the flood passed any station"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportSummary s = figuresOf(c.text);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(stabilityOf(s, k), c.verdict[k]) << k;
        EXPECT_EQ(whyNotJudged(s), c.why);
        EXPECT_EQ(s.unstable, c.verdict[2] == unstable);
    }
    EXPECT_STREQ(describeStability(notJudged), "not judged");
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
