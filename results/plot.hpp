#pragma once
// The figure of one or several results reports: discharge, depth and
// velocity against time at each distinct station, drawn with PLplot.

#include <memory>
#include <string>
#include <vector>

#include "common/observed_hydrograph.hpp"
#include "results/plot_report.hpp"

namespace canal::results {

enum class PlotFormat { svg, png, pdf };

/// The format named by the extension of `path` (.svg, .png or .pdf, any
/// letter case); false when it names none of them.
bool plotFormatOf(const std::string& path, PlotFormat& format);

/// The figure's name when none is given: the report's name with its extension
/// (if any) replaced by .svg.
std::string defaultPlotName(const std::string& reportPath);

/// The unit of a time axis of `span` seconds: "s" up to 30 min, "min" up to
/// 3 h, "h" beyond; `divisor` is its length in seconds.
const char* timeUnitOf(double span, double& divisor);

/// An observed hydrograph drawn in the discharge panel of one station: its
/// points joined, in the frame's colour, named in the legend by its file.
struct ObservedSeries {
    std::string file;
    common::ObservedHydrograph series;
    int station = 0;  // the station of the table (0, 1, 2) it is drawn at
};

/// The discretisation error of a station's peak discharge (from the GCI of
/// the refinements of canal-sweep verify): a bar at the time of the fine
/// peak, from the peak less the GCI to the peak plus it.
struct PeakBand {
    int station = 0;          // the station of the table (0, 1, 2)
    double peak = 0.0;        // m3/s, the fine member's
    double time = 0.0;        // s, of the fine member's peak
    double gci = 0.0;         // m3/s, the half-width of the bar
    bool belowResolution = false;  // the refinements agree to the report's last digit: gci is that digit
    std::string label;        // beside the bar: "GCI 0.4 %"
};

/// What a figure draws besides the reports' lines.
struct PlotExtras {
    const ObservedSeries* observed = nullptr;
    std::vector<PeakBand> bands;
};

/// Draws the figure into `path`: one report as one line per station in each
/// of three panels (Q, H, U); several as a grid of panels (a column per
/// station), one colour per report. The file is written aside and renamed
/// into place once complete. Returns false with the reason in `error` when
/// it cannot be written.
bool drawHydrographs(const std::vector<std::unique_ptr<PlotReport>>& reports, const std::string& path,
                     PlotFormat format, std::string& error, const PlotExtras& extras = {});

}  // namespace canal::results
