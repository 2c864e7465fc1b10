#include "results/command_line.hpp"

#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "results/csv.hpp"
#include "results/output.hpp"
#include "results/plot.hpp"
#include "results/report.hpp"
#include "results/summary.hpp"

#ifndef CANAL_VERSION
#define CANAL_VERSION "unknown"
#endif

namespace canal::results {
namespace {

constexpr std::string_view usageText =
    "Usage: canal-results summary FILE\r\n"
    "       canal-results csv FILE [-o OUT]\r\n"
    "       canal-results plot FILE [-o OUT]\r\n"
    "       canal-results --help | --version\r\n";

constexpr std::string_view helpText =
    "Reads a results report written by canal.\r\n"
    "\r\n"
    "Commands:\r\n"
    "  summary FILE         peak discharge, largest depth and velocity at each\r\n"
    "                       station, travel time and attenuation of the peak\r\n"
    "                       along the channel, and how the run ended\r\n"
    "  csv FILE [-o OUT]    the table as CSV, one line per station and time:\r\n"
    "                       time_s,station,node,x_m,Q_m3s,H_m,U_ms\r\n"
    "                       (standard output unless -o is given)\r\n"
    "  plot FILE [-o OUT]   discharge, depth and velocity against time, one line\r\n"
    "                       per station; OUT ends in .svg, .png or .pdf\r\n"
    "                       (FILE with .svg for its extension unless -o is given)\r\n"
    "\r\n"
    "Options:\r\n"
    "  -o OUT               the file to write\r\n"
    "  --help               show this help and exit\r\n"
    "  --version            show the version and exit\r\n"
    "\r\n"
    "Exit status: 0 done, 1 a file that cannot be read or written or is not a\r\n"
    "results report, 2 a command line that is not understood.\r\n";

void writeTo(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t done = ::write(fd, text.data(), text.size());
        if (done <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}

void writeStdout(std::string_view text) { writeTo(STDOUT_FILENO, text); }

int usageError(const std::string& message) {
    reportError(message);
    std::string usage(usageText);
    usage += "Try 'canal-results --help' for more.\r\n";
    writeTo(STDERR_FILENO, usage);
    return exitUsage;
}

int fileError(const std::string& path, const std::string& reason) {
    reportError(path + ": " + reason);
    return exitFailure;
}

struct Arguments {
    std::string command;
    std::string file;
    std::string output;
    bool hasOutput = false;
};

int runSummary(const Arguments& a, ReportStream& stream, const ReportHeader& header) {
    ReportSummary summary;
    std::string error;
    bool read = summariseReport(stream, header, summary, error);
    closeReport(stream);
    if (!read) return fileError(a.file, error);
    writeStdout(formatSummary(summary, a.file));
    return exitSuccess;
}

int runCsv(const Arguments& a, ReportStream& stream, const ReportHeader& header) {
    static OutputFile out;
    std::string error;
    if (!openOutput(a.output, out, error)) {
        closeReport(stream);
        return fileError(a.output, error);
    }
    CsvCounts counts;
    ReportEnd how;
    bool read = convertToCsv(stream, header, out, counts, how, error);
    closeReport(stream);
    std::string writeError;
    bool written = closeOutput(out, writeError);
    if (!read) return fileError(a.file, error);
    if (!written) return fileError(a.hasOutput ? a.output : std::string("standard output"), writeError);
    if (counts.emptyCells > 0)
        reportError(a.file + ": " + std::to_string(counts.emptyCells) +
                    (counts.emptyCells == 1 ? " cell is" : " cells are") +
                    " left empty: the report shows asterisks there (values too wide for their fields)");
    return exitSuccess;
}

int runPlot(const Arguments& a, ReportStream& stream, const ReportHeader& header, PlotFormat format) {
    Hydrographs series;
    ReportEnd how;
    std::string error;
    bool read = collectHydrographs(stream, series, how, error);
    closeReport(stream);
    if (!read) return fileError(a.file, error);
    if (series.T.empty()) return fileError(a.file, "the table has no row to draw");
    if (!drawHydrographs(header, series, a.output, format, error)) return fileError(a.output, error);
    return exitSuccess;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    for (std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            writeStdout(usageText);
            writeStdout("\r\n");
            writeStdout(helpText);
            return exitSuccess;
        }
        if (arg == "--version") {
            writeStdout("canal-results " CANAL_VERSION "\r\n");
            return exitSuccess;
        }
    }

    Arguments a;
    a.command = args[0];
    if (a.command != "summary" && a.command != "csv" && a.command != "plot")
        return usageError("unknown command '" + a.command + "'");
    bool haveFile = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-o" && a.command != "summary") {
            if (a.hasOutput) return usageError("-o given twice");
            if (i + 1 == args.size()) return usageError("-o needs a file name");
            a.output = args[++i];
            a.hasOutput = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + std::string(arg) + "' for " + a.command);
        } else if (!haveFile) {
            a.file = arg;
            haveFile = true;
        } else {
            return usageError("one results file only, '" + std::string(arg) + "' is one too many");
        }
    }
    if (!haveFile) return usageError(a.command + " needs a results file");

    PlotFormat format = PlotFormat::svg;
    if (a.command == "plot") {
        if (!a.hasOutput) a.output = defaultPlotName(a.file);
        if (!plotFormatOf(a.output, format))
            return usageError("cannot tell the format of '" + a.output + "': name it .svg, .png or .pdf");
    }

    static ReportStream stream;
    ReportHeader header;
    std::string error;
    if (!openReport(a.file.c_str(), stream, header, error)) return fileError(a.file, error);
    if (a.command == "summary") return runSummary(a, stream, header);
    if (a.command == "csv") return runCsv(a, stream, header);
    return runPlot(a, stream, header, format);
}

}  // namespace canal::results
