/*
 * Reads a results report for the figure and decides which of its stations to draw and whether
 * several reports can share one figure. The rows pass once through summariseReport, whose callback
 * feeds the reduced lines of the same PlotReport, so the whole table need not be held here. The
 * station checks then work on the headers kept in the summaries, so sameStations needs every
 * report read first.
 */
#include "results/plot_report.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/printable.hpp"

namespace canal::results {
namespace {

using canal::common::printable;

std::string valueText(const ShownValue& v) { return std::string(v.viewOrAsterisks()); }

// NaN keeps the row in the line as a missing value instead of passing off the number behind
// asterisks as real.
double valueOrMissing(const ShownValue& v) { return v.shown ? v.value : std::numeric_limits<double>::quiet_NaN(); }

}  // namespace

bool readPlotReport(ReportStream& stream, const ReportHeader& header, PlotReport& report, std::string& error) {
    // The bins cover 0 to TMAX (a little more, for the last row's rounding);
    // a later time, or no TMAX, widens them as it comes.
    double width = header.TMAX.shown && header.TMAX.value > 0 ? header.TMAX.value / (ReducedLine::bins - 4)
                   : header.DT.shown && header.DT.value > 0   ? header.DT.value
                                                              : 1.0;
    // Every line must have its origin and bin width before the callback below adds the first
    // point.
    for (auto& quantity : report.lines)
        for (ReducedLine& line : quantity) line.start(0.0, width);
    return summariseReport(stream, header, report.summary, error, [&report](const ReportRow& row) {
        const double t = valueOrMissing(row.T);
        // anyTime tells a last time of 0 s from a table that shows no time at all.
        if (row.T.shown) {
            report.lastTime = row.T.value;
            report.anyTime = true;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            report.lines[0][k].add(t, valueOrMissing(row.Q[k]));
            report.lines[1][k].add(t, valueOrMissing(row.H[k]));
            report.lines[2][k].add(t, valueOrMissing(row.U[k]));
        }
    });
}

std::vector<int> distinctStations(const ReportHeader& header) {
    std::vector<int> stations;
    for (int k = 0; k < 3; ++k) {
        bool repeated = false;
        for (int j : stations) repeated = repeated || header.station[j].value == header.station[k].value;
        // Keeps the position in the table, not the node number: nodes 1, 6, 6 give 0 and 1.
        if (!repeated) stations.push_back(k);
    }
    return stations;
}

// Needs at least one report, as each later one is compared with the first; a single report passes.
bool sameStations(const std::vector<std::unique_ptr<PlotReport>>& reports, std::string& error) {
    const ReportHeader& first = reports[0]->summary.header;
    const std::vector<int> stations = distinctStations(first);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        const ReportHeader& h = reports[i]->summary.header;
        const std::vector<int> other = distinctStations(h);
        bool same = other.size() == stations.size();
        // The same place along the channel: x within 0.1 % of its length
        // (the grids may differ, and x is shown to three decimals).
        double tolerance = first.LT.shown ? std::max(0.001 * first.LT.value, 0.001) : 0.001;
        // Equal counts are settled first, which keeps other[j] in range.
        for (std::size_t j = 0; same && j < stations.size(); ++j) {
            const ShownValue& a = first.x[static_cast<std::size_t>(stations[j])];
            const ShownValue& b = h.x[static_cast<std::size_t>(other[j])];
            // Where either x is asterisks, the node numbers decide instead.
            same = a.shown && b.shown ? std::abs(a.value - b.value) <= tolerance
                                      : first.station[static_cast<std::size_t>(stations[j])].value ==
                                            h.station[static_cast<std::size_t>(other[j])].value;
        }
        if (!same) {
            std::string a, b;
            for (int k : stations) a += (a.empty() ? "" : ", ") + std::string("x = ") + valueText(first.x[k]) + " m";
            for (int k : other) b += (b.empty() ? "" : ", ") + std::string("x = ") + valueText(h.x[k]) + " m";
            error = "its stations (" + a + ") are not those of " + printable(reports[i]->file) + " (" + b +
                    "): an overlay needs the same stations, in the same order";
            return false;
        }
    }
    return true;
}

}  // namespace canal::results
