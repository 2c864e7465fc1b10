#include "sweep/summary_table.hpp"


#include "common/text.hpp"
#include "sweep/case_values.hpp"

namespace canal::sweep {
namespace {

using common::fixed;
using results::Extreme;
using results::ShownValue;

// The columns from station to stability.
constexpr std::size_t stationColumns = 12;

std::string shown(const ShownValue& v) { return v.shown ? std::string(v.view()) : std::string(); }

// The station next downstream of station k: the nearest larger node of the
// table, or 3 when there is none.
std::size_t nextDownstream(const results::ReportHeader& h, std::size_t k) {
    std::size_t next = 3;
    for (std::size_t j = 0; j < 3; ++j) {
        if (!(h.station[j].value > h.station[k].value)) continue;
        if (next == 3 || h.station[j].value < h.station[next].value) next = j;
    }
    return next;
}

}  // namespace

std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string summaryHeader(const CaseFile& file) {
    std::string line = "variant";
    for (const SweptKey& key : file.sweep) line += "," + std::string(key.rule->key);
    line += ",exit_status,ending,DT_s,station,node,x_m,peak_Q_m3s,peak_time_s,largest_H_m,"
            "attenuation_pct,travel_time_s,flood_volume_m3,flood_passed,oscillation,stability\n";
    return line;
}

std::string summaryLines(const CaseFile& file, const Variant& variant, const VariantOutcome& o) {
    std::string lead = csvCell(variant.name);
    for (std::size_t k = 0; k < file.sweep.size(); ++k)
        lead += "," + csvCell(sweptText(*file.sweep[k].rule, file.sweep[k].values[variant.pick[k]]));
    lead += "," + (o.finished ? std::to_string(o.exitStatus) : std::string()) + "," + csvCell(o.ending);
    if (!o.haveReport) return lead + std::string(stationColumns + 1, ',') + "\n";  // DT_s and the station columns empty

    const results::ReportSummary& s = o.summary;
    const results::ReportHeader& h = s.header;
    lead += "," + shown(h.DT);
    std::string lines;
    for (std::size_t k = 0; k < 3; ++k) {
        const Extreme& q = s.stations[k].Q;
        const Extreme& depth = s.stations[k].H;
        std::string line = lead + "," + std::to_string(k + 1) + "," + shown(h.station[k]) + "," + shown(h.x[k]);
        line += "," + (q.found ? shown(q.value) : "") + "," + (q.found ? shown(q.time) : "");
        line += "," + (depth.found ? shown(depth.value) : "");
        // Only peaks seen to pass both stations give an attenuation and a
        // travel time.
        std::string attenuation, travel;
        std::size_t down = nextDownstream(h, k);
        if (down < 3) {
            const Extreme& qDown = s.stations[down].Q;
            const bool passed = results::peakPassed(s, q) && results::peakPassed(s, qDown);
            if (passed && q.value.value != 0.0)
                attenuation = fixed((q.value.value - qDown.value.value) / q.value.value * 100.0, 2);
            if (passed && q.time.shown && qDown.time.shown) travel = fixed(qDown.time.value - q.time.value, 2);
        }
        const results::StationExtremes& e = s.stations[k];
        line += "," + attenuation + "," + travel + "," + fixed(e.floodVolume, 1) + "," +
                (e.floodPassed ? "yes" : "no") + "," + fixed(e.oscillation, 2) + "," +
                (e.unstable ? "unstable" : "stable") + "\n";
        lines += line;
    }
    return lines;
}

}  // namespace canal::sweep
