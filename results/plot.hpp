#pragma once
// The figure of one or several results reports: discharge, depth and
// velocity against time at each distinct station, drawn with PLplot.

#include <memory>
#include <string>
#include <vector>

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

/// Draws the figure into `path`: one report as one line per station in each
/// of three panels (Q, H, U); several as a grid of panels (a column per
/// station), one colour per report. The file is written aside and renamed
/// into place once complete. Returns false with the reason in `error` when
/// it cannot be written.
bool drawHydrographs(const std::vector<std::unique_ptr<PlotReport>>& reports, const std::string& path,
                     PlotFormat format, std::string& error);

}  // namespace canal::results
