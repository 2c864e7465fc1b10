#pragma once
// A results report read for the figure: its summary and its lines reduced,
// and the stations the figure draws.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "results/reduced_line.hpp"
#include "results/report.hpp"
#include "results/summary.hpp"

namespace canal::results {

/// A report read for the figure: its summary (header with derived values,
/// end, stability) and its lines, [quantity Q, H, U][station of the table].
/// The most reports one figure overlays: a colour each, and room above the
/// panels for their legend and warnings.
inline constexpr std::size_t mostOverlaidReports = 10;

struct PlotReport {
    std::string file;
    ReportSummary summary;
    std::array<std::array<ReducedLine, 3>, 3> lines;
    double lastTime = 0.0;  // s, of the last row that shows its time
    bool anyTime = false;
};

/// Reads the rest of `stream` into `report`. Returns false with the reason
/// in `error` when a line of the report cannot be read.
bool readPlotReport(ReportStream& stream, const ReportHeader& header, PlotReport& report, std::string& error);

/// The stations of the table to draw: the first of each distinct node.
std::vector<int> distinctStations(const ReportHeader& header);

/// Whether the reports can be overlaid: all have the same distinct stations
/// (the same positions x along the channel). False with the reason in
/// `error` otherwise.
bool sameStations(const std::vector<std::unique_ptr<PlotReport>>& reports, std::string& error);

}  // namespace canal::results
