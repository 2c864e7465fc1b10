#include "results/summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "results/output.hpp"

namespace canal::results {
namespace {

// How a value the report shows as asterisks reads in the summary.
constexpr std::string_view tooWide = "***";

void keepLargest(Extreme& e, const ShownValue& value, const ShownValue& time, long row) {
    if (!value.shown) return;
    if (e.found && !(value.value > e.value.value)) return;
    e.found = true;
    e.value = value;
    e.time = time;
    e.row = row;
}

std::string shown(const ShownValue& v) { return v.shown ? std::string(v.view()) : std::string(tooWide); }

int decimalsOf(const ShownValue& v) {
    const std::string_view text = v.view();
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// A figure and its unit, right-aligned in `width` characters.
std::string figure(const std::string& number, std::string_view unit, int width) {
    std::string text = number;
    if (!unit.empty()) {
        text += ' ';
        text += unit;
    }
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string figure(const ShownValue& v, std::string_view unit, int width) { return figure(shown(v), unit, width); }

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

void line(std::string& out, const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    out.append(text, 0, end == std::string::npos ? 0 : end + 1);
    out += lineEnd;
}

std::string extremeCells(const Extreme& e, std::string_view unit, int width) {
    if (!e.found) return figure("-", unit, width) + figure("-", "", 11);
    return figure(e.value, unit, width) + figure(e.time, "s", 11);
}

// The peak of a station and its time, "-" where nothing rose. A peak in the
// last row is the largest value shown (a note says that it may still rise).
std::string peakCells(const StationFlood& f, int width) {
    if (!f.peak.known) return figure("-", "m3/s", width) + figure("-", "", 11);
    return figure(f.peak.text, "m3/s", width) + figure(f.peakTime.known ? f.peakTime.text : std::string(tooWide), "s", 11);
}

// A figure of a text summary: "-" where none, a bound marked ">=" (a time)
// or "<=" (an attenuation).
std::string boundedText(const FloodFigure& f, const char* sign) {
    if (!f.known) return "-";
    return (f.bound ? std::string(sign) + " " : std::string()) + f.text;
}

std::string volumeText(const StationFlood& f) { return f.volume.known ? f.volume.text : std::string("-"); }

// The verdict after the oscillation: nothing for a stable station.
std::string verdictText(const ReportSummary& s, std::size_t k) {
    const Stability verdict = stabilityOf(s, k);
    return verdict == Stability::stable ? std::string() : std::string("   ") + describeStability(verdict);
}

std::string describeEnd(const ReportSummary& s) {
    std::string text = describeRunEnd(s.end.how);
    if (s.end.how == RunEnd::endsEarly) {
        text += ": no end message after the last complete row";
        if (s.rows > 0) text += " (T = " + shown(s.lastTime) + " s)";
        text += "; the run was interrupted";
    } else if (!s.end.messageComplete) {
        text += " (its message is cut short: the run was interrupted)";
    }
    if (s.end.cutRowLine > 0)
        text += "; the row cut short at line " + std::to_string(s.end.cutRowLine) + " is left out";
    return text;
}

// "a", "a and b", "a, b and c"
std::string listOf(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// The first and the last station along the channel (smallest and largest node).
void endStations(const ReportHeader& h, std::size_t& first, std::size_t& last) {
    first = last = 0;
    for (std::size_t k = 1; k < 3; ++k) {
        if (!h.station[k].shown) continue;
        if (!h.station[first].shown || h.station[k].value < h.station[first].value) first = k;
        if (!h.station[last].shown || h.station[k].value > h.station[last].value) last = k;
    }
}

std::string describeOutflow(const ReportSummary& s) {
    const ReportHeader& h = s.header;
    std::size_t first = 0, last = 0;
    endStations(h, first, last);
    if (!h.station[first].shown || !h.station[last].shown || h.station[first].value == h.station[last].value)
        return "not known: the stations stand at one node";
    const std::string up = "node " + shown(h.station[first]), down = "node " + shown(h.station[last]);
    if (s.outflowShareKnown)
        return fixed(s.outflowShare * 100.0, 2) + " % of the flood volume at " + up + " has come out at " + down;
    const StationExtremes& a = s.stations[first];
    const StationExtremes& b = s.stations[last];
    if (s.rows > 1 && a.Q.found && !a.rose) return "not known: no flood at " + up + " in the table";
    std::vector<std::string> notPassed;
    if (!a.floodPassed) notPassed.push_back(up);
    if (!b.floodPassed) notPassed.push_back(down);
    if (!notPassed.empty())
        return "not known: the flood has not passed " + listOf(notPassed) + " by the end of the table" +
               (s.end.how == RunEnd::normal ? " (a longer TMAX lets it pass)" : " (the run stopped before)");
    return "not known: no flood volume at " + up;
}

std::string stationName(const ReportHeader& h, std::size_t k) {
    return "station " + std::to_string(k + 1) + " (node " + shown(h.station[k]) + ")";
}

// A number without trailing zeros ("0.5", "1", "0.125"), at most 6 significant digits.
std::string plain(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

void DischargeTrack::add(double T, bool timeShown, double Q, double Qo, bool QoShown) {
    if (!any) {
        any = true;
        low = high = turn = extreme = Q;
    }
    low = std::min(low, Q);
    high = std::max(high, Q);
    if (direction == 0) {
        if (Q - turn > tolerance) direction = 1;
        else if (turn - Q > tolerance) direction = -1;
        if (direction != 0) extreme = Q;
    } else if ((Q - extreme) * direction >= 0) {
        extreme = Q;
    } else if ((extreme - Q) * direction > tolerance) {
        variation += std::abs(extreme - turn);
        turn = extreme;
        extreme = Q;
        direction = -direction;
    }
    if (!timeShown) return;
    if (haveLast && QoShown) volume += (T - lastT) * ((lastQ - Qo) + (Q - Qo)) / 2;
    haveLast = true;
    lastT = T;
    lastQ = Q;
}

// Over twice the range, or twice ten tolerances when the range is smaller:
// a station the flood barely reaches has a range of a few hundredths, and a
// few swings of the rounding would look large on it.
double DischargeTrack::oscillation() const {
    double total = variation + (direction != 0 ? std::abs(extreme - turn) : 0.0);
    double range = std::max(high - low, 10 * tolerance);
    return total / (2 * range);
}

SummaryBuilder::SummaryBuilder(const ReportHeader& header) {
    summary_.header = header;
    deriveHeaderValues(summary_.header, summary_.derivedLT, summary_.derivedX);
    setTolerance();
}

// The dead band: 1 % of the flood's rise at the inflow (QMAX - Q0), and never
// less than two units of the report's last decimal.
void SummaryBuilder::setTolerance() {
    const ReportHeader& h = summary_.header;
    double rise = h.QMAX.shown && h.Qo.shown ? std::abs(h.QMAX.value - h.Qo.value) : 0.0;
    for (DischargeTrack& t : tracks_) t.tolerance = std::max(0.01 * rise, 0.002);
}

void SummaryBuilder::addRow(const ReportRow& row) {
    ReportSummary& s = summary_;
    const ReportHeader& h = s.header;
    // A Q0 too wide for the header (10 000 m3/s and more) is what the first
    // row, at T = 0, shows at every station: the initial uniform flow.
    if (s.rows == 0 && !h.Qo.shown && row.T.shown && row.T.value == 0.0) {
        for (const ShownValue& Q : row.Q) {
            if (!Q.shown) continue;
            s.header.Qo = Q;
            s.derivedQo = true;
            setTolerance();
            break;
        }
    }
    if (s.rows == 0) s.firstTime = row.T;
    s.lastTime = row.T;
    s.asterisks += !row.T.shown;
    for (std::size_t k = 0; k < 3; ++k) {
        StationExtremes& e = s.stations[k];
        if (!e.firstQ.shown && row.Q[k].shown) e.firstQ = row.Q[k];
        keepLargest(e.Q, row.Q[k], row.T, s.rows);
        keepLargest(e.H, row.H[k], row.T, s.rows);
        keepLargest(e.U, row.U[k], row.T, s.rows);
        s.asterisks += !row.Q[k].shown + !row.H[k].shown + !row.U[k].shown;
        if (row.Q[k].shown) tracks_[k].add(row.T.value, row.T.shown, row.Q[k].value, h.Qo.value, h.Qo.shown);
    }
    ++s.rows;
}

const ReportSummary& SummaryBuilder::finish(const ReportEnd& end) {
    ReportSummary& s = summary_;
    const ReportHeader& h = s.header;
    s.end = end;
    s.unstable = false;
    for (std::size_t k = 0; k < 3; ++k) {
        StationExtremes& e = s.stations[k];
        const DischargeTrack& t = tracks_[k];
        e.floodVolume = t.volume;
        e.oscillation = t.oscillation();
        e.unstable = e.oscillation > unstableOscillation;
        s.unstable = s.unstable || e.unstable;
        // Passed: the peak is behind (not in the last row) and the discharge
        // is back near Q0, within passedShare of the peak's rise over it.
        // Rose: by more than one unit of the last decimal the first row
        // shows (the difference of two rounded values may be one unit).
        const double unit = std::pow(10.0, -decimalsOf(e.firstQ));
        e.rose = e.Q.found && e.firstQ.shown && e.Q.value.value - e.firstQ.value > 1.5 * unit;
        e.floodPassed = false;
        if (e.rose && h.Qo.shown && t.haveLast && e.Q.row != s.rows - 1) {
            double rise = e.Q.value.value - h.Qo.value;
            e.floodPassed = rise > 0 && std::abs(t.lastQ - h.Qo.value) <= passedShare * rise;
        }
    }

    std::size_t first = 0, last = 0;
    endStations(h, first, last);
    const StationExtremes& up = s.stations[first];
    const StationExtremes& down = s.stations[last];
    s.outflowShareKnown = h.station[first].shown && h.station[last].shown &&
                          h.station[first].value < h.station[last].value && up.floodPassed &&
                          down.floodPassed && up.floodVolume > 0;
    s.outflowShare = s.outflowShareKnown ? down.floodVolume / up.floodVolume : 0.0;
    return s;
}

bool summariseReport(ReportStream& stream, const ReportHeader& header, ReportSummary& summary,
                     std::string& error) {
    SummaryBuilder builder(header);
    ReportRow row;
    ReportEnd end;
    for (;;) {
        ReadResult result = readRow(stream, row, end, error);
        if (result == ReadResult::failed) return false;
        if (result == ReadResult::end) break;
        builder.addRow(row);
    }
    summary = builder.finish(end);
    return true;
}

namespace {

FloodFigure fromShown(const ShownValue& v, bool bound) {
    FloodFigure f;
    if (!v.shown) return f;
    f.known = true;
    f.bound = bound;
    f.value = v.value;
    f.text = std::string(v.view());
    return f;
}

// A computed figure: its value is what its text shows.
FloodFigure computed(double value, int decimals, bool bound) {
    FloodFigure f;
    f.known = true;
    f.bound = bound;
    f.text = fixed(value, decimals);
    f.value = std::strtod(f.text.c_str(), nullptr);
    return f;
}

// The time from `from` to `to`, with the decimals of the finer of the two.
FloodFigure travelTime(const ShownValue& from, const ShownValue& to, bool bound) {
    if (!from.shown || !to.shown) return {};
    return computed(to.value - from.value, std::max(decimalsOf(from), decimalsOf(to)), bound);
}

// The share of the peak `from` lost by the peak `to`, in percent.
FloodFigure attenuation(const ShownValue& from, const ShownValue& to, bool bound) {
    if (!from.shown || !to.shown || from.value == 0.0) return {};
    return computed((from.value - to.value) / from.value * 100.0, 2, bound);
}

// The station of the table next upstream of station k: the nearest smaller
// node, or 3 when there is none.
std::size_t previousStation(const ReportHeader& h, std::size_t k) {
    std::size_t previous = 3;
    for (std::size_t j = 0; j < 3; ++j) {
        if (!(h.station[j].value < h.station[k].value)) continue;
        if (previous == 3 || h.station[j].value > h.station[previous].value) previous = j;
    }
    return previous;
}

}  // namespace

StationFlood floodFigures(const ReportSummary& s, std::size_t k) {
    const ReportHeader& h = s.header;
    const StationExtremes& e = s.stations[k];
    StationFlood f;
    f.previous = previousStation(h, k);
    if (!e.rose) return f;
    const bool last = e.Q.row == s.rows - 1;
    f.peak = fromShown(e.Q.value, last);
    f.peakTime = fromShown(e.Q.time, last);
    if (h.Qo.shown) f.volume = computed(e.floodVolume, 1, false);
    if (f.previous < 3 && peakPassed(s, s.stations[f.previous])) {
        const Extreme& up = s.stations[f.previous].Q;
        f.travel = travelTime(up.time, e.Q.time, last);
        f.attenuation = attenuation(up.value, e.Q.value, last);
    }
    if (h.station[k].shown && h.station[k].value != 1) {
        f.inflowTravel = travelTime(h.TASC, e.Q.time, last);
        f.inflowAttenuation = attenuation(h.QMAX, e.Q.value, last);
    }
    return f;
}

std::string whyNotJudged(const ReportSummary& s) {
    if (s.rows < stabilityCheckRows)
        return "the table has " + std::to_string(s.rows) + (s.rows == 1 ? " row" : " rows") + ", fewer than the " +
               std::to_string(stabilityCheckRows) + " the check needs";
    if (s.end.how == RunEnd::normal) return {};
    for (const StationExtremes& e : s.stations)
        if (e.floodPassed) return {};
    return "the run stopped before the flood passed any station";
}

Stability stabilityOf(const ReportSummary& s, std::size_t k) {
    if (s.stations[k].unstable) return Stability::unstable;
    return whyNotJudged(s).empty() ? Stability::stable : Stability::notJudged;
}

const char* describeStability(Stability verdict) {
    switch (verdict) {
        case Stability::stable: return "stable";
        case Stability::unstable: return "unstable";
        case Stability::notJudged: return "not judged";
    }
    return "stable";
}

std::string suggestedTimeStep(const ReportSummary& summary) {
    const ShownValue& DT = summary.header.DT;
    return DT.shown && DT.value > 0 ? plain(DT.value / 2) : std::string();
}

std::string stabilityWarning(const ReportSummary& s) {
    if (!s.unstable) return {};
    const ReportHeader& h = s.header;
    std::vector<std::string> where, measures;
    for (std::size_t k = 0; k < 3; ++k) {
        if (!s.stations[k].unstable) continue;
        where.push_back(stationName(h, k));
        measures.push_back(fixed(s.stations[k].oscillation, 1));
    }
    std::string text = "WARNING: the results are numerically unstable: the discharge oscillates at " + listOf(where) +
                       " (oscillation " + listOf(measures) + "; a single rise and fall gives at most 1, above " +
                       fixed(unstableOscillation, 1) +
                       " is unstable). Do not use them: run again with a smaller time step";
    std::string dt = suggestedTimeStep(s);
    if (!dt.empty()) text += ", DT = " + dt + " s or less (half this run's " + shown(h.DT) + " s)";
    return text + ".";
}

std::vector<std::string> wrapText(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!current.empty() && current.size() + 1 + word.size() > width) {
            lines.push_back(current);
            current.clear();
        }
        current += (current.empty() ? "" : " ") + word;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

namespace {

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
    if (s.derivedQo)
        note += std::string(note.empty() ? "" : " ") +
                "The report shows asterisks for Q0: taken here from the first row of the table, the initial uniform "
                "flow.";
    return note;
}

}  // namespace

std::string formatSummary(const ReportSummary& s, const std::string& fileName) {
    const ReportHeader& h = s.header;
    std::string out;
    const std::size_t labelWidth = 14;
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
    line(out, "");

    line(out, "Station  Node            x   Peak discharge         at   Largest depth         at"
              "   Largest velocity         at");
    std::array<StationFlood, 3> flood;
    for (std::size_t k = 0; k < 3; ++k) flood[k] = floodFigures(s, k);
    for (std::size_t k = 0; k < 3; ++k) {
        const StationExtremes& e = s.stations[k];
        line(out, figure(std::to_string(k + 1), "", 7) + figure(h.station[k], "", 6) + figure(h.x[k], "m", 13) +
                      peakCells(flood[k], 17) + extremeCells(e.H, "m", 16) + extremeCells(e.U, "m/s", 19));
    }

    line(out, "");
    line(out, "Flood volume (Q - Q0 over the table's time) and stability");
    line(out, "Station  Node     Flood volume   Passed   Oscillation");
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

    // The peak travels from upstream to downstream: take the distinct nodes
    // in their order along the channel, whatever the order of the table.
    std::vector<std::size_t> along;
    for (std::size_t k = 0; k < 3; ++k) {
        bool repeated = false;
        for (std::size_t j : along) repeated = repeated || h.station[j].value == h.station[k].value;
        if (!repeated) along.push_back(k);
    }
    std::sort(along.begin(), along.end(),
              [&](std::size_t a, std::size_t b) { return h.station[a].value < h.station[b].value; });

    // A peak largest in the last row may still be rising: downstream that
    // makes the travel time a lower bound and the attenuation an upper one;
    // upstream it leaves them unknown. One that never rose has no peak to
    // follow.
    std::vector<std::string> notes;
    if (along.size() > 1) {
        line(out, "");
        line(out, "Peak travel along the channel");
        line(out, "From node  To node      Distance   Travel time   Attenuation");
        for (std::size_t i = 0; i + 1 < along.size(); ++i) {
            const std::size_t up = along[i], down = along[i + 1];
            std::string distance = h.x[up].shown && h.x[down].shown ? fixed(h.x[down].value - h.x[up].value, 3)
                                                                    : std::string(tooWide);
            line(out, figure(h.station[up], "", 9) + figure(h.station[down], "", 9) + figure(distance, "m", 14) +
                          figure(boundedText(flood[down].travel, ">="), "s", 14) +
                          figure(boundedText(flood[down].attenuation, "<="), "%", 14));
        }
    }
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
    for (std::size_t k : along) {
        const StationExtremes& e = s.stations[k];
        if (s.rows > 1 && e.Q.found && !e.rose)
            notes.push_back("The discharge at node " + shown(h.station[k]) +
                            " never rises above its first row: no flood has reached it in the table.");
        else if (e.rose && e.Q.row == s.rows - 1)
            notes.push_back("The discharge at node " + shown(h.station[k]) +
                            " is largest in the last row: its peak may not have passed by the end of the table.");
    }
    if (std::string note = derivedNote(s); !note.empty())
        for (const std::string& text : wrapText(note, 100)) notes.push_back(text);
    if (s.asterisks > 0)
        notes.push_back(std::to_string(s.asterisks) +
                        (s.asterisks == 1 ? " value of the table shows" : " values of the table show") +
                        " asterisks (too wide for the field) and " + (s.asterisks == 1 ? "is" : "are") +
                        " left out.");
    if (!notes.empty()) {
        line(out, "");
        for (const std::string& note : notes) line(out, note);
    }
    return out;
}

namespace {

struct DataField {
    const char* name;
    ShownValue ReportHeader::*value;
    const char* unit;
};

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

std::vector<std::string> differingData(const std::vector<const ReportHeader*>& headers) {
    std::vector<std::string> texts(headers.size());
    for (const DataField& f : comparedData) {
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

std::vector<std::size_t> orderByData(const std::vector<const ReportHeader*>& headers) {
    std::vector<std::size_t> order(headers.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (const DataField& f : comparedData) {
            const ShownValue& va = (*headers[a]).*f.value;
            const ShownValue& vb = (*headers[b]).*f.value;
            if (va.shown != vb.shown) return va.shown;
            if (va.shown && va.value != vb.value) return va.value < vb.value;
        }
        return false;
    });
    return order;
}

std::string formatSummaryTable(const std::vector<ReportSummary>& summaries, const std::vector<std::string>& names) {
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
    line(out, "Report  Station  Node   From node   Travel time   Attenuation   From inflow: travel time   Attenuation");
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const ReportSummary& s = summaries[i];
        const ReportHeader& h = s.header;
        for (std::size_t k = 0; k < 3; ++k) {
            const StationFlood f = floodFigures(s, k);
            const bool inflow = h.station[k].shown && h.station[k].value == 1;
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
    bool any = false;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (!summaries[i].unstable) continue;
        if (!any) line(out, "");
        any = true;
        for (const std::string& text :
             wrapText("Report " + std::to_string(i + 1) + " (" + names[i] + "): " + stabilityWarning(summaries[i]), 100))
            line(out, text);
    }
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
