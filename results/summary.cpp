#include "results/summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/text.hpp"

namespace canal::results {
namespace {

using common::fixed;
using common::listOf;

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

void endStations(const ReportHeader& h, std::size_t& first, std::size_t& last) {
    first = last = 0;
    for (std::size_t k = 1; k < 3; ++k) {
        if (!h.station[k].shown) continue;
        if (!h.station[first].shown || h.station[k].value < h.station[first].value) first = k;
        if (!h.station[last].shown || h.station[k].value > h.station[last].value) last = k;
    }
}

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
                     std::string& error, const std::function<void(const ReportRow&)>& eachRow) {
    SummaryBuilder builder(header);
    ReportRow row;
    ReportEnd end;
    for (;;) {
        ReadResult result = readRow(stream, row, end, error);
        if (result == ReadResult::failed) return false;
        if (result == ReadResult::end) break;
        builder.addRow(row);
        if (eachRow) eachRow(row);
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

}  // namespace canal::results
