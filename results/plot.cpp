#include "results/plot.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <plstream.h>
#include <unistd.h>

#include "results/output.hpp"

namespace canal::results {
namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// Past this many rows a line keeps, for each group of rows, its smallest and
// its largest value: the peaks stay where they are, the file stays small.
constexpr std::size_t mostPoints = 4000;

// The colour map: 0 background, 1 frame and text, 2 grid, 3.. the stations.
constexpr PLINT red[] = {255, 0, 210, 31, 214, 44};
constexpr PLINT green[] = {255, 0, 210, 119, 39, 160};
constexpr PLINT blue[] = {255, 0, 210, 180, 40, 44};
constexpr PLINT frameColour = 1, gridColour = 2, firstStationColour = 3;

// Page size in points (svg, pdf) or pixels (png).
constexpr PLINT pageWidth = 900, pageHeight = 1100;

struct Panel {
    const char* label;
    const std::array<std::vector<double>, 3> Hydrographs::*values;
};

constexpr Panel panels[] = {
    {"Discharge Q (m#u3#d/s)", &Hydrographs::Q},
    {"Depth H (m)", &Hydrographs::H},
    {"Velocity U (m/s)", &Hydrographs::U},
};

std::string valueText(const ShownValue& v) { return v.shown ? std::string(v.view()) : std::string("***"); }

double valueOrMissing(const ShownValue& v) { return v.shown ? v.value : missing; }

// One line to draw, reduced to at most about mostPoints points.
void reduceSeries(const std::vector<double>& t, const std::vector<double>& y, std::vector<double>& outT,
                  std::vector<double>& outY) {
    outT.clear();
    outY.clear();
    if (t.size() <= mostPoints) {
        outT = t;
        outY = y;
        return;
    }
    std::size_t group = (t.size() + mostPoints / 2 - 1) / (mostPoints / 2);
    for (std::size_t start = 0; start < t.size(); start += group) {
        std::size_t stop = std::min(t.size(), start + group);
        std::size_t low = stop, high = stop;
        for (std::size_t i = start; i < stop; ++i) {
            if (std::isnan(y[i]) || std::isnan(t[i])) continue;
            if (low == stop || y[i] < y[low]) low = i;
            if (high == stop || y[i] > y[high]) high = i;
        }
        if (low == stop) {
            outT.push_back(t[start]);
            outY.push_back(missing);
            continue;
        }
        for (std::size_t i : {std::min(low, high), std::max(low, high)}) {
            outT.push_back(t[i]);
            outY.push_back(y[i]);
        }
    }
}

// Draws the runs of a line between the values shown as asterisks.
void drawLine(plstream& pls, const std::vector<double>& t, const std::vector<double>& y) {
    std::size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && (std::isnan(y[i]) || std::isnan(t[i]))) ++i;
        std::size_t start = i;
        while (i < t.size() && !std::isnan(y[i]) && !std::isnan(t[i])) ++i;
        if (i - start == 1) {
            pls.poin(1, &t[start], &y[start], 1);
        } else if (i > start) {
            pls.line(static_cast<PLINT>(i - start), &t[start], &y[start]);
        }
    }
}

void rangeOf(const std::vector<double>& v, double& low, double& high) {
    for (double x : v) {
        if (std::isnan(x)) continue;
        low = std::min(low, x);
        high = std::max(high, x);
    }
}

// A little room above and below the lines; a flat line gets a band around it.
void widen(double& low, double& high) {
    if (!(low <= high)) {
        low = 0.0;
        high = 1.0;
        return;
    }
    double margin = (high - low) * 0.06;
    if (margin == 0.0) margin = std::max(std::abs(high) * 0.05, 0.5);
    low -= margin;
    high += margin;
}

const char* deviceOf(PlotFormat format) {
    switch (format) {
        case PlotFormat::svg: return "svg";
        case PlotFormat::png: return "pngcairo";
        case PlotFormat::pdf: return "pdfcairo";
    }
    return "svg";
}

// PLplot ends the process on a failure it cannot go on from: say so in our
// own words first.
std::string* plottedPath = nullptr;

int onPlplotFailure(const char* message) {
    reportError((plottedPath ? *plottedPath : std::string("figure")) + ": cannot draw the figure (PLplot: " +
                message + ")");
    std::_Exit(1);
}

}  // namespace

bool plotFormatOf(const std::string& path, PlotFormat& format) {
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "svg") format = PlotFormat::svg;
    else if (extension == "png") format = PlotFormat::png;
    else if (extension == "pdf") format = PlotFormat::pdf;
    else return false;
    return true;
}

std::string defaultPlotName(const std::string& reportPath) {
    std::size_t dot = reportPath.find_last_of('.');
    std::size_t slash = reportPath.find_last_of('/');
    std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // A name that begins with its only dot (".hidden") has no extension.
    bool hasExtension = dot != std::string::npos && dot > name;
    return (hasExtension ? reportPath.substr(0, dot) : reportPath) + ".svg";
}

bool collectHydrographs(ReportStream& stream, Hydrographs& series, ReportEnd& how, std::string& error) {
    ReportRow row;
    for (;;) {
        ReadResult result = readRow(stream, row, how, error);
        if (result == ReadResult::failed) return false;
        if (result == ReadResult::end) return true;
        series.T.push_back(valueOrMissing(row.T));
        for (std::size_t k = 0; k < 3; ++k) {
            series.Q[k].push_back(valueOrMissing(row.Q[k]));
            series.H[k].push_back(valueOrMissing(row.H[k]));
            series.U[k].push_back(valueOrMissing(row.U[k]));
        }
    }
}

std::vector<int> distinctStations(const ReportHeader& header) {
    std::vector<int> stations;
    for (int k = 0; k < 3; ++k) {
        bool repeated = false;
        for (int j : stations) repeated = repeated || header.station[j].value == header.station[k].value;
        if (!repeated) stations.push_back(k);
    }
    return stations;
}

bool drawHydrographs(const ReportHeader& header, const Hydrographs& series, const std::string& path,
                     PlotFormat format, std::string& error) {
    if (series.T.empty()) {
        error = "the table has no row to draw";
        return false;
    }
    // Try the file first, so that a name that cannot be written is told as
    // plainly as for the other commands.
    int probe = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (probe < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(probe);

    std::string failurePath = path;
    plottedPath = &failurePath;
    plsexit(onPlplotFailure);

    const std::vector<int> stations = distinctStations(header);
    double tLow = std::numeric_limits<double>::infinity(), tHigh = -tLow;
    rangeOf(series.T, tLow, tHigh);
    if (!(tLow < tHigh)) widen(tLow, tHigh);

    {
    plstream pls;
    pls.sdev(deviceOf(format));
    pls.sfnam(path.c_str());
    pls.spage(0, 0, pageWidth, pageHeight, 0, 0);
    pls.scmap0(red, green, blue, static_cast<PLINT>(std::size(red)));
    pls.init();
    pls.adv(0);
    pls.schr(0, 0.75);

    // Title and channel data above the panels.
    pls.vpor(0.02, 0.98, 0.90, 0.99);
    pls.col0(frameColour);
    pls.schr(0, 0.95);
    pls.mtex("t", -1.2, 0.5, 0.5, "Hydrographs at the stations");
    pls.schr(0, 0.62);
    std::string channel = "Channel:  B = " + valueText(header.B) + " m,  Z = " + valueText(header.Z) +
                          ",  J#df#u = " + valueText(header.Jf) + ",  n = " + valueText(header.n) +
                          " m#u-1/3#d s,  h#dn#u = " + valueText(header.hn) + " m,  LT = " + valueText(header.LT) +
                          " m";
    pls.mtex("t", -3.9, 0.5, 0.5, channel.c_str());
    pls.schr(0, 0.75);

    const double top = 0.86, bottom = 0.065, gap = 0.03;
    const double height = (top - bottom - 2 * gap) / 3;
    std::vector<double> t, y;
    for (std::size_t p = 0; p < std::size(panels); ++p) {
        const auto& values = series.*panels[p].values;
        double yLow = std::numeric_limits<double>::infinity(), yHigh = -yLow;
        for (int k : stations) rangeOf(values[static_cast<std::size_t>(k)], yLow, yHigh);
        widen(yLow, yHigh);

        double panelTop = top - static_cast<double>(p) * (height + gap);
        pls.vpor(0.11, 0.96, panelTop - height, panelTop);
        pls.wind(tLow, tHigh, yLow, yHigh);
        pls.col0(gridColour);
        pls.box("g", 0, 0, "g", 0, 0);
        pls.col0(frameColour);
        bool last = p + 1 == std::size(panels);
        pls.box(last ? "bcnst" : "bcst", 0, 0, "bcnstv", 0, 0);
        pls.mtex("l", 4.2, 0.5, 0.5, panels[p].label);
        if (last) pls.mtex("b", 3.2, 0.5, 0.5, "Time T (s)");

        pls.width(1.6);
        for (std::size_t i = 0; i < stations.size(); ++i) {
            auto k = static_cast<std::size_t>(stations[i]);
            reduceSeries(series.T, values[k], t, y);
            pls.col0(firstStationColour + static_cast<PLINT>(i));
            drawLine(pls, t, y);
        }
        pls.width(1.0);

        if (p == 0) {
            std::vector<std::string> texts;
            std::vector<const char*> textPointers;
            std::vector<PLINT> options, textColours, lineColours, lineStyles;
            std::vector<PLFLT> lineWidths;
            for (std::size_t i = 0; i < stations.size(); ++i) {
                auto k = static_cast<std::size_t>(stations[i]);
                texts.push_back("node " + valueText(header.station[k]) + ", x = " + valueText(header.x[k]) + " m");
                options.push_back(PL_LEGEND_LINE);
                textColours.push_back(frameColour);
                lineColours.push_back(firstStationColour + static_cast<PLINT>(i));
                lineStyles.push_back(1);
                lineWidths.push_back(1.6);
            }
            for (const std::string& text : texts) textPointers.push_back(text.c_str());
            PLFLT width = 0, legendHeight = 0;
            pls.legend(&width, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
                       PL_POSITION_TOP | PL_POSITION_OUTSIDE, 0.0, 0.01, 0.04, 0, frameColour, 1, 1,
                       static_cast<PLINT>(stations.size()), static_cast<PLINT>(stations.size()),
                       options.data(), 0.6, 0.6, 2.0, 0.0, textColours.data(), textPointers.data(), nullptr,
                       nullptr, nullptr, nullptr, lineColours.data(), lineStyles.data(), lineWidths.data(),
                       nullptr, nullptr, nullptr, nullptr);
        }
    }
    }  // the stream ends here, and its file is written
    plottedPath = nullptr;
    return true;
}

}  // namespace canal::results
