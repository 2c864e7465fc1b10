/*
 * Turns the arguments of canal-results into one of three jobs on reports written by canal: a text
 * summary, a CSV table or a figure. runCommandLine checks the whole command line before a report
 * is opened, refuses an output that is also an input, and hands a filled Arguments to runSummary,
 * runCsv or runPlot. Each of these opens a report, reads it through a ReportStream, closes it and
 * only then tells of a failure. The helpers print their message and return the exit status, so a
 * caller can return their result directly. Outside data for a figure, an observed hydrograph and
 * peak bands, is read after the reports, because it is matched to their stations.
 */
#include "results/command_line.hpp"

#include <charconv>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/observed_hydrograph.hpp"
#include "common/printable.hpp"
#include "common/read_all.hpp"
#include "results/csv.hpp"
#include "results/output.hpp"
#include "results/plot.hpp"
#include "results/report.hpp"
#include "results/summary_text.hpp"

#ifndef CANAL_VERSION
// A build that defines this must give a string literal, since --version joins it to its neighbours
// by literal concatenation.
#define CANAL_VERSION "unknown"
#endif

namespace canal::results {
namespace {

// Shown both after a usage error and at the head of --help, so a new option has to be added here
// as well as in helpText.
constexpr std::string_view usageText =
    "Usage: canal-results summary FILE...\n"
    "       canal-results csv FILE [-o OUT]\n"
    "       canal-results plot FILE... [-o OUT] [--observed CSV [--observed-station NODE]]\n"
    "                              [--gci VERIFY.csv [--gci-family FAMILY] [--gci-variant NAME]]\n"
    "       canal-results --help | --version\n";

// Printed after usageText and a blank line. The limit of 10 reports is written out here, while the
// check uses mostOverlaidReports: the two have to be changed together.
constexpr std::string_view helpText =
    "Reads results reports written by canal.\n"
    "\n"
    "Commands:\n"
    "  summary FILE         peak discharge, largest depth and velocity at each\n"
    "                       station, travel time and attenuation of the peak,\n"
    "                       flood volume at each station and the share of it\n"
    "                       that came out, a stability check of the run, and\n"
    "                       how the run ended\n"
    "  summary FILE...      one line per report and station, to compare runs\n"
    "  csv FILE [-o OUT]    the table as CSV, one line per station and time:\n"
    "                       time_s,station,node,x_m,Q_m3s,H_m,U_ms\n"
    "                       (standard output unless -o is given)\n"
    "  plot FILE [-o OUT]   discharge, depth and velocity against time, one line\n"
    "                       per station; OUT ends in .svg, .png or .pdf\n"
    "                       (FILE with .svg for its extension unless -o is given)\n"
    "  plot FILE... -o OUT  the reports of one channel overlaid, one colour each\n"
    "                       (at most 10)\n"
    "  plot ... --observed CSV\n"
    "                       an observed hydrograph (header time_s,Q_m3s) drawn in\n"
    "                       the discharge panel of its station: NODE given by\n"
    "                       --observed-station, else the station whose discharge\n"
    "                       (of the first report) agrees with it best\n"
    "  plot ... --gci VERIFY.csv\n"
    "                       the peak discharge of each station +/- its GCI, from\n"
    "                       the verify.csv of canal-sweep verify, as a bar at the\n"
    "                       time of the peak: FAMILY time (default) or space-time,\n"
    "                       NAME the variant (needed when the file has several)\n"
    "\n"
    "Options:\n"
    "  -o OUT               the file to write; it is written aside and renamed\n"
    "                       into place once complete, and never the input itself\n"
    "  --                   what follows is files, even if it begins with '-'\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "A run is numerically unstable when a station's discharge oscillates rather\n"
    "than rising and falling once; summary and plot then warn, csv warns on\n"
    "standard error.\n"
    "\n"
    "Exit status: 0 done, 1 a file that cannot be read or written or is not a\n"
    "results report, 2 a command line that is not understood, 3 (summary) done\n"
    "but a run is numerically unstable.\n";

using canal::common::printable;
using canal::common::withLineEnds;

// Standard output, every write checked.
OutputFile& standardOutput() {
    // Constructed at the first call and shared by later ones, so whoever asks gets the same open
    // or closed state. runCsv does not use it: it has an OutputFile of its own even when it writes
    // to standard output.
    static OutputFile out;
    return out;
}

// The message comes first, then the usage, all on standard error, so standard output stays empty
// for a script that reads it. Text from the command line has to be made printable by the caller,
// as `message` is passed on as it stands.
int usageError(const std::string& message) {
    reportError(message);
    std::string usage(usageText);
    usage += "Try 'canal-results --help' for more.\n";
    reportErrorText(withLineEnds(usage));
    return exitUsage;
}

// `reason` is this program's own text, or quotes outside text made printable.
int fileError(const std::string& path, const std::string& reason) {
    // The path is escaped here, so callers pass it raw; escaping it beforehand would do it twice.
    reportError(printable(path) + ": " + reason);
    return exitFailure;
}

// Writes `text` on standard output and closes it; exit 1 when that fails.
int printAndClose(std::string_view text, int status) {
    OutputFile& out = standardOutput();
    std::string error;
    openOutput("", out, error);
    writeBytes(out, text);
    // Closing can still report a failed write, so `status` is returned only after it succeeds. A
    // failure here replaces even exitUnstable by exitFailure.
    if (!closeOutput(out, error)) return fileError("standard output", error);
    return status;
}

// What the command line said, as strings of its own. An empty `output` stands for standard output,
// and hasOutput tells whether -o was given: for plot without -o, `output` holds the default name
// while hasOutput stays false.
struct Arguments {
    std::string command;
    std::vector<std::string> files;
    std::string output;
    bool hasOutput = false;
    // Options of plot only. Empty means not given, which works because the parser refuses an empty
    // value.
    std::string observed, observedStation, gci, gciFamily, gciVariant;
};

// The name of an output as messages give it.
std::string outputName(const Arguments& a) { return a.hasOutput && a.output != "-" ? a.output : "standard output"; }

// Refuses an output that is one of the inputs (same device and inode).
bool refuseInputAsOutput(const Arguments& a, const std::string& output) {
    // Runs before any output is opened, so a refusal leaves the input untouched. An empty name and
    // "-" are both told as standard output.
    for (const std::string& file : a.files) {
        if (isSameFile(file, output)) {
            reportError((output.empty() || output == "-" ? std::string("standard output") : printable(output)) +
                        " is the input file " + printable(file) + " itself: nothing written");
            return true;
        }
    }
    return false;
}

// Only a warning: csv and plot still end with exitSuccess. runSummary does not call this, since
// its own text carries the warning and its exit status is 3.
void warnUnstable(const std::string& file, const ReportSummary& summary) {
    if (summary.unstable) reportError(printable(file) + ": " + stabilityWarning(summary));
}

// Goes on past a report that cannot be read, so the others are still summarised. `summaries` and
// `names` grow together, and entry i of one belongs to entry i of the other.
int runSummary(const Arguments& a) {
    // One stream serves all the files in turn, so it has to be closed after each successful open,
    // before the next.
    auto stream = std::make_unique<ReportStream>();
    std::vector<ReportSummary> summaries;
    std::vector<std::string> names;
    bool failed = false;
    for (const std::string& file : a.files) {
        ReportHeader header;
        std::string error;
        if (!openReport(file.c_str(), *stream, header, error)) {
            // fileError returns exitFailure, which is 1, so the comparison is true: the line
            // prints the message and marks the run as failed in one step.
            failed = fileError(file, error) != 0;
            continue;
        }
        ReportSummary summary;
        bool read = summariseReport(*stream, header, summary, error);
        // Closed before the result is looked at, so the failing path does not leave the report
        // open for the next file.
        closeReport(*stream);
        if (!read) {
            failed = fileError(file, error) != 0;
            continue;
        }
        summaries.push_back(summary);
        // The summary names the report on a terminal too: one line, no command.
        names.push_back(printable(file));
    }
    bool unstable = false;
    for (const ReportSummary& s : summaries) unstable = unstable || s.unstable;
    std::string text;
    // The long form needs one file given, not just one readable: with two names of which one is
    // missing, the result is a table with a single report, so the layout follows from the command
    // line alone.
    if (a.files.size() == 1 && summaries.size() == 1) text = formatSummary(summaries[0], names[0]);
    else if (!summaries.empty()) text = formatSummaryTable(summaries, names);
    // A failure outranks instability: one missing and one unstable report give 1, an unstable one
    // among readable reports gives 3.
    int status = failed ? exitFailure : unstable ? exitUnstable : exitSuccess;
    // No report could be read, so standard output is not touched and the messages already printed
    // are the whole result.
    if (text.empty()) return status;
    return printAndClose(text, status);
}

// The report is opened before the output, so a missing or foreign input ends the command before an
// output file is begun.
int runCsv(const Arguments& a) {
    const std::string& file = a.files[0];
    auto stream = std::make_unique<ReportStream>();
    ReportHeader header;
    std::string error;
    if (!openReport(file.c_str(), *stream, header, error)) return fileError(file, error);
    auto out = std::make_unique<OutputFile>();
    if (!openOutput(a.output, *out, error)) {
        closeReport(*stream);
        return fileError(outputName(a), error);
    }
    // Fed by convertToCsv during the same pass that writes the table, so the stability check needs
    // no second reading of the report.
    SummaryBuilder figures(header);
    CsvCounts counts;
    ReportEnd how;
    bool read = convertToCsv(*stream, figures, *out, counts, how, error);
    closeReport(*stream);
    if (!read) {
        // A report that fails half way has already sent rows to the output; abandoning it instead
        // of closing it keeps a partial table from being put in place as a complete one.
        abandonOutput(*out);
        return fileError(file, error);
    }
    std::string writeError;
    // The notes on empty cells and stability come after this, so they are printed only for a table
    // that was completely written.
    if (!closeOutput(*out, writeError)) return fileError(outputName(a), writeError);
    if (counts.emptyCells > 0)
        reportError(printable(file) + ": " + std::to_string(counts.emptyCells) +
                    (counts.emptyCells == 1 ? " cell is" : " cells are") +
                    " left empty: the report shows asterisks there (values too wide for their fields)");
    warnUnstable(file, figures.finish(how));
    return exitSuccess;
}

// The observed hydrograph of --observed, read against the first report's
// TMAX, and the station it is drawn at: the one named, or the one whose
// discharge agrees with it best (the least sum of squared differences at
// the observed times, the report's line taken linearly between its points).
int readObserved(const Arguments& a, const PlotReport& report, ObservedSeries& observed) {
    const ReportHeader& h = report.summary.header;
    // A report whose TMAX field does not show a number falls back on the time of its last row.
    const double duration = h.TMAX.shown ? h.TMAX.value : report.lastTime;
    std::string error;
    if (!common::readObservedHydrograph(a.observed, duration, observed.series, error)) {
        reportError(error);
        return exitFailure;
    }
    observed.file = a.observed;
    // Indexes into the header's station table, not node numbers.
    const std::vector<int> stations = distinctStations(h);
    if (!a.observedStation.empty()) {
        // Cannot overflow or throw: runCommandLine has let through only one to four digits, so at
        // most 9999. The comparison is by number, so "012" finds node 12.
        const int node = std::stoi(a.observedStation);
        for (int k : stations)
            if (h.station[static_cast<std::size_t>(k)].shown && h.station[static_cast<std::size_t>(k)].value == node) {
                observed.station = k;
                return exitSuccess;
            }
        // The message lists the nodes as the report shows them, so the user can pick one.
        std::string nodes;
        for (int k : stations) nodes += (nodes.empty() ? "" : ", ") + std::string(h.station[static_cast<std::size_t>(k)].view());
        return fileError(report.file, "node " + a.observedStation + " is not one of its stations (" + nodes + ")");
    }
    double bestSquares = 0.0;
    bool found = false;
    // Example with observed discharges 10 and 20: a station giving 11 and 18 scores 1 + 4 = 5, one
    // giving 10 and 23 scores 0 + 9 = 9, and the first is taken. On a tie the earlier station
    // stays, as the comparison is strict.
    for (int k : stations) {
        common::ObservedHydrograph line;
        std::vector<double> t, q, values;
        report.lines[0][static_cast<std::size_t>(k)].points(t, q);
        // Keeps the points usable for interpolation: both numbers present and time strictly
        // increasing. With times 0, 30, 30, 60 the second 30 is left out; the test for an empty
        // line comes first because back() needs an element.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (!std::isnan(t[i]) && !std::isnan(q[i]) && (line.time.empty() || t[i] > line.time.back())) {
                line.time.push_back(t[i]);
                line.discharge.push_back(q[i]);
            }
        std::string why;
        // A station that cannot be interpolated at the observed times is passed over, not scored
        // on fewer points, which would make its sum look better than it is.
        if (!common::interpolateInTime(line, observed.series.time, values, why)) continue;
        double squares = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i)
            squares += (values[i] - observed.series.discharge[i]) * (values[i] - observed.series.discharge[i]);
        // `found` is needed because bestSquares starts at 0, which no sum of squares could beat.
        if (!found || squares < bestSquares) {
            bestSquares = squares;
            observed.station = k;
            found = true;
        }
    }
    if (!found)
        return fileError(a.observed, "no station of " + printable(report.file) +
                                         " has rows at every observed time: name one with --observed-station");
    return exitSuccess;
}

// The cells of one line of a CSV file (a cell in double quotes may hold a
// comma and a doubled quote).
std::vector<std::string> csvCells(std::string_view line) {
    // Starts with one empty cell, so a line has one cell more than its separating commas: an empty
    // line gives one cell, and "a,,b" gives three.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The doubled quote has to be tested before the single one, or it would close and reopen
        // the cell and be lost. The line "a,""b""",c gives the two cells a,"b" and c.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// True only when the whole cell is one finite number: "1.5x", an empty cell, "nan" and "inf" are
// refused. `value` may have been changed even when the result is false, so callers must test the
// result first.
bool csvNumber(const std::string& cell, double& value) {
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return !cell.empty() && ec == std::errc{} && end == cell.data() + cell.size() && std::isfinite(value);
}

// The bars of --gci: for each station of the family (and variant) in
// verify.csv whose peak discharge has a GCI, the fine peak and its time.
int readPeakBands(const Arguments& a, const PlotReport& report, std::vector<PeakBand>& bands) {
    std::string content, error;
    if (!common::readWholeFile(a.gci, content, error)) {
        // Relies on the error text beginning with the path as given: that many characters are cut
        // off and the printable form is put in their place.
        reportError(printable(a.gci) + error.substr(a.gci.size()));
        return exitFailure;
    }
    const std::string family = a.gciFamily.empty() ? "time" : a.gciFamily;
    // The line has to match exactly, because the cells are then taken by position: 0 variant, 1
    // family, 2 station, 5 figure, 8 fine, 12 gci_pct, 13 gci.
    constexpr std::string_view header =
        "variant,family,station,node,x_m,figure,coarse,medium,fine,convergence,order,extrapolated,gci_pct,gci";
    // All lines are kept before a bar is made, since the peak and its time stand on different
    // lines and may come in either order.
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    long lineNumber = 0;
    std::string variant = a.gciVariant;
    bool severalVariants = false;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        // A last line without a newline still counts: `end` becomes the size, `start` goes one
        // past it and the loop stops. A blank line between others has one cell and is refused
        // below.
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (++lineNumber == 1) {
            if (line != header) return fileError(a.gci, "not the verify.csv of canal-sweep verify (its header differs)");
            continue;
        }
        std::vector<std::string> cells = csvCells(line);
        if (cells.size() != 14) return fileError(a.gci, "line " + std::to_string(lineNumber) + ": not 14 cells");
        // With no variant named, the first line's is taken and any other name makes the choice
        // ambiguous. With one named, lines of other variants are allowed and skipped later.
        if (a.gciVariant.empty()) {
            if (variant.empty()) variant = cells[0];
            severalVariants = severalVariants || cells[0] != variant;
        }
        rows.push_back(std::move(cells));
    }
    if (severalVariants)
        return usageError(printable(a.gci) + " holds several variants: name one with --gci-variant");
    const ReportHeader& h = report.summary.header;
    bool any = false;
    for (const auto& peak : rows) {
        if (peak[0] != variant || peak[1] != family) continue;
        // Set before the figure is looked at, so a family that is present but has no peak to draw
        // gives no bars and still succeeds; only a family or variant that is absent is an error.
        any = true;
        if (peak[5] != "peak_Q_m3s") continue;
        // The station by its place in the table: a refinement in space has
        // it at another node of each grid, at the same x.
        int k = -1;
        // Stations are numbered from 1 in the file and from 0 in the header: "2" gives 1, while
        // "", "12" and "x" all end outside 0 to 2 and are refused below.
        const int place = peak[2].size() == 1 ? peak[2][0] - '1' : -1;
        if (place >= 0 && place < 3)
            for (int s : distinctStations(h)) {
                const ShownValue& x = h.x[static_cast<std::size_t>(s)];
                const ShownValue& own = h.x[static_cast<std::size_t>(place)];
                // Takes the first listed station that is the place itself or has the same x. A
                // place that distinctStations does not list thus still reaches the listed station
                // at its position.
                if (k < 0 && (s == place || (x.shown && own.shown && x.value == own.value))) k = s;
            }
        if (k < 0) return fileError(a.gci, "station " + printable(peak[2]) + " is not a station of " + printable(report.file));
        PeakBand b;
        b.station = k;
        std::string gci = peak[13];
        // A cell such as "<0.05" is a bound, not an estimate: the sign is remembered in
        // belowResolution and removed, so that 0.05 can be read as a number.
        b.belowResolution = !gci.empty() && gci[0] == '<';
        if (b.belowResolution) gci.erase(0, 1);
        if (!csvNumber(peak[8], b.peak) || !csvNumber(gci, b.gci)) continue;  // not estimated: no bar
        bool timed = false;
        // Looks for the time of the same variant, family and station, again in the column of the
        // fine grid. Without a readable time the bar has no place on the axis and is left out.
        for (const auto& time : rows)
            if (time[0] == peak[0] && time[1] == peak[1] && time[2] == peak[2] && time[5] == "peak_time_s")
                timed = csvNumber(time[8], b.time);
        if (!timed) continue;
        // For "<0.05" the label is "GCI below 0.05 m3/s". Otherwise the percentage is preferred,
        // as in "GCI 1.8 %", and the value in m3/s is used when that cell is empty.
        b.label = b.belowResolution ? "GCI below " + gci + " m3/s"
                                    : "GCI " + (peak[12].empty() ? gci + " m3/s" : peak[12] + " %");
        bands.push_back(b);
    }
    if (!any)
        return fileError(a.gci, "no line of the " + family + " family" +
                                    (variant.empty() ? std::string() : " of variant " + printable(variant)));
    return exitSuccess;
}

// Unlike runSummary it stops at the first report that fails, so a figure is never drawn with one
// of the named reports missing.
int runPlot(const Arguments& a, PlotFormat format) {
    auto stream = std::make_unique<ReportStream>();
    std::vector<std::unique_ptr<PlotReport>> reports;
    for (const std::string& file : a.files) {
        ReportHeader header;
        std::string error;
        if (!openReport(file.c_str(), *stream, header, error)) return fileError(file, error);
        auto report = std::make_unique<PlotReport>();
        report->file = file;
        bool read = readPlotReport(*stream, header, *report, error);
        closeReport(*stream);
        if (!read) return fileError(file, error);
        // A report may be well formed and still have nothing to draw, when it has no rows or no
        // time that can be read.
        if (report->summary.rows == 0 || !report->anyTime) return fileError(file, "the table has no row to draw");
        reports.push_back(std::move(report));
    }
    std::string error;
    if (!sameStations(reports, error)) return fileError(a.files[0], error);
    // The legend and the colours in the order of the data in which the
    // reports differ, not of the names given (n-0.025 sorts before n-0.02).
    std::vector<const ReportHeader*> headers;
    // These pointers stay valid while the reports are reordered below, because the unique_ptrs
    // move and the PlotReport objects do not.
    for (const auto& report : reports) headers.push_back(&report->summary.header);
    std::vector<std::unique_ptr<PlotReport>> ordered;
    // Moves each report out of the old list, so the order has to name every index exactly once.
    // From here on reports[0] is the first in the order of the data, which need not be the first
    // file named; the observed series and the bands are matched to it.
    for (std::size_t i : orderByData(headers)) ordered.push_back(std::move(reports[i]));
    reports = std::move(ordered);
    PlotExtras extras;
    // Declared outside the block that fills it because `extras` keeps only its address, which has
    // to be valid until the figure is drawn.
    ObservedSeries observed;
    if (!a.observed.empty()) {
        const int status = readObserved(a, *reports[0], observed);
        if (status != exitSuccess) return status;
        extras.observed = &observed;
    }
    if (!a.gci.empty()) {
        const int status = readPeakBands(a, *reports[0], extras.bands);
        if (status != exitSuccess) return status;
    }
    if (!drawHydrographs(reports, a.output, format, error, extras)) return fileError(a.output, error);
    // Given only once the figure has been written, so a failed plot shows its error alone.
    for (const auto& report : reports) warnUnstable(report->file, report->summary);
    return exitSuccess;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG) and is told, rather than
    // the signal ending the program with the output half written; so does a
    // write to a pipe whose reader has gone (EPIPE).
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    // Views into argv, which lasts as long as the program; what is kept goes into the strings of
    // Arguments.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    // Help and version are looked for before anything is checked, so they work after an unknown
    // command too. After "--" they are file names: "csv -- --help" reads a file called --help.
    for (std::string_view arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h")
            return printAndClose(withLineEnds(std::string(usageText) + "\n" + std::string(helpText)), exitSuccess);
        if (arg == "--version") return printAndClose(withLineEnds("canal-results " CANAL_VERSION "\n"), exitSuccess);
    }

    Arguments a;
    a.command = args[0];
    if (a.command != "summary" && a.command != "csv" && a.command != "plot")
        return usageError("unknown command '" + printable(a.command) + "'");
    // Once set, each remaining argument is a file, including "-o" and a second "--".
    bool onlyFiles = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && arg == "-o" && a.command != "summary") {
            // The next argument is taken as the name whatever it looks like, and ++i keeps it from
            // being parsed again. For summary, -o does not reach this branch and ends as an
            // unknown option.
            if (a.hasOutput) return usageError("-o given twice");
            if (i + 1 == args.size() || args[i + 1].empty()) return usageError("-o needs a file name");
            a.output = args[++i];
            a.hasOutput = true;
        } else if (!onlyFiles && a.command == "plot" &&
                   (arg == "--observed" || arg == "--observed-station" || arg == "--gci" || arg == "--gci-family" ||
                    arg == "--gci-variant")) {
            // Picks the field once, so the checks for a repeated option and a missing value are
            // shared by all five. An option added to the condition needs a case here, or it would
            // land in gciVariant.
            std::string& value = arg == "--observed"           ? a.observed
                                 : arg == "--observed-station" ? a.observedStation
                                 : arg == "--gci"              ? a.gci
                                 : arg == "--gci-family"       ? a.gciFamily
                                                               : a.gciVariant;
            if (!value.empty()) return usageError(std::string(arg) + " given twice");
            if (i + 1 == args.size() || args[i + 1].empty()) return usageError(std::string(arg) + " needs a value");
            value = args[++i];
        } else if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to be an option and is taken as a file.
            return usageError("unknown option '" + printable(arg) + "' for " + a.command);
        } else {
            a.files.emplace_back(arg);
        }
    }
    if (a.files.empty()) return usageError(a.command + " needs a results file");
    if (a.command == "csv" && a.files.size() > 1)
        return usageError("one results file only, '" + printable(a.files[1]) + "' is one too many");

    // Only plot sets and uses this; the starting value has no effect on the other commands.
    PlotFormat format = PlotFormat::svg;
    if (a.command == "plot") {
        if (!a.hasOutput) {
            // The default name comes from one input, so an overlay has no obvious name and must be
            // given one.
            if (a.files.size() > 1) return usageError("plot of several reports needs -o OUT");
            a.output = defaultPlotName(a.files[0]);
        }
        if (a.files.size() > mostOverlaidReports)
            return usageError("at most " + std::to_string(mostOverlaidReports) + " reports in one figure, " +
                              std::to_string(a.files.size()) + " given");
        if (!a.observedStation.empty() && a.observed.empty())
            return usageError("--observed-station needs --observed");
        if ((!a.gciFamily.empty() || !a.gciVariant.empty()) && a.gci.empty())
            return usageError(std::string(a.gciFamily.empty() ? "--gci-variant" : "--gci-family") + " needs --gci");
        if (!a.gciFamily.empty() && a.gciFamily != "time" && a.gciFamily != "space-time")
            return usageError("--gci-family '" + printable(a.gciFamily) + "': time or space-time");
        // The limit of four digits is what lets readObserved convert the text without a range
        // check. Both conditions are skipped when the option was not given.
        if (!a.observedStation.empty() &&
            (a.observedStation.find_first_not_of("0123456789") != std::string::npos || a.observedStation.size() > 4))
            return usageError("--observed-station '" + printable(a.observedStation) + "': a node number");
        if (!plotFormatOf(a.output, format))
            return usageError("cannot tell the format of '" + printable(a.output) + "': name it .svg, .png or .pdf");
    }

    // Never the input itself as the output, whatever its name (a hard link,
    // a symbolic link, standard output redirected to it).
    if (refuseInputAsOutput(a, a.command == "summary" ? std::string() : a.output)) return exitFailure;
    // refuseInputAsOutput looks only at the reports, so the two side files of plot are compared
    // here. Both are empty for summary and csv, and the loop then does nothing.
    for (const std::string* input : {&a.observed, &a.gci})
        if (!input->empty() && isSameFile(*input, a.output)) {
            reportError(printable(a.output) + " is the input file " + printable(*input) + " itself: nothing written");
            return exitFailure;
        }

    if (a.command == "summary") return runSummary(a);
    if (a.command == "csv") return runCsv(a);
    return runPlot(a, format);
}

}  // namespace canal::results
