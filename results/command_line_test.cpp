// canal-results as a user runs it: help, version, usage and file errors, and
// the reports that canal itself writes for the examples.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "results/test_program.hpp"
#include "results/test_report.hpp"

namespace canal::results {
namespace {

using namespace test;

TEST(CommandLine, HelpAndVersionOnStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        auto run = runExecutable({CANAL_RESULTS_EXE, option});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.starts_with("Usage: canal-results summary FILE...\n")) << run.out;
        EXPECT_NE(run.out.find("time_s,station,node,x_m,Q_m3s,H_m,U_ms"), std::string::npos);
    }
    auto run = runExecutable({CANAL_RESULTS_EXE, "--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.out.starts_with("canal-results ") && run.out.ends_with("\n") && run.out.find('\r') == std::string::npos) << run.out;
}

TEST(CommandLine, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"draw", "r.txt"},
        {"summary"},
        {"csv", "a.txt", "b.txt"},
        {"csv", "r.txt", "-o"},
        {"csv", "r.txt", "-o", ""},  // an empty name is no name, not standard output
        {"csv", "r.txt", "-o", "a.csv", "-o", "b.csv"},
        {"summary", "r.txt", "-o", "s.txt"},
        {"plot", "r.txt", "--colour"},
        {"plot", "r.txt", "-o", "r.gif"},
        {"plot", "a.txt", "b.txt"},  // several reports need -o
        {"csv", "--", "a.txt", "b.txt"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {CANAL_RESULTS_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        auto run = runExecutable(argv);
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("canal-results: ")) << run.err;
        EXPECT_NE(run.err.find("Usage: canal-results"), std::string::npos);
    }
}

TEST(CommandLine, FileErrorsAreOneLineNamingTheFile) {
    TempDir dir;
    writeFile(dir.file("empty.txt"), "");
    writeFile(dir.file("notes.txt"), "a flood went by\r\n");
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("missing.txt"), "No such file or directory"},
        {dir.path(), "Is a directory"},
        {dir.file("empty.txt"), "empty file, not a results report"},
        {dir.file("notes.txt"), "not a results report (it does not begin with the report title)"},
    };
    for (const auto& [file, reason] : cases) {
        for (const char* command : {"summary", "csv", "plot"}) {
            SCOPED_TRACE(file + " " + command);
            std::vector<std::string> argv = {CANAL_RESULTS_EXE, command, file};
            if (std::string(command) != "summary") argv.insert(argv.end(), {"-o", dir.file("out.svg")});
            auto run = runExecutable(argv);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "canal-results: " + file + ": " + reason + "\n");
        }
    }
}

// A file name from outside (a report, an output, an option) reaches the
// terminal in a message: its control characters and the bytes that are not
// UTF-8 are escaped, so that a message is one line and never a command.
TEST(CommandLine, OutsideTextInMessagesIsEscaped) {
    TempDir dir;
    const std::string hostile = "x\x1b[31m\r\nfake: line\xff";
    const std::string shown = "x\\x1b[31m\\r\\nfake: line\\xff";
    const std::string report = dir.file(hostile + ".txt"), reportShown = dir.file(shown + ".txt");
    writeFile(report, reportText(floodRows(), normalEnd));
    // Asterisks in one cell, and an oscillation at station 3.
    const std::string wide = dir.file(hostile + "-wide.txt"), wideShown = dir.file(shown + "-wide.txt");
    std::vector<std::string> rows = triangleRows(2400, 2.0);
    rows[3] = rowLine(30, {{{1234567.0, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}});
    writeFile(wide, reportText(rows, normalEnd));
    HeaderTexts elsewhere;
    elsewhere.stations(1, 4, 11, 100);
    const std::string other = dir.file("other.txt");
    writeFile(other, reportText(floodRows(), normalEnd, elsewhere));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string firstLine;  // of standard error, without "canal-results: "
    };
    const Case cases[] = {
        {{"summary", dir.file(hostile)}, 1, dir.file(shown) + ": No such file or directory"},
        {{hostile, "r.txt"}, 2, "unknown command '" + shown + "'"},
        {{"csv", "-\x1b[2J"}, 2, "unknown option '-\\x1b[2J' for csv"},
        {{"csv", report, hostile}, 2, "one results file only, '" + shown + "' is one too many"},
        {{"plot", report, "-o", hostile}, 2, "cannot tell the format of '" + shown + "': name it .svg, .png or .pdf"},
        {{"csv", report, "-o", report}, 1, reportShown + " is the input file " + reportShown + " itself: nothing written"},
        {{"csv", wide, "-o", dir.file("wide.csv")}, 0,
         wideShown + ": 1 cell is left empty: the report shows asterisks there (values too wide for their fields)"},
        {{"plot", other, report, "-o", dir.file("o.svg")}, 1,
         other + ": its stations (x = 0.000 m, x = 300.000 m, x = 1000.000 m) are not those of " +
             reportShown + " (x = 0.000 m, x = 500.000 m, x = 1000.000 m): an overlay needs the same stations, in "
                           "the same order"},
        {{"summary", report, wide}, 3,
         ""},  // the warning is in the summary: nothing on standard error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.firstLine);
        std::vector<std::string> argv = {CANAL_RESULTS_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto run = runExecutable(argv);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_EQ(run.err.substr(0, run.err.find("\n")), c.firstLine.empty() ? "" : "canal-results: " + c.firstLine);
        EXPECT_EQ(run.err.find_first_of("\x1b\xff"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find_first_of("\x1b\xff"), std::string::npos) << run.out;
    }
    // The warning of an unstable report names it, escaped, on standard error.
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", wide, "-o", dir.file("wide.csv")});
    EXPECT_NE(run.err.find("\ncanal-results: " + wideShown + ": WARNING: the results are numerically unstable"),
              std::string::npos)
        << run.err;
    // The summary names the report on standard output the same way.
    run = runExecutable({CANAL_RESULTS_EXE, "summary", report});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Report        " + reportShown + "\n")) << run.out;
}

// Reports of every kind together: a report that cannot be read gives 1
// whatever the others are, else an unstable one gives 3 (summary), else 0;
// runs stopped early or cut short are done. Every readable report is still
// summarised, and each unreadable one has its line on standard error, in
// the order given.
TEST(CommandLine, TheExitStatusOfAMixtureOfReports) {
    TempDir dir;
    std::vector<std::string> damaged = floodRows();
    damaged[12] = "   damaged";
    const std::pair<std::string, std::string> files[] = {
        {"calm.txt", reportText(floodRows(), normalEnd)},
        {"wobbly.txt", reportText(triangleRows(2400, 2.0), normalEnd)},
        {"stopped.txt", reportText(floodRows(), courantEnd)},
        {"cut.txt", reportText(floodRows(), {}) + floodRows()[0].substr(0, 40)},
        {"damaged.txt", reportText(damaged, normalEnd)},
        {"notes.txt", "a flood went by\r\n"},
    };
    for (const auto& [name, text] : files) writeFile(dir.file(name), text);
    const std::map<std::string, std::string> reasons = {
        {"missing.txt", "No such file or directory"},
        {"damaged.txt", "line 37 is neither a table row nor part of an end message"},
        {"notes.txt", "not a results report (it does not begin with the report title)"},
    };
    struct Case {
        std::vector<std::string> reports;
        int summary;
        int plot;
    };
    const Case cases[] = {
        {{"calm.txt"}, 0, 0},
        {{"stopped.txt"}, 0, 0},
        {{"cut.txt"}, 0, 0},
        {{"wobbly.txt"}, 3, 0},
        {{"calm.txt", "stopped.txt", "cut.txt"}, 0, 0},
        {{"calm.txt", "wobbly.txt"}, 3, 0},
        {{"wobbly.txt", "calm.txt"}, 3, 0},
        {{"stopped.txt", "wobbly.txt", "cut.txt"}, 3, 0},
        {{"calm.txt", "missing.txt"}, 1, 1},
        {{"missing.txt", "wobbly.txt"}, 1, 1},
        {{"wobbly.txt", "missing.txt"}, 1, 1},
        {{"wobbly.txt", "damaged.txt", "calm.txt"}, 1, 1},
        {{"stopped.txt", "notes.txt", "wobbly.txt", "missing.txt"}, 1, 1},
        {{"missing.txt", "notes.txt"}, 1, 1},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& r : c.reports) what += r + " ";
        SCOPED_TRACE(what);
        std::vector<std::string> argv = {CANAL_RESULTS_EXE, "summary"};
        for (const std::string& r : c.reports) argv.push_back(dir.file(r));
        auto run = runExecutable(argv);
        EXPECT_EQ(run.exitStatus, c.summary);
        std::string errors;
        std::size_t readable = 0;
        for (const std::string& r : c.reports) {
            auto reason = reasons.find(r);
            if (reason == reasons.end()) {
                EXPECT_NE(run.out.find(dir.file(r)), std::string::npos) << r << " is summarised";
                ++readable;
            } else {
                errors += "canal-results: " + dir.file(r) + ": " + reason->second + "\n";
                EXPECT_EQ(run.out.find(dir.file(r)), std::string::npos) << r << " is not summarised";
            }
        }
        EXPECT_EQ(run.err, errors);
        EXPECT_EQ(run.out.empty(), readable == 0);
        // Several reports given make one table, even when only one of them
        // can be read; one report alone its own summary.
        if (readable > 0) {
            EXPECT_TRUE(run.out.starts_with(c.reports.size() > 1 ? "Report  File, data that differ, run end\n"
                                                                 : "Report        " + dir.file(c.reports[0]) + "\n"))
                << run.out;
        }

        // The figure of them all: any report that cannot be read leaves no
        // figure; an unstable one is drawn with its warning, exit 0.
        argv = {CANAL_RESULTS_EXE, "plot"};
        for (const std::string& r : c.reports) argv.push_back(dir.file(r));
        argv.insert(argv.end(), {"-o", dir.file("all.svg")});
        ::unlink(dir.file("all.svg").c_str());
        run = runExecutable(argv);
        EXPECT_EQ(run.exitStatus, c.plot) << run.err;
        bool exists = false;
        readFile(dir.file("all.svg"), &exists);
        EXPECT_EQ(exists, c.plot == 0);
        EXPECT_EQ(run.err.find("WARNING") != std::string::npos, c.plot == 0 && c.summary == 3) << run.err;
    }
}

// Runs canal on an example's answers in `dir`; returns the results file.
std::string runExample(const TempDir& dir, const std::string& example) {
    std::string answers = readFile(std::string(CANAL_SOURCE_DIR) + "/examples/" + example);
    auto run = runExecutable({CANAL_EXE}, answers, dir.path());
    // canal ends with 2 when the scheme stopped the run with an error message.
    EXPECT_EQ(run.exitStatus, example == "courant.txt" ? 2 : 0) << run.err;
    std::string name = answers.substr(0, answers.find_last_not_of("\r\n") + 1);
    name = name.substr(name.find_last_of('\n') + 1);
    return dir.file(name);
}

TEST(CommandLine, ReadsTheReportsOfCanalRuns) {
    const std::pair<const char*, const char*> examples[] = {
        {"rectangle.txt", "normal end"}, {"trapezoid.txt", "normal end"},
        {"triangle.txt", "normal end"},  {"courant.txt", "Courant stop"},
    };
    for (const auto& [example, end] : examples) {
        SCOPED_TRACE(example);
        TempDir dir;
        std::string report = runExample(dir, example);
        auto summary = runExecutable({CANAL_RESULTS_EXE, "summary", report});
        EXPECT_EQ(summary.exitStatus, 0) << summary.err;
        EXPECT_NE(summary.out.find("Run end       " + std::string(end) + "\n"), std::string::npos)
            << summary.out;

        auto csv = runExecutable({CANAL_RESULTS_EXE, "csv", report});
        EXPECT_EQ(csv.exitStatus, 0) << csv.err;
        EXPECT_TRUE(csv.out.starts_with("time_s,station,node,x_m,Q_m3s,H_m,U_ms\n"));
        // Three CSV lines for each table row: the rows are the report's lines
        // between the 24 header lines and the end message.
        std::string text = readFile(report);
        std::size_t lines = 0, rows = 0;
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
        std::size_t start = 0;
        for (int i = 0; i < 24; ++i) start = text.find("\r\n", start) + 2;
        for (std::size_t at = start; at < text.size() && text.compare(at, 3, "   ") == 0;
             at = text.find("\r\n", at) + 2)
            ++rows;
        std::size_t csvLines = 0;
        for (std::size_t at = 0; (at = csv.out.find("\n", at)) != std::string::npos; at += 1) ++csvLines;
        EXPECT_EQ(csv.out.find('\r'), std::string::npos);
        EXPECT_GT(rows, 0u);
        EXPECT_EQ(csvLines, 1 + 3 * rows) << lines;

        auto plot = runExecutable({CANAL_RESULTS_EXE, "plot", report, "-o", dir.file("figure.png")});
        EXPECT_EQ(plot.exitStatus, 0) << plot.err;
        EXPECT_EQ(readFile(dir.file("figure.png")).substr(0, 4), "\x89PNG");
    }
}

// The CSV ends its lines as the platform does (LF), so that a Unix tool
// reads its last field as a number: awk counts the rows of the rectangle
// whose velocity is above 1.5 m/s as the report's own fields give them.
TEST(CommandLine, TheCsvSuitsUnixTools) {
    TempDir dir;
    const std::string report = runExample(dir, "rectangle.txt");
    const std::string text = readFile(report);
    // The report's rows: after the 24 header lines, each "   " + T (10) and
    // per station "     " + Q (10) + " " + H (10) + " " + U (10).
    int above = 0;
    std::size_t at = 0;
    for (int i = 0; i < 24; ++i) at = text.find("\r\n", at) + 2;
    for (; at < text.size() && text.compare(at, 3, "   ") == 0; at = text.find("\r\n", at) + 2)
        for (std::size_t k = 0; k < 3; ++k) above += std::stod(text.substr(at + 40 + 37 * k, 10)) > 1.5;
    EXPECT_EQ(above, 11);
    auto run = runExecutable({"/bin/sh", "-c",
                              "'" + std::string(CANAL_RESULTS_EXE) + "' csv '" + report +
                                  "' | awk -F, 'NR>1 && $7 > 1.5' | wc -l"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(std::stoi(run.out), above);
}

}  // namespace
}  // namespace canal::results
