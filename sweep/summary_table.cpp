#include "sweep/summary_table.hpp"

#include "common/line_end.hpp"
#include "common/text.hpp"
#include "sweep/case_values.hpp"

namespace canal::sweep {
namespace {

using common::fixed;
using results::ShownValue;

// The columns from station to stability.
constexpr std::size_t stationColumns = 14;

std::string shown(const ShownValue& v) { return v.shown ? std::string(v.view()) : std::string(); }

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
            "attenuation_pct,travel_time_s,inflow_attenuation_pct,inflow_travel_time_s,flood_volume_m3,flood_passed,"
            "oscillation,stability,step_trials,step_half_difference_pct";
    line += canal::common::lineEnd;
    return line;
}

std::string summaryLines(const CaseFile& file, const Variant& variant, const VariantOutcome& o) {
    std::string lead = csvCell(variant.name);
    for (std::size_t k = 0; k < file.sweep.size(); ++k)
        lead += "," + csvCell(sweptText(*file.sweep[k].rule, file.sweep[k].values[variant.pick[k]]));
    lead += "," + (o.finished ? std::to_string(o.exitStatus) : std::string()) + "," + csvCell(o.ending);
    // How an "auto" step was found: the trial runs, and the largest
    // difference of the peaks at the half step that confirmed it.
    std::string found = ",,";
    if (o.stepChosen) {
        found = "," + std::to_string(o.step.trials) + ",";
        if (o.step.found) found += fixed(o.step.halfDifferencePct, 2);
    }
    if (!o.haveReport)  // DT_s and the station columns empty
        return lead + std::string(stationColumns + 1, ',') + found + std::string(canal::common::lineEnd);

    const results::ReportSummary& s = o.summary;
    const results::ReportHeader& h = s.header;
    lead += "," + shown(h.DT);
    std::string lines;
    for (std::size_t k = 0; k < 3; ++k) {
        // The report library's figures: empty where nothing rose, and where a
        // figure is only a bound (a peak in the last row); the attenuation and
        // travel time from the station before along the channel.
        const results::StationFlood f = results::floodFigures(s, k);
        const results::StationExtremes& e = s.stations[k];
        std::string line = lead + "," + std::to_string(k + 1) + "," + shown(h.station[k]) + "," + shown(h.x[k]);
        line += "," + valueCell(f.peak) + "," + valueCell(f.peakTime) + "," + (e.H.found ? shown(e.H.value) : "");
        line += "," + valueCell(f.attenuation) + "," + valueCell(f.travel) + "," + valueCell(f.inflowAttenuation) +
                "," + valueCell(f.inflowTravel) + "," + valueCell(f.volume) + "," + (e.floodPassed ? "yes" : "no") +
                "," + fixed(e.oscillation, 2) + "," + results::describeStability(results::stabilityOf(s, k)) + found;
        line += canal::common::lineEnd;
        lines += line;
    }
    return lines;
}

}  // namespace canal::sweep
