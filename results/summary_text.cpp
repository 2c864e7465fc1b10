/*
 * Turns summaries of parsed channel-flow reports into plain text: one report through
 * formatSummary, several side by side through formatSummaryTable. The small helpers at the top
 * turn a value into a right-aligned cell, and the section functions join cells into rows that they
 * append to one output string. Travel, attenuation and volume come from floodFigures, stability
 * verdicts from stabilityOf, and this code chooses their wording and layout. A value the report
 * printed as asterisks stays asterisks, and one that does not exist becomes "-". The table of
 * compared data at the end drives both the listing of differences between reports and their
 * ordering.
 */
#include "results/summary_text.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/text.hpp"
#include "results/output.hpp"

namespace canal::results {
namespace {

using common::fixed;
using common::listOf;
using common::wrapText;

// How a value the report shows as asterisks reads in the summary.
constexpr std::string_view tooWide = "***";

// Gives the value's own text instead of formatting the number again, so the summary shows the
// digits that the value carries. differingData also compares these texts.
std::string shown(const ShownValue& v) { return v.shown ? std::string(v.view()) : std::string(tooWide); }

// A figure and its unit, right-aligned in `width` characters.
std::string figure(const std::string& number, std::string_view unit, int width) {
    // A text longer than `width` is never cut: it pushes the rest of the row to the right, so no
    // digit is lost. For example "12.5" with "m3/s" is 9 characters, and a width of 17 puts 8
    // spaces before it. An empty unit adds no space either, which keeps bare numbers flush with
    // the column's right edge.
    std::string text = number;
    if (!unit.empty()) {
        text += ' ';
        text += unit;
    }
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string figure(const ShownValue& v, std::string_view unit, int width) { return figure(shown(v), unit, width); }

// Left-aligned counterpart of figure, used for the labels. A text already as long as `width` comes
// back unchanged, without a space after it.
std::string pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Ends each row of the output, dropping trailing spaces. A text that is empty or all spaces gives
// npos, so nothing but the line end is written; the callers use line(out, "") that way for blank
// lines.
void line(std::string& out, const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    out.append(text, 0, end == std::string::npos ? 0 : end + 1);
    out += lineEnd;
}

std::string extremeCells(const Extreme& e, std::string_view unit, int width) {
    // The time gets a width of 11 in both branches, matching the "at" columns of the headings. A
    // missing value keeps its unit ("- m") while its missing time has none, and the cells stay as
    // wide as those of a found value.
    if (!e.found) return figure("-", unit, width) + figure("-", "", 11);
    return figure(e.value, unit, width) + figure(e.time, "s", 11);
}

// The peak of a station and its time, "-" where nothing rose. A peak in the
// last row is the largest value shown (a note says that it may still rise).
std::string peakCells(const StationFlood& f, int width) {
    if (!f.peak.known) return figure("-", "m3/s", width) + figure("-", "", 11);
    // A peak can be known while its time is not. The time then reads as asterisks, not "-", which
    // would say that there was no peak at all.
    return figure(f.peak.text, "m3/s", width) + figure(f.peakTime.known ? f.peakTime.text : std::string(tooWide), "s", 11);
}

// A figure of a text summary: "-" where none, a bound marked ">=" (a time)
// or "<=" (an attenuation).
std::string boundedText(const FloodFigure& f, const char* sign) {
    // Unknown is tested first, so a bound mark never stands before "-". A travel time of 3600 that
    // is only a lower bound reads ">= 3600"; the unit is added later by figure.
    if (!f.known) return "-";
    return (f.bound ? std::string(sign) + " " : std::string()) + f.text;
}

std::string volumeText(const StationFlood& f) { return f.volume.known ? f.volume.text : std::string("-"); }

// The verdict after the oscillation: nothing for a stable station.
std::string verdictText(const ReportSummary& s, std::size_t k) {
    // The verdict follows the last column without a fixed width, so it brings its own three
    // spaces. Text of any length can stand here without moving a column.
    const Stability verdict = stabilityOf(s, k);
    return verdict == Stability::stable ? std::string() : std::string("   ") + describeStability(verdict);
}

std::string describeEnd(const ReportSummary& s) {
    // Starts from the wording of the way the run ended and adds what qualifies it. A run that ends
    // early has no end message to be cut short, so the two additions exclude each other; the row
    // left out can be added to either.
    std::string text = describeRunEnd(s.end.how);
    if (s.end.how == RunEnd::endsEarly) {
        text += ": no end message after the last complete row";
        // Without a complete row there is no last time to quote.
        if (s.rows > 0) text += " (T = " + shown(s.lastTime) + " s)";
        text += "; the run was interrupted";
    } else if (!s.end.messageComplete) {
        text += " (its message is cut short: the run was interrupted)";
    }
    // 0 stands for no cut row; a positive number is the line quoted in the text.
    if (s.end.cutRowLine > 0)
        text += "; the row cut short at line " + std::to_string(s.end.cutRowLine) + " is left out";
    return text;
}

// Gives either the share of the upstream flood volume that has come out downstream, or the first
// reason that applies for not knowing it. The order of the tests decides which reason is reported,
// so moving one changes the text for reports that meet several.
std::string describeOutflow(const ReportSummary& s) {
    const ReportHeader& h = s.header;
    // endStations sets both indices. They refer to the table's order of stations, so the upstream
    // one need not be station 0.
    std::size_t first = 0, last = 0;
    endStations(h, first, last);
    if (!h.station[first].shown || !h.station[last].shown || h.station[first].value == h.station[last].value)
        return "not known: the stations stand at one node";
    const std::string up = "node " + shown(h.station[first]), down = "node " + shown(h.station[last]);
    // The share is a fraction: 0.9534 reads "95.34 %".
    if (s.outflowShareKnown)
        return fixed(s.outflowShare * 100.0, 2) + " % of the flood volume at " + up + " has come out at " + down;
    const StationExtremes& a = s.stations[first];
    const StationExtremes& b = s.stations[last];
    // Comes before the tests of floodPassed, so that a table without a rise upstream is not
    // described as one that stopped too soon. A single row cannot show a rise, so it goes on to
    // the reasons below.
    if (s.rows > 1 && a.Q.found && !a.rose) return "not known: no flood at " + up + " in the table";
    // Collects one or both end nodes, so that a single sentence names all that the flood has not
    // passed. The advice on TMAX is given only for a run that ended normally, since a longer TMAX
    // would not help one that stopped before.
    std::vector<std::string> notPassed;
    if (!a.floodPassed) notPassed.push_back(up);
    if (!b.floodPassed) notPassed.push_back(down);
    if (!notPassed.empty())
        return "not known: the flood has not passed " + listOf(notPassed) + " by the end of the table" +
               (s.end.how == RunEnd::normal ? " (a longer TMAX lets it pass)" : " (the run stopped before)");
    // Reached when the flood rose or could not be judged upstream and has passed both ends, but
    // the share is still not known.
    return "not known: no flood volume at " + up;
}

}  // namespace

namespace {

// Builds one paragraph from up to two sentences: the first for LT and the positions x, the second
// for Q0. It is empty when nothing was derived, which summaryNotes tests before wrapping it. With
// the formulas quoted, NN = 101 and DX = 50 m give LT = 5000 m, and node 51 lies at x = 2500 m.
std::string derivedNote(const ReportSummary& s) {
    std::vector<std::string> what;
    if (s.derivedLT) what.push_back("LT");
    std::vector<std::string> nodes;
    for (std::size_t k = 0; k < 3; ++k)
        if (s.derivedX[k]) nodes.push_back(shown(s.header.station[k]));
    if (!nodes.empty()) what.push_back("x at node" + std::string(nodes.size() > 1 ? "s " : " ") + listOf(nodes));
    std::string note;
    if (!what.empty())
        note = "The report shows asterisks for " + listOf(what) + " (too wide for the field): computed here from NN, " +
               "DX and the node numbers, as LT = (NN - 1) DX and x = (node - 1) DX.";
    // The separating space is added only if the sentence on LT and x precedes this one.
    if (s.derivedQo)
        note += std::string(note.empty() ? "" : " ") +
                "The report shows asterisks for Q0: taken here from the first row of the table, the initial uniform "
                "flow.";
    return note;
}

}  // namespace

namespace {

// Has to exceed the longest label, since pad adds nothing to a label that fills the width.
// "Computation" has 11 characters, which leaves three spaces before its text.
constexpr std::size_t labelWidth = 14;

// The report's name, its data, its table and its end, and the warning of an
// unstable run.
void summaryData(std::string& out, const ReportSummary& s, const std::string& fileName) {
    const ReportHeader& h = s.header;
    line(out, pad("Report", labelWidth) + fileName);
    line(out, pad("Channel", labelWidth) + "B = " + shown(h.B) + " m   Z = " + shown(h.Z) + " m/m   Jf = " +
                  shown(h.Jf) + " m/m   n = " + shown(h.n) + " m^-1/3 s   hn = " + shown(h.hn) + " m   LT = " +
                  shown(h.LT) + " m" + (s.derivedLT ? " (computed)" : ""));
    line(out, pad("Inflow", labelWidth) + "Q0 = " + shown(h.Qo) + " m3/s" + (s.derivedQo ? " (first row)" : "") +
                  "   QMAX = " + shown(h.QMAX) +
                  " m3/s   t' = " + shown(h.TASC) + " s   t'' = " + shown(h.TDEP) + " s");
    line(out, pad("Computation", labelWidth) + "NN = " + shown(h.NN) + " nodes   DX = " + shown(h.DX) +
                  " m   DT = " + shown(h.DT) + " s   TMAX = " + shown(h.TMAX) + " s   a row every " +
                  shown(h.FREQ) + (h.FREQ.shown && h.FREQ.value == 1 ? " time step" : " time steps"));
    // firstTime and lastTime are quoted only when the table has rows.
    if (s.rows == 0) {
        line(out, pad("Table", labelWidth) + "no rows");
    } else {
        line(out, pad("Table", labelWidth) + std::to_string(s.rows) + (s.rows == 1 ? " row" : " rows") +
                      ", T = " + shown(s.firstTime) + " s to " + shown(s.lastTime) + " s");
    }
    line(out, pad("Run end", labelWidth) + describeEnd(s));
    if (s.unstable) {
        line(out, "");
        for (const std::string& text : wrapText(stabilityWarning(s), 100)) line(out, text);
    }
    // This blank line sets off the station table, which starts straight with its headings. The
    // later sections write their own blank line first, because some of them may be left out.
    line(out, "");

}

// The peak, the largest depth and the largest velocity at each station.
void stationExtremes(std::string& out, const ReportSummary& s, const std::array<StationFlood, 3>& flood) {
    const ReportHeader& h = s.header;
    // The widths of the cells below repeat those of the headings: 7, 6 and 13 for station, node
    // and x, then 17, 16 and 19 for the values, each with 11 for its time. Changing a heading
    // means changing its width too, here and in the other tables.
    line(out, "Station  Node            x   Peak discharge         at   Largest depth         at"
              "   Largest velocity         at");
    for (std::size_t k = 0; k < 3; ++k) {
        const StationExtremes& e = s.stations[k];
        line(out, figure(std::to_string(k + 1), "", 7) + figure(h.station[k], "", 6) + figure(h.x[k], "m", 13) +
                      peakCells(flood[k], 17) + extremeCells(e.H, "m", 16) + extremeCells(e.U, "m/s", 19));
    }

}

// The flood volume and the stability verdict at each station, the outflow.
void floodAndStability(std::string& out, const ReportSummary& s, const std::array<StationFlood, 3>& flood) {
    const ReportHeader& h = s.header;
    line(out, "");
    line(out, "Flood volume (Q - Q0 over the table's time) and stability");
    line(out, "Station  Node     Flood volume   Passed   Oscillation");
    // Gathered over the three stations, so the reason is printed once below the table however many
    // of them were not judged.
    bool notJudged = false;
    for (std::size_t k = 0; k < 3; ++k) {
        const StationExtremes& e = s.stations[k];
        notJudged = notJudged || stabilityOf(s, k) == Stability::notJudged;
        line(out, figure(std::to_string(k + 1), "", 7) + figure(h.station[k], "", 6) +
                      figure(volumeText(flood[k]), "m3", 17) + figure(e.floodPassed ? "yes" : "no", "", 9) +
                      figure(fixed(e.oscillation, 2), "", 14) + verdictText(s, k));
    }
    line(out, pad("Outflow", labelWidth) + describeOutflow(s));
    if (notJudged) line(out, pad("Stability", labelWidth) + "not judged: " + whyNotJudged(s));

}

// The stations of distinct nodes in their order along the channel,
// whatever the order of the table: the peak travels from upstream to
// downstream.
std::vector<std::size_t> stationsAlong(const ReportHeader& h) {
    // Of stations at the same node the first in the table is kept. Nodes 51, 1, 51 give the
    // indices 0 and 1, which sorting by node turns into 1, 0. The result holds indices into the
    // station arrays, not node numbers, and as its node values are distinct the sort needs no rule
    // for ties.
    std::vector<std::size_t> along;
    for (std::size_t k = 0; k < 3; ++k) {
        bool repeated = false;
        for (std::size_t j : along) repeated = repeated || h.station[j].value == h.station[k].value;
        if (!repeated) along.push_back(k);
    }
    std::sort(along.begin(), along.end(),
              [&](std::size_t a, std::size_t b) { return h.station[a].value < h.station[b].value; });

    return along;
}

// The peak's travel from each station to the next downstream.
void peakTravel(std::string& out, const ReportSummary& s, const std::array<StationFlood, 3>& flood,
                const std::vector<std::size_t>& along) {
    const ReportHeader& h = s.header;
    // A peak largest in the last row may still be rising: downstream that
    // makes the travel time a lower bound and the attenuation an upper one;
    // upstream it leaves them unknown. One that never rose has no peak to
    // follow.
    if (along.size() > 1) {
        line(out, "");
        line(out, "Peak travel along the channel");
        line(out, "From node  To node      Distance   Travel time   Attenuation");
        // Writing i + 1 < size instead of i < size - 1 avoids unsigned wrap-around on an empty
        // list. Nodes 1, 51 and 101 give two rows: 1 to 51 and 51 to 101.
        for (std::size_t i = 0; i + 1 < along.size(); ++i) {
            // Travel and attenuation are stored with the downstream station of each pair. The
            // upstream node printed here therefore has to be the one floodFigures measured from,
            // the nearest distinct node before it along the channel.
            const std::size_t up = along[i], down = along[i + 1];
            // The difference needs both positions; if either shows asterisks, the distance does
            // too.
            std::string distance = h.x[up].shown && h.x[down].shown ? fixed(h.x[down].value - h.x[up].value, 3)
                                                                    : std::string(tooWide);
            line(out, figure(h.station[up], "", 9) + figure(h.station[down], "", 9) + figure(distance, "m", 14) +
                          figure(boundedText(flood[down].travel, ">="), "s", 14) +
                          figure(boundedText(flood[down].attenuation, "<="), "%", 14));
        }
    }
}

// The peak's travel from the inflow to each station downstream of node 1.
void peakTravelFromInflow(std::string& out, const ReportSummary& s, const std::array<StationFlood, 3>& flood,
                          const std::vector<std::size_t>& along) {
    const ReportHeader& h = s.header;
    // Node 1 is where the inflow enters, so there is no travel to report for it. A station whose
    // number is not shown stays in the list, as it cannot be recognised as node 1.
    std::vector<std::size_t> downstream;
    for (std::size_t k : along)
        if (!(h.station[k].shown && h.station[k].value == 1)) downstream.push_back(k);
    if (!downstream.empty()) {
        line(out, "");
        line(out, "Peak travel from the inflow (QMAX = " + shown(h.QMAX) + " m3/s at t' = " + shown(h.TASC) +
                      " s)");
        line(out, "  To node             x   Travel time   Attenuation");
        for (std::size_t k : downstream)
            line(out, figure(h.station[k], "", 9) + figure(h.x[k], "m", 14) +
                          figure(boundedText(flood[k].inflowTravel, ">="), "s", 14) +
                          figure(boundedText(flood[k].inflowAttenuation, "<="), "%", 14));
    }
}

// The notes under the tables: peaks not seen to pass, values derived or
// left out.
std::vector<std::string> summaryNotes(const ReportSummary& s, const std::vector<std::size_t>& along) {
    const ReportHeader& h = s.header;
    // Going through `along` instead of all three stations keeps a node that the table repeats from
    // getting the same note twice. The two cases exclude each other through `rose`, so a node gets
    // one note at most.
    std::vector<std::string> notes;
    for (std::size_t k : along) {
        const StationExtremes& e = s.stations[k];
        // With a single row no later discharge exists to compare, so a missing rise says nothing
        // about the flood.
        if (s.rows > 1 && e.Q.found && !e.rose)
            notes.push_back("The discharge at node " + shown(h.station[k]) +
                            " never rises above its first row: no flood has reached it in the table.");
        else if (e.rose && e.Q.row == s.rows - 1)
            notes.push_back("The discharge at node " + shown(h.station[k]) +
                            " is largest in the last row: its peak may not have passed by the end of the table.");
    }
    // Each wrapped line becomes an entry of its own, because formatSummary writes one line per
    // entry and does not wrap.
    if (std::string note = derivedNote(s); !note.empty())
        for (const std::string& text : wrapText(note, 100)) notes.push_back(text);
    if (s.asterisks > 0)
        notes.push_back(std::to_string(s.asterisks) +
                        (s.asterisks == 1 ? " value of the table shows" : " values of the table show") +
                        " asterisks (too wide for the field) and " + (s.asterisks == 1 ? "is" : "are") +
                        " left out.");
    return notes;
}

}  // namespace

// Assembles the sections in a fixed order. The flood figures are computed once and shared by the
// tables; they are indexed by the station's place in the report, while `along` only gives the
// order in which to read them. The blank line before the notes is written only if there are notes.
std::string formatSummary(const ReportSummary& s, const std::string& fileName) {
    std::string out;
    summaryData(out, s, fileName);
    std::array<StationFlood, 3> flood;
    for (std::size_t k = 0; k < 3; ++k) flood[k] = floodFigures(s, k);
    stationExtremes(out, s, flood);
    floodAndStability(out, s, flood);
    const std::vector<std::size_t> along = stationsAlong(s.header);
    peakTravel(out, s, flood, along);
    peakTravelFromInflow(out, s, flood, along);
    const std::vector<std::string> notes = summaryNotes(s, along);
    if (!notes.empty()) {
        line(out, "");
        for (const std::string& note : notes) line(out, note);
    }
    return out;
}

namespace {

// One header value to compare: its name in the text, a pointer to the member that holds it, and
// its unit. The unit may be empty but not null, since differingData reads its first character.
struct DataField {
    const char* name;
    ShownValue ReportHeader::*value;
    const char* unit;
};

// The order counts twice: differingData lists the differences in it, and orderByData sorts by the
// first entry that differs, so B weighs most and FREQ least. An entry added here takes part in
// both.
constexpr DataField comparedData[] = {
    {"B", &ReportHeader::B, "m"},          {"Z", &ReportHeader::Z, ""},
    {"Jf", &ReportHeader::Jf, ""},         {"n", &ReportHeader::n, "m^-1/3 s"},
    {"hn", &ReportHeader::hn, "m"},        {"LT", &ReportHeader::LT, "m"},
    // Another roughness, slope or section gives another base flow for the
    // same hn: Q0 is compared like the data it follows from.
    {"Q0", &ReportHeader::Qo, "m3/s"},     {"QMAX", &ReportHeader::QMAX, "m3/s"},
    {"t'", &ReportHeader::TASC, "s"},
    {"t''", &ReportHeader::TDEP, "s"},     {"NDIV", &ReportHeader::reaches, ""},
    {"DT", &ReportHeader::DT, "s"},        {"TMAX", &ReportHeader::TMAX, "s"},
    {"FREQ", &ReportHeader::FREQ, ""},
};

}  // namespace

// Returns one text per header, in the same order, naming just the values on which the headers do
// not all agree. If DT reads 5, 5 and 10 and all else agrees, the texts are "DT = 5 s", "DT = 5 s"
// and "DT = 10 s". A single header gives an empty text, and an empty list gives an empty result.
std::vector<std::string> differingData(const std::vector<const ReportHeader*>& headers) {
    std::vector<std::string> texts(headers.size());
    for (const DataField& f : comparedData) {
        // Comparing with the first header is enough to find any difference. The texts are
        // compared, not the numbers, so two values shown as asterisks count as equal. With no
        // headers the loop does not run and headers[0] is not touched.
        bool differ = false;
        for (const ReportHeader* h : headers)
            differ = differ || shown((*h).*f.value) != shown((*headers[0]).*f.value);
        if (!differ) continue;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            std::string& text = texts[i];
            if (!text.empty()) text += ", ";
            text += std::string(f.name) + " = " + shown((*headers[i]).*f.value);
            if (*f.unit) text += std::string(" ") + f.unit;
        }
    }
    return texts;
}

// Returns positions in `headers`, which itself is not reordered. If B is 12, 10, 10 and all else
// agrees, the result is 1, 2, 0: the stable sort keeps equal reports in the order given.
std::vector<std::size_t> orderByData(const std::vector<const ReportHeader*>& headers) {
    std::vector<std::size_t> order(headers.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (const DataField& f : comparedData) {
            const ShownValue& va = (*headers[a]).*f.value;
            const ShownValue& vb = (*headers[b]).*f.value;
            // Shown values come before asterisks. Two values in asterisks tie and leave the
            // decision to the next field; their stored numbers are not compared.
            if (va.shown != vb.shown) return va.shown;
            if (va.shown && va.value != vb.value) return va.value < vb.value;
        }
        return false;
    });
    return order;
}

// Prints the reports in the order given, so any sorting has to come before. names[i] belongs to
// summaries[i], and `names` needs at least as many entries. The number i + 1 set beside each file
// name in the first table identifies the report in all the sections that follow.
std::string formatSummaryTable(const std::vector<ReportSummary>& summaries, const std::vector<std::string>& names) {
    // These point into `summaries`, so no header is copied and they hold as long as that vector
    // does not change.
    std::vector<const ReportHeader*> headers;
    for (const ReportSummary& s : summaries) headers.push_back(&s.header);
    const std::vector<std::string> data = differingData(headers);
    std::string out;
    line(out, "Report  File, data that differ, run end");
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        std::string text = figure(std::to_string(i + 1), "", 6) + "  " + names[i];
        if (!data[i].empty()) text += ": " + data[i];
        text += "; " + describeEnd(summaries[i]);
        line(out, text);
    }
    line(out, "");
    line(out, "Report  Station  Node            x   Peak discharge         at     Flood volume   Passed"
              "   Oscillation");
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const ReportSummary& s = summaries[i];
        const ReportHeader& h = s.header;
        for (std::size_t k = 0; k < 3; ++k) {
            const StationExtremes& e = s.stations[k];
            const StationFlood f = floodFigures(s, k);
            line(out, figure(std::to_string(i + 1), "", 6) + figure(std::to_string(k + 1), "", 9) +
                          figure(h.station[k], "", 6) + figure(h.x[k], "m", 13) + peakCells(f, 17) +
                          figure(volumeText(f), "m3", 17) + figure(e.floodPassed ? "yes" : "no", "", 9) +
                          figure(fixed(e.oscillation, 2), "", 14) + verdictText(s, k));
        }
    }
    // The travel of the peak to each station from the one before it along
    // the channel and from the inflow, as in the summary of one report.
    line(out, "");
    // All three stations get a row here, even those at a repeated node, unlike in the summary of
    // one report. The columns from the inflow read "-" for node 1, where the inflow enters.
    line(out, "Report  Station  Node   From node   Travel time   Attenuation   From inflow: travel time   Attenuation");
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const ReportSummary& s = summaries[i];
        const ReportHeader& h = s.header;
        for (std::size_t k = 0; k < 3; ++k) {
            const StationFlood f = floodFigures(s, k);
            const bool inflow = h.station[k].shown && h.station[k].value == 1;
            // `previous` is an index into the stations; a value of 3 or more stands for no station
            // upstream and is printed as "-" without reading the array.
            line(out, figure(std::to_string(i + 1), "", 6) + figure(std::to_string(k + 1), "", 9) +
                          figure(h.station[k], "", 6) +
                          figure(f.previous < 3 ? shown(h.station[f.previous]) : std::string("-"), "", 12) +
                          figure(boundedText(f.travel, ">="), "s", 14) + figure(boundedText(f.attenuation, "<="), "%", 14) +
                          figure(inflow ? std::string("-") : boundedText(f.inflowTravel, ">="), "s", 27) +
                          figure(inflow ? std::string("-") : boundedText(f.inflowAttenuation, "<="), "%", 14));
        }
    }
    std::vector<std::size_t> notJudged;
    for (std::size_t i = 0; i < summaries.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            if (stabilityOf(summaries[i], k) == Stability::notJudged) {
                // The break lists a report once, even if several of its stations were not judged.
                notJudged.push_back(i);
                break;
            }
    if (!notJudged.empty()) {
        line(out, "");
        for (std::size_t i : notJudged)
            for (const std::string& text : wrapText("Report " + std::to_string(i + 1) + ": stability not judged: " +
                                                        whyNotJudged(summaries[i]) + ".",
                                                    100))
                line(out, text);
    }
    line(out, "");
    line(out, "Report  Outflow");
    for (std::size_t i = 0; i < summaries.size(); ++i)
        line(out, figure(std::to_string(i + 1), "", 6) + "  " + describeOutflow(summaries[i]));
    // Remembers whether a warning has been written, so that one blank line goes before the first
    // and none is left behind when all runs are stable.
    bool any = false;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (!summaries[i].unstable) continue;
        if (!any) line(out, "");
        any = true;
        for (const std::string& text :
             wrapText("Report " + std::to_string(i + 1) + " (" + names[i] + "): " + stabilityWarning(summaries[i]), 100))
            line(out, text);
    }
    // Holds the report numbers as text for listOf. One sentence covers all these reports, where
    // the summary of a single report names the nodes as well.
    std::vector<std::string> derived;
    for (std::size_t i = 0; i < summaries.size(); ++i)
        if (summaries[i].derivedLengthOrPosition() || summaries[i].derivedQo)
            derived.push_back(std::to_string(i + 1));
    if (!derived.empty()) {
        line(out, "");
        for (const std::string& text :
             wrapText("Report" + std::string(derived.size() > 1 ? "s " : " ") + listOf(derived) +
                          ": LT, x or Q0 shown as asterisks in the header are computed (LT and x from NN, DX and the "
                          "node numbers, Q0 from the first row).",
                      100))
            line(out, text);
    }
    return out;
}

}  // namespace canal::results
