#pragma once
// The figure of a results report: discharge, depth and velocity against time
// at each distinct station, drawn with PLplot.

#include <array>
#include <string>
#include <vector>

#include "results/report.hpp"

namespace canal::results {

enum class PlotFormat { svg, png, pdf };

/// The format named by the extension of `path` (.svg, .png or .pdf, any
/// letter case); false when it names none of them.
bool plotFormatOf(const std::string& path, PlotFormat& format);

/// The figure's name when none is given: the report's name with its extension
/// (if any) replaced by .svg.
std::string defaultPlotName(const std::string& reportPath);

/// The table of a report as time series; a value shown as asterisks is NaN.
struct Hydrographs {
    std::vector<double> T;                     // s
    std::array<std::vector<double>, 3> Q, H, U;  // per station of the table
};

/// Reads the rest of `stream` into `series`. Returns false with the reason in
/// `error` when a line of the report cannot be read.
bool collectHydrographs(ReportStream& stream, Hydrographs& series, ReportEnd& how, std::string& error);

/// The stations of the table to draw: the first of each distinct node.
std::vector<int> distinctStations(const ReportHeader& header);

/// Draws the figure into `path`. Returns false with the reason in `error`
/// when the file cannot be written or the table has no row.
bool drawHydrographs(const ReportHeader& header, const Hydrographs& series, const std::string& path,
                     PlotFormat format, std::string& error);

}  // namespace canal::results
