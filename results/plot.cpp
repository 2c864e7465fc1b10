#include "results/plot.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <plstream.h>

#include "common/printable.hpp"
#include "common/text.hpp"
#include "results/output.hpp"
#include "results/plot_heading.hpp"
#include "results/plot_legend.hpp"
#include "results/summary_text.hpp"

namespace canal::results {
namespace {

// The colour map: 0 background, 1 frame and text, 2 grid, 3 the end of a
// run cut short, 4 warnings, 5.. the lines (of the stations of one report,
// or of the reports of an overlay).
constexpr PLINT red[] = {255, 0, 210, 150, 200, 31, 214, 44, 255, 148, 140, 227, 127, 188, 23};
constexpr PLINT green[] = {255, 0, 210, 60, 0, 119, 39, 160, 127, 103, 86, 119, 127, 189, 190};
constexpr PLINT blue[] = {255, 0, 210, 0, 0, 180, 40, 44, 14, 189, 75, 194, 127, 34, 207};
constexpr PLINT frameColour = 1, gridColour = 2, endColour = 3, warningColour = 4, firstLineColour = 5;
constexpr PLINT lineColours = static_cast<PLINT>(std::size(red)) - firstLineColour;
static_assert(lineColours >= static_cast<PLINT>(mostOverlaidReports), "a colour for each overlaid report");

// Page size in points (svg, pdf) or pixels (png): one report, an overlay.
constexpr PLINT pageWidth = 900, overlayWidth = 1400, pageHeight = 1100;

// Text sizes (scale of the default character height) and the height of a
// line of the heading, as a share of the page.
// PLplot's characters grow with the page: the wider page of an overlay
// scales them back by `sizeScale`.
double sizeScale = 1.0;
constexpr double titleSize = 0.95, textSize = 0.6, legendSize = 0.58, axisSize = 0.75;
constexpr double headingLine = 0.024;

const char* const panelLabels[] = {"Discharge Q (m#u3#d/s)", "Depth H (m)", "Velocity U (m/s)"};

// PLplot reads '#' as the start of an escape: a text of ours shows it as it is.
std::string plain(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '#') out += '#';
    }
    return out;
}

// A file name in the figure is printable(name): its bytes that are not
// UTF-8 (which PLplot refuses to draw) and its control characters escaped,
// as in a message.
using canal::common::printable;

std::string valueText(const ShownValue& v) { return std::string(v.viewOrAsterisks()); }

// A time in the unit of the axis, as text: "7200 s", "120 min", "2.5 h".
std::string timeText(double seconds) {
    double divisor = 1;
    const char* unit = timeUnitOf(seconds, divisor);
    char text[64];
    std::snprintf(text, sizeof text, "%.6g %s", seconds / divisor, unit);
    return text;
}

// Draws the runs of a line between the values shown as asterisks.
void drawLine(plstream& pls, const std::vector<double>& t, const std::vector<double>& y) {
    std::size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && (std::isnan(y[i]) || std::isnan(t[i]))) ++i;
        std::size_t start = i;
        while (i < t.size() && !std::isnan(y[i]) && !std::isnan(t[i])) ++i;
        if (i - start == 1) {
            pls.ssym(0, 1.6);
            pls.poin(1, &t[start], &y[start], 17);
            pls.ssym(0, 1.0);
        } else if (i > start) {
            pls.line(static_cast<PLINT>(i - start), &t[start], &y[start]);
        }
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
// own words first, and leave no partial figure behind.
const std::string* plottedPath = nullptr;
OutputFile* plottedOutput = nullptr;

int onPlplotFailure(const char* message) {
    if (plottedOutput != nullptr) abandonOutput(*plottedOutput);
    reportError((plottedPath ? printable(*plottedPath) : std::string("figure")) +
                ": cannot draw the figure (PLplot: " + printable(message) + ")");
    std::_Exit(1);
}

// A failure PLplot goes on from (a text it cannot draw, a value it refuses)
// leaves the figure without that part: the first is kept, and the figure is
// then not written. PLplot's own report of it goes into `plplotErrorText`,
// not onto standard error; it holds its fixed words and the text drawn,
// which is far shorter than this.
std::string plplotAbort;
bool plplotAborted = false;
char plplotErrorText[1 << 16];
PLINT plplotErrorCode = 0;

void onPlplotAbort(const char* message) {
    if (!plplotAborted) plplotAbort = message != nullptr ? message : "";
    plplotAborted = true;
}

// How a run ended, for the heading: "normal end, T = 0 to 7200 s".
std::string endText(const PlotReport& r) {
    const ReportSummary& s = r.summary;
    std::string text = describeRunEnd(s.end.how);
    if (r.anyTime) text += " at T = " + valueText(s.lastTime) + " s";
    if (s.end.how != RunEnd::normal && s.header.TMAX.shown) text += " (TMAX = " + valueText(s.header.TMAX) + " s)";
    if (s.end.how != RunEnd::endsEarly && !s.end.messageComplete) text += " (end message cut short)";
    if (s.end.cutRowLine > 0) text += ", a row cut short left out";
    if (s.rows == 1) text += "; one time in the table";
    return text;
}

// Whether the run stopped before its end: a line marks its last time.
bool stoppedEarly(const PlotReport& r) {
    const ReportEnd& e = r.summary.end;
    return e.how != RunEnd::normal || e.cutRowLine > 0 || !e.messageComplete;
}

// The warning of an unstable report in one line, for an overlay.
std::string shortWarning(const PlotReport& r) {
    const ReportSummary& s = r.summary;
    std::vector<std::string> nodes;
    for (std::size_t k = 0; k < 3; ++k)
        if (s.stations[k].unstable) nodes.push_back(valueText(s.header.station[k]));
    std::string where;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        where += (i == 0 ? "" : i + 1 == nodes.size() ? " and " : ", ") + nodes[i];
    std::string text = "WARNING: " + printable(r.file) + " is numerically unstable (its discharge oscillates at node" +
                       (nodes.size() > 1 ? "s " : " ") + where + "): do not use it";
    std::string dt = suggestedTimeStep(s);
    if (!dt.empty()) text += "; run it again with DT = " + dt + " s or less";
    return text + ".";
}

std::string channelText(const ReportHeader& h) {
    return "Channel:  B = " + valueText(h.B) + " m,  Z = " + valueText(h.Z) + ",  J#df#u = " + valueText(h.Jf) +
           ",  n = " + valueText(h.n) + " m#u-1/3#d s,  h#dn#u = " + valueText(h.hn) + " m,  LT = " +
           valueText(h.LT) + " m";
}

std::string inflowText(const ReportHeader& h) {
    return "Inflow:  Q#d0#u = " + valueText(h.Qo) + " m#u3#d/s,  Q#dMAX#u = " + valueText(h.QMAX) +
           " m#u3#d/s,  t' = " + valueText(h.TASC) + " s,  t'' = " + valueText(h.TDEP) + " s";
}

std::string gridText(const ReportHeader& h) {
    return "Grid:  DX = " + valueText(h.DX) + " m,  NN = " + valueText(h.NN) + ",  DT = " + valueText(h.DT) +
           " s,  TMAX = " + valueText(h.TMAX) + " s";
}

std::string stationText(const ReportHeader& h, int k) {
    auto i = static_cast<std::size_t>(k);
    return "node " + valueText(h.station[i]) + ", x = " + valueText(h.x[i]) + " m";
}

// The heading: text lines above the panels, each with its colour.
struct HeadingLine {
    std::string text;
    PLINT colour;
    double size;
};

// One entry of a legend: a short line in a colour, and its text.
struct LegendEntry {
    std::string text;
    PLINT colour;
};

// A legend of entries in rows of `columns`, in the viewport given: each
// column as wide as its longest entry needs, the room left shared among
// them, and the text made smaller where the entries would not fit otherwise.
void drawLegend(plstream& pls, std::vector<LegendEntry> entries, int columns, double left, double right,
                double bottom, double top) {
    pls.vpor(left, right, bottom, top);
    pls.wind(0, 1, 0, 1);
    pls.col0(frameColour);
    pls.box("bc", 0, 0, "bc", 0, 0);
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    // PLplot gives no width of a text: its small letters average about 0.65
    // of their height, the others as drawnWidth weighs them; a tenth more
    // keeps the estimate's error inside the box.
    PLFLT xMin, xMax, yMin, yMax, pageXMin, pageXMax, pageYMin, pageYMax, charDefault, charHeight;
    pls.gvpd(xMin, xMax, yMin, yMax);
    pls.gspa(pageXMin, pageXMax, pageYMin, pageYMax);
    pls.gchr(charDefault, charHeight);
    std::vector<std::string> texts;
    for (const LegendEntry& e : entries) texts.push_back(e.text);
    const LegendLayout layout =
        layOutLegend(texts, columns, 1.1 * 0.65 * charHeight / ((xMax - xMin) * (pageXMax - pageXMin)));
    const double scale = layout.scale, margin = legendMargin;
    const std::vector<double>& width = layout.widths;
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].text = layout.texts[i];
    if (scale < 1.0) pls.schr(0, legendSize * sizeScale * scale);
    double x = 0;
    for (int column = 0; column < columns; ++column) {
        for (std::size_t i = static_cast<std::size_t>(column); i < entries.size(); i += static_cast<std::size_t>(columns)) {
            const int row = static_cast<int>(i) / columns;
            const double y = 1.0 - (row + 0.5) / rows;
            PLFLT lx[2] = {x + margin, x + margin + 0.03}, ly[2] = {y, y};
            pls.col0(entries[i].colour);
            pls.width(2.0);
            pls.line(2, lx, ly);
            pls.width(1.0);
            pls.col0(frameColour);
            pls.ptex(x + margin + 0.038, y, 1, 0, 0, plain(entries[i].text).c_str());
        }
        x += width[static_cast<std::size_t>(column)];
    }
}

struct Axes {
    double tLow, tHigh, divisor;
    const char* unit;
};

// The time axis: from the first time to TMAX (or the last time, if later),
// so that a run stopped early shows where it stopped.
Axes timeAxes(const std::vector<std::unique_ptr<PlotReport>>& reports) {
    double low = 0.0, high = 0.0;
    bool any = false;
    for (const auto& r : reports) {
        const ReportHeader& h = r->summary.header;
        double first = r->summary.firstTime.shown ? r->summary.firstTime.value : 0.0;
        double last = r->anyTime ? r->lastTime : first;
        if (h.TMAX.shown && h.TMAX.value > last) last = h.TMAX.value;
        low = any ? std::min(low, first) : first;
        high = any ? std::max(high, last) : last;
        any = true;
    }
    if (!(low < high)) {
        // One time and no longer TMAX: a band of a minute around it.
        low -= 30;
        high = low + 60;
    }
    bool oneTime = true;
    for (const auto& r : reports) oneTime = oneTime && r->summary.rows == 1;
    if (oneTime) low -= (high - low) * 0.04;  // the lone points off the frame
    Axes a{};
    a.unit = timeUnitOf(high - low, a.divisor);
    a.tLow = low / a.divisor;
    a.tHigh = high / a.divisor;
    return a;
}

void panelRange(const std::vector<std::unique_ptr<PlotReport>>& reports, std::size_t quantity,
                const std::vector<int>& stations, double& low, double& high) {
    low = std::numeric_limits<double>::infinity();
    high = -low;
    for (const auto& r : reports)
        for (int k : stations) r->lines[quantity][static_cast<std::size_t>(k)].range(low, high);
    widen(low, high);
}

// A number to a few significant digits, as the axis shows it: without an
// exponent and without trailing zeros (0.0833, 2.5, 3360).
std::string axisNumber(double value) {
    if (value == 0.0 || !std::isfinite(value)) return "0";
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(std::abs(value)))));
    std::string out = common::fixed(value, decimals);
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

// The colour of report i: a colour each in an overlay.
PLINT reportColour(std::size_t i) { return firstLineColour + static_cast<PLINT>(i % lineColours); }

// The share of the current viewport's height the labels of drawEndMarks take
// (a line each, and a little space above): 0 where no run stopped early.
double endLabelsShare(plstream& pls, const std::vector<std::unique_ptr<PlotReport>>& reports) {
    int labels = 0;
    for (const auto& r : reports) labels += stoppedEarly(*r) && r->anyTime;
    if (labels == 0) return 0.0;
    PLFLT xMin, xMax, yMin, yMax, pageXMin, pageXMax, pageYMin, pageYMax, charDefault, charHeight;
    pls.schr(0, textSize * sizeScale);
    pls.gvpd(xMin, xMax, yMin, yMax);
    pls.gspa(pageXMin, pageXMax, pageYMin, pageYMax);
    pls.gchr(charDefault, charHeight);
    pls.schr(0, axisSize * sizeScale);
    return std::min(0.5, (labels * 1.8 * charHeight) / ((yMax - yMin) * (pageYMax - pageYMin)) + 0.04);
}

// The line at the last time of each run that stopped early, in every panel:
// in the run's colour in an overlay. With `label`, its end and time beside
// it, as high as no line passes under it; the labels of several runs one
// under the other.
void drawEndMarks(plstream& pls, const std::vector<std::unique_ptr<PlotReport>>& reports, const Axes& a,
                  double yLow, double yHigh, std::size_t quantity, const std::vector<int>& drawn, bool label) {
    const bool overlay = reports.size() > 1;
    int labels = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const PlotReport& r = *reports[i];
        if (!stoppedEarly(r) || !r.anyTime) continue;
        const PLINT colour = overlay ? reportColour(i) : endColour;
        PLFLT x[2] = {r.lastTime / a.divisor, r.lastTime / a.divisor}, y[2] = {yLow, yHigh};
        pls.col0(colour);
        pls.width(1.4);
        pls.lsty(2);
        pls.line(2, x, y);
        pls.lsty(1);
        pls.width(1.0);
        if (!label) continue;
        // Beside its line, the end and its time: in an overlay the legend
        // names the report with them (its name here ran off the page).
        const std::string text =
            plain(std::string(describeRunEnd(r.summary.end.how)) + " at " + axisNumber(x[0]) + " " + a.unit);
        pls.schr(0, textSize * sizeScale);
        // The size of the text in the axes' units, from its height in mm.
        PLFLT xMin, xMax, yMin, yMax, pageXMin, pageXMax, pageYMin, pageYMax, charDefault, charHeight;
        pls.gvpd(xMin, xMax, yMin, yMax);
        pls.gspa(pageXMin, pageXMax, pageYMin, pageYMax);
        pls.gchr(charDefault, charHeight);
        const double perMmX = (a.tHigh - a.tLow) / ((xMax - xMin) * (pageXMax - pageXMin));
        const double perMmY = (yHigh - yLow) / ((yMax - yMin) * (pageYMax - pageYMin));
        // PLplot gives no width of a text: its small letters average about
        // 0.65 of their height, the others as drawnWidth weighs them.
        const double width = 0.65 * charHeight * drawnWidth(text) * perMmX;
        const double height = 1.8 * charHeight * perMmY;
        // On the side of the line with room.
        const bool right = x[0] - a.tLow < (a.tHigh - a.tLow) / 2;
        const double gap = (a.tHigh - a.tLow) * 0.008;
        const double from = right ? x[0] + gap : x[0] - gap - width, to = from + width;
        // The highest place under the top of the panel where no line (of
        // any run) passes under the text, below the labels already drawn;
        // the top where there is none.
        std::vector<double> t, v, under;
        for (const auto& other : reports) {
            for (int k : drawn) {
                other->lines[quantity][static_cast<std::size_t>(k)].points(t, v);
                for (std::size_t p = 0; p < t.size(); ++p) {
                    const double at = t[p] / a.divisor;
                    if (!std::isnan(v[p]) && at >= from && at <= to) under.push_back(v[p]);
                }
            }
        }
        const double first = yHigh - (yHigh - yLow) * 0.04 - height / 2 - labels * height;
        double place = first;
        for (double y = first; y - height / 2 > yLow; y -= height / 2) {
            const bool free = std::none_of(under.begin(), under.end(),
                                           [&](double q) { return std::abs(q - y) < height / 2; });
            if (free) {
                place = y;
                break;
            }
        }
        pls.col0(overlay ? colour : endColour);
        pls.ptex(right ? from : to, place, 1, 0, right ? 0.0 : 1.0, text.c_str());
        pls.schr(0, axisSize * sizeScale);
        ++labels;
    }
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

const char* timeUnitOf(double span, double& divisor) {
    if (span <= 1800) {
        divisor = 1;
        return "s";
    }
    if (span <= 3 * 3600) {
        divisor = 60;
        return "min";
    }
    divisor = 3600;
    return "h";
}

namespace {

// The heading: the title, the data of the (first) report, the end of a
// single report, and the warnings.
std::vector<HeadingLine> headingLines(const std::vector<std::unique_ptr<PlotReport>>& reports) {
    const bool overlay = reports.size() > 1;
    const PlotReport& first = *reports[0];
    const ReportHeader& h = first.summary.header;
    std::vector<HeadingLine> heading;
    heading.push_back({overlay ? "Hydrographs of " + std::to_string(reports.size()) + " runs at the stations"
                               : std::string("Hydrographs at the stations"),
                       frameColour, titleSize});
    heading.push_back({channelText(h), frameColour, textSize});
    heading.push_back({inflowText(h), frameColour, textSize});
    if (overlay) {
        for (const std::string& line : overlayGridLines(gridText(h), printable(first.file), overlayHeadingWidth))
            heading.push_back({plain(line), frameColour, textSize});
    } else {
        heading.push_back({gridText(h), frameColour, textSize});
        std::string end = endText(first);
        if (!first.summary.unstable && !whyNotJudged(first.summary).empty())
            end += "; stability not judged: " + whyNotJudged(first.summary);
        heading.push_back({"Run end:  " + plain(end), stoppedEarly(first) ? endColour : frameColour, textSize});
        if (first.summary.derivedLengthOrPosition())
            heading.push_back({"LT or x, shown as asterisks in the report, are computed from NN, DX and the nodes",
                               frameColour, textSize});
        if (first.summary.derivedQo)
            heading.push_back({"Q0, shown as asterisks in the report, is the first row's discharge, the initial "
                               "uniform flow",
                               frameColour, textSize});
    }
    // One report warns in full; an overlay in a line per unstable report, or
    // in one line for them all where there are more than two, so that the
    // panels keep their room (the legend marks each).
    std::size_t unstableReports = 0;
    for (const auto& r : reports) unstableReports += r->summary.unstable;
    if (overlay && unstableReports > 2) {
        heading.push_back({"WARNING: " + std::to_string(unstableReports) + " of the " + std::to_string(reports.size()) +
                               " reports are numerically unstable (UNSTABLE in the legend): do not use them; run "
                               "them again with a smaller time step.",
                           warningColour, textSize});
    } else {
        for (const auto& r : reports) {
            if (!r->summary.unstable) continue;
            const std::vector<std::string> lines = overlay ? wrapHeading(shortWarning(*r), overlayHeadingWidth)
                                                           : common::wrapText(stabilityWarning(r->summary), 96);
            for (const std::string& l : lines) heading.push_back({plain(l), warningColour, textSize});
        }
    }

    return heading;
}

// The legend: the stations of one report, or the reports of an overlay.
std::vector<LegendEntry> legendEntries(const std::vector<std::unique_ptr<PlotReport>>& reports,
                                       const std::vector<int>& stations, const PlotExtras& extras) {
    const bool overlay = reports.size() > 1;
    const ReportHeader& h = reports[0]->summary.header;
    std::vector<const ReportHeader*> headers;
    for (const auto& r : reports) headers.push_back(&r->summary.header);
    const std::vector<std::string> differing = differingData(headers);
    std::vector<LegendEntry> legend;
    if (overlay) {
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const PlotReport& r = *reports[i];
            std::string text = printable(r.file);
            if (!differing[i].empty()) text += ":  " + differing[i];
            if (stoppedEarly(r)) text += ";  " + endText(r);
            if (r.summary.unstable) text += ";  UNSTABLE";
            else if (!whyNotJudged(r.summary).empty()) text += ";  stability not judged";
            legend.push_back({text, reportColour(i)});
        }
    } else {
        for (std::size_t i = 0; i < stations.size(); ++i)
            legend.push_back({stationText(h, stations[i]), firstLineColour + static_cast<PLINT>(i)});
    }
    if (extras.observed != nullptr)
        legend.push_back({printable(extras.observed->file) + ":  observed, " +
                              stationText(h, extras.observed->station),
                          frameColour});
    if (!extras.bands.empty())
        legend.push_back({"the peak discharge of the finest run \u00b1 its GCI (canal-sweep verify)", frameColour});
    return legend;
}

// The observed hydrograph: its points joined by a thin line, each marked
// while they are few enough to be told apart.
void drawObserved(plstream& pls, const ObservedSeries& observed, const Axes& axes) {
    std::vector<double> t = observed.series.time;
    for (double& v : t) v /= axes.divisor;
    const std::vector<double>& q = observed.series.discharge;
    pls.col0(frameColour);
    pls.width(1.2);
    pls.line(static_cast<PLINT>(t.size()), t.data(), q.data());
    if (t.size() <= 150) {
        pls.ssym(0, 0.7);
        pls.poin(static_cast<PLINT>(t.size()), t.data(), q.data(), 4);
        pls.ssym(0, 1.0);
    }
    pls.width(1.0);
}

// The bar of a peak's GCI: from the peak less it to the peak plus it, at
// the time of the peak, with its value beside it.
void drawPeakBand(plstream& pls, const PeakBand& b, const Axes& axes, double yLow, double yHigh) {
    PLFLT t = b.time / axes.divisor, low = b.peak - b.gci, high = b.peak + b.gci, peak = b.peak;
    pls.col0(frameColour);
    pls.width(1.8);
    pls.erry(1, &t, &low, &high);
    pls.ssym(0, 1.2);
    pls.poin(1, &t, &peak, 17);
    pls.ssym(0, 1.0);
    pls.width(1.0);
    pls.schr(0, textSize * sizeScale);
    const double span = axes.tHigh - axes.tLow;
    const bool right = t < axes.tLow + span * 0.7;
    const double y = std::min(high + (yHigh - yLow) * 0.03, yHigh - (yHigh - yLow) * 0.05);
    pls.ptex(t + (right ? 1 : -1) * span * 0.025, y, 1, 0, right ? 0.0 : 1.0, plain(b.label).c_str());
    pls.schr(0, axisSize * sizeScale);
}

// The three rows of panels, from `panelsTop` down, each `height` high and
// `gap` apart: a column for a single report (all its stations in each
// panel), one per station for an overlay.
void drawPanels(plstream& pls, const std::vector<std::unique_ptr<PlotReport>>& reports,
                const std::vector<int>& stations, const Axes& axes, double panelsTop, double height, double gap,
                const PlotExtras& extras) {
    const bool overlay = reports.size() > 1;
    const PlotReport& first = *reports[0];
    const ReportHeader& h = first.summary.header;
    const std::size_t columns = overlay ? stations.size() : 1;
    const double left = overlay ? 0.07 : 0.11, right = 0.96, columnGap = 0.055;
    const double columnWidth = (right - left - columnGap * static_cast<double>(columns - 1)) /
                               static_cast<double>(columns);
    // The unstable reports drawn first, under the others: their swings
    // would hide a smooth line drawn before them.
    std::vector<std::size_t> drawingOrder;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < reports.size(); ++i)
            if (reports[i]->summary.unstable == (pass == 0)) drawingOrder.push_back(i);
    std::vector<double> t, y;
    for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::vector<int> drawn = overlay ? std::vector<int>{stations[c]} : stations;
            double yLow = 0, yHigh = 0;
            panelRange(reports, p, drawn, yLow, yHigh);
            const bool observedHere = p == 0 && extras.observed != nullptr &&
                                      std::find(drawn.begin(), drawn.end(), extras.observed->station) != drawn.end();
            std::vector<const PeakBand*> bandsHere;
            if (p == 0)
                for (const PeakBand& b : extras.bands)
                    if (std::find(drawn.begin(), drawn.end(), b.station) != drawn.end()) bandsHere.push_back(&b);
            if (observedHere || !bandsHere.empty()) {
                // The range of the lines and of what is drawn over them.
                double low = std::numeric_limits<double>::infinity(), high = -low;
                for (const auto& r : reports)
                    for (int k : drawn) r->lines[p][static_cast<std::size_t>(k)].range(low, high);
                if (observedHere)
                    for (double q : extras.observed->series.discharge) {
                        low = std::min(low, q);
                        high = std::max(high, q);
                    }
                for (const PeakBand* b : bandsHere) {
                    low = std::min(low, b->peak - b->gci);
                    high = std::max(high, b->peak + b->gci);
                }
                yLow = low;
                yHigh = high;
                widen(yLow, yHigh);
            }
            const double panelTop = panelsTop - static_cast<double>(p) * (height + gap);
            const double x0 = left + static_cast<double>(c) * (columnWidth + columnGap);
            pls.vpor(x0, x0 + columnWidth, panelTop - height, panelTop);
            const bool labelled = p == 0 && c + 1 == columns;
            if (labelled) {
                // Room above the lines for the labels of the runs that
                // stopped early, so that none sits on a line.
                const double share = endLabelsShare(pls, reports);
                if (share > 0) yHigh = yLow + (yHigh - yLow) / (1 - share);
            }
            pls.wind(axes.tLow, axes.tHigh, yLow, yHigh);
            pls.col0(gridColour);
            pls.box("g", 0, 0, "g", 0, 0);
            pls.col0(frameColour);
            const bool last = p == 2;
            pls.box(last ? "bcnst" : "bcst", 0, 0, "bcnstv", 0, 0);
            if (c == 0) pls.mtex("l", overlay ? 4.6 : 4.2, 0.5, 0.5, panelLabels[p]);
            if (last) pls.mtex("b", 3.2, 0.5, 0.5, (std::string("Time T (") + axes.unit + ")").c_str());
            if (overlay && p == 0) pls.mtex("t", 0.8, 0.5, 0.5, plain(stationText(h, stations[c])).c_str());

            pls.width(1.6);
            for (std::size_t i : drawingOrder) {
                for (std::size_t j = 0; j < drawn.size(); ++j) {
                    auto k = static_cast<std::size_t>(drawn[j]);
                    reports[i]->lines[p][k].points(t, y);
                    for (double& v : t) v /= axes.divisor;
                    pls.col0(reportColour(overlay ? i : j));
                    drawLine(pls, t, y);
                }
            }
            pls.width(1.0);
            if (observedHere) drawObserved(pls, *extras.observed, axes);
            for (const PeakBand* b : bandsHere) drawPeakBand(pls, *b, axes, yLow, yHigh);
            drawEndMarks(pls, reports, axes, yLow, yHigh, p, drawn, labelled);
            if (p == 0 && c == 0 && first.summary.rows == 1 && !overlay) {
                pls.col0(frameColour);
                pls.schr(0, textSize * sizeScale);
                std::string note = "One time in the table (T = " + timeText(first.lastTime) +
                                   "): a point for each station, no line";
                pls.ptex((axes.tLow + axes.tHigh) / 2, yLow + (yHigh - yLow) * 0.15, 1, 0, 0.5,
                         plain(note).c_str());
                pls.schr(0, axisSize * sizeScale);
            }
        }
    }
}

}  // namespace

bool drawHydrographs(const std::vector<std::unique_ptr<PlotReport>>& reports, const std::string& path,
                     PlotFormat format, std::string& error, const PlotExtras& extras) {
    static OutputFile out;
    if (!openOutput(path, out, error)) return false;
    FILE* file = openOutputStream(out);
    if (file == nullptr) {
        abandonOutput(out);
        error = "cannot write through a stream";
        return false;
    }
    plottedPath = &path;
    plottedOutput = &out;
    plsexit(onPlplotFailure);
    plsabort(onPlplotAbort);
    plplotAborted = false;
    plplotAbort.clear();

    const bool overlay = reports.size() > 1;
    sizeScale = overlay ? 0.8 : 1.0;
    const std::vector<int> stations = distinctStations(reports[0]->summary.header);
    const Axes axes = timeAxes(reports);

    const std::vector<HeadingLine> heading = headingLines(reports);
    const std::vector<LegendEntry> legend = legendEntries(reports, stations, extras);
    // An observed series or the GCI bars add a longer entry: one column then.
    const bool extra = extras.observed != nullptr || !extras.bands.empty();
    const int legendColumns = overlay || extra ? 1 : static_cast<int>(stations.size());
    const int legendRows = (static_cast<int>(legend.size()) + legendColumns - 1) / legendColumns;

    const double headingTop = 0.99;
    const double headingBottom = headingTop - headingLine * (static_cast<double>(heading.size()) + 0.6);
    const double legendTop = headingBottom - 0.006;
    const double legendBottom = legendTop - 0.022 * legendRows - 0.006;
    const double panelsTop = legendBottom - (overlay ? 0.035 : 0.02);
    const double bottom = 0.065, gap = 0.03;
    const double height = (panelsTop - bottom - 2 * gap) / 3;
    // Far more text than the heading and legend of the reports one figure
    // takes would leave the panels no room: nothing is drawn then.
    if (height < 0.08) {
        abandonOutput(out);
        plottedOutput = nullptr;
        error = "too many lines of heading and legend for the panels to be drawn";
        return false;
    }

    {
        plstream pls;
        pls.sError(&plplotErrorCode, plplotErrorText);
        pls.sdev(deviceOf(format));
        pls.sfile(file);
        pls.spage(0, 0, overlay ? overlayWidth : pageWidth, pageHeight, 0, 0);
        pls.scmap0(red, green, blue, static_cast<PLINT>(std::size(red)));
        pls.init();
        pls.adv(0);

        pls.vpor(0.02, 0.98, headingBottom, headingTop);
        pls.wind(0, 1, 0, 1);
        for (std::size_t i = 0; i < heading.size(); ++i) {
            pls.col0(heading[i].colour);
            pls.schr(0, heading[i].size * sizeScale);
            double y = 1.0 - (static_cast<double>(i) + 0.8) / (static_cast<double>(heading.size()) + 0.6);
            pls.ptex(0.5, y, 1, 0, 0.5, heading[i].text.c_str());
        }
        pls.schr(0, legendSize * sizeScale);
        drawLegend(pls, legend, legendColumns, overlay ? 0.07 : 0.11, 0.96, legendBottom, legendTop);
        pls.schr(0, axisSize * sizeScale);

        drawPanels(pls, reports, stations, axes, panelsTop, height, gap, extras);
    }  // the stream ends here: PLplot writes the rest of the figure and closes its file
    plottedPath = nullptr;
    plottedOutput = nullptr;
    if (plplotAborted) {
        abandonOutput(out);
        error = "cannot draw the figure (PLplot: " + printable(plplotAbort) + ")";
        return false;
    }
    return closeOutput(out, error);
}

}  // namespace canal::results
