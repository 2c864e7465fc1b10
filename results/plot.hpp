#pragma once
// The figure of one or several results reports: discharge, depth and
// velocity against time at each distinct station, drawn with PLplot.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "results/report.hpp"
#include "results/summary.hpp"

namespace canal::results {

enum class PlotFormat { svg, png, pdf };

/// The format named by the extension of `path` (.svg, .png or .pdf, any
/// letter case); false when it names none of them.
bool plotFormatOf(const std::string& path, PlotFormat& format);

/// The figure's name when none is given: the report's name with its extension
/// (if any) replaced by .svg.
std::string defaultPlotName(const std::string& reportPath);

/// One line of the figure, reduced as it is read so that its memory stays
/// the same whatever the report's length: the time axis is cut into at most
/// `bins` bins of one width, and each bin keeps its smallest and its largest
/// value (with their times), which keeps every peak where it is at any
/// resolution the figure has (a bin is narrower than a pixel). The first
/// width comes from the header (TMAX / bins); a time past the last bin
/// doubles the width, merging the bins in pairs.
class ReducedLine {
public:
    static constexpr std::size_t bins = 1024;

    /// Starts empty with bins of `width` seconds from time `origin`.
    void start(double origin, double width);
    /// Adds a row's value at time t; a NaN value (asterisks) breaks the line.
    void add(double t, double value);
    /// The points to draw, in time order; a NaN value breaks the line.
    void points(std::vector<double>& t, std::vector<double>& y) const;
    /// The smallest and largest value shown (unchanged when none).
    void range(double& low, double& high) const;

private:
    struct Bin {
        int rows = 0, shown = 0;
        double tLow = 0, low = 0, tHigh = 0, high = 0;
        double tFirst = 0;
    };
    static void merge(Bin& into, const Bin& other);
    std::vector<Bin> bins_;
    double origin_ = 0.0, width_ = 1.0;
};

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

/// The unit of a time axis of `span` seconds: "s" up to 30 min, "min" up to
/// 3 h, "h" beyond; `divisor` is its length in seconds.
const char* timeUnitOf(double span, double& divisor);

/// Draws the figure into `path`: one report as one line per station in each
/// of three panels (Q, H, U); several as a grid of panels (a column per
/// station), one colour per report. The file is written aside and renamed
/// into place once complete. Returns false with the reason in `error` when
/// it cannot be written.
bool drawHydrographs(const std::vector<std::unique_ptr<PlotReport>>& reports, const std::string& path,
                     PlotFormat format, std::string& error);

}  // namespace canal::results
