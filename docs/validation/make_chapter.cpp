// Writes the figures of the manual's validation chapter: runs every case,
// puts each table between its markers in docs/manual.md and draws the
// pictures with canal-results. With --check it writes nothing and tells
// whether the manual and the pictures are what the runs give (exit 1 if not);
// without --results (canal-results is not built) it checks the tables alone.
//
// The estimate of canal-sweep verify is written and checked where --sweep
// gives canal-sweep.
//
//   make_chapter --canal EXE --results EXE [--sweep EXE] --cases DIR --manual FILE --pictures DIR
//   make_chapter --canal EXE [--results EXE] [--sweep EXE] --cases DIR --manual FILE --pictures DIR --check

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docs/validation/cases.hpp"
#include "tests/util/process.hpp"

namespace canal::validation {
namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A relative difference in per cent, with its sign.
std::string percent(double share, int decimals = 2) {
    // The sign is written by hand and the number printed from its absolute value, so that a true
    // minus sign stands in place of the hyphen printf would give. A share of 0.0123 becomes "+1.23
    // %".
    return (share >= 0 ? "+" : "\u2212") + fixed(std::abs(share) * 100, decimals) + " %";
}

// Whole numbers with a thin space between groups of three digits.
std::string grouped(double value) {
    std::string digits = fixed(std::abs(value), 0);
    // Works from the right, so an insertion never moves a position still to come, whatever number
    // of bytes the thin space takes. For 1234567 the spaces go in at 4 and then at 1, giving 1 234
    // 567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), "\u2009");
    return (value < 0 ? "\u2212" : "") + digits;
}

// A change, with its sign (a true minus sign, as in the per cents).
std::string signedFixed(double value, int decimals) {
    return (value >= 0 ? "+" : "\u2212") + fixed(std::abs(value), decimals);
}

std::string yesNo(bool b) { return b ? "yes" : "no"; }

// One line of a Markdown table: the cells "a" and "b" give "| a | b |". Cells go in as they are,
// so a bar inside a cell would start a new column.
std::string row(const std::vector<std::string>& cells) {
    std::string line = "|";
    for (const std::string& c : cells) line += " " + c + " |";
    return line + "\n";
}

// The line under a table's heading. The count must equal the number of heading cells, or Markdown
// does not take the lines as a table; whoever adds a column changes both.
std::string ruleRow(std::size_t columns) {
    std::string line = "|";
    for (std::size_t i = 0; i < columns; ++i) line += "---|";
    return line + "\n";
}

// Keeps the run of each case by name, so a case that several tables and pictures use is run once.
// It also owns the runs' temporary folders: it must live until the pictures are drawn, because
// their reports are copied from there. The references it hands out stay valid while further cases
// are added, since a std::map does not move its elements.
struct Runs {
    std::map<std::string, Run> byName;
    bool failed = false;
    const Run& operator()(const Setup& setup, const std::string& name) {
        auto found = byName.find(name);
        if (found == byName.end()) {
            found = byName.emplace(name, runCase(setup, name)).first;
            // A failed run is kept like a good one, so its message appears once. The caller still
            // gets a Run, with whatever was read, and learns of the failure from the failed flag,
            // which is never cleared.
            if (!found->second.error.empty()) {
                std::fprintf(stderr, "make_chapter: %s: %s\n", name.c_str(), found->second.error.c_str());
                failed = true;
            }
        }
        return found->second;
    }
};

std::string normalFlowBlock(const Setup& setup, Runs& runs) {
    std::string out = row({"channel", "Qo published (m3/s)", "Qo shown by canal (m3/s)", "to the published digits",
                           "agrees"});
    out += ruleRow(5);
    for (const PublishedChannel& c : publishedChannels) {
        NormalFlow f = normalFlow(runs(setup, c.caseName), c.channel, c.published);
        out += row({f.channel, f.published, f.shown, f.rounded, yesNo(f.agrees)});
    }
    return out;
}

std::string uniformBlock(const Setup& setup, Runs& runs) {
    std::string out = row({"answers", "rows (one a step)", "Q (m3/s)", "H (m)", "U (m/s)", "rows unlike the first",
                           "run end"});
    out += ruleRow(7);
    for (const PublishedChannel& c : publishedChannels) {
        // These are the cases of the normal-flow table, so when that table was made first they
        // come from the cache and canal is not started again.
        const Run& run = runs(setup, c.caseName);
        UniformKept u = uniformKept(run);
        out += row({"`" + u.caseName + ".txt`", std::to_string(u.rows), u.Q, u.H, u.U, std::to_string(u.rowsDiffering),
                    results::describeRunEnd(run.summary.end.how)});
    }
    return out;
}

std::string conservationBlock(const Setup& setup, Runs& runs) {
    const Run& run = runs(setup, "wide");
    Conservation c = conservation(run);
    const results::ReportHeader& h = run.summary.header;
    std::string out = row({"", "x (m)", "flood volume (m3)"});
    out += ruleRow(3);
    out += row({"inflow hydrograph, (QMAX \u2212 Qo)(t' + t'')/2", "", grouped(c.exactInflow)});
    out += row({"station 1, node " + std::string(h.station[0].view()), fixed(h.x[0].value, 0), grouped(c.inflowVolume)});
    out += row({"station 3, node " + std::string(h.station[2].view()), fixed(h.x[2].value, 0), grouped(c.outflowVolume)});
    out += "\n";
    // The share is printed twice, as a percentage of the inflow and as its distance from 1: a
    // share of 0.9995 reads "99.950 %" and "−0.050 %".
    if (c.known)
        out += "The last station gives back " + fixed(c.share * 100, 3) + " % of the volume that entered (" +
               percent(c.share - 1, 3) + ").\n";
    else
        out += "The wave has not passed both stations by the end of the run: no share is known.\n";
    return out;
}

std::string gridBlock(const Setup& setup, Runs& runs) {
    std::vector<Grid> grids;
    // The code below takes grids[0], [1] and [2] as coarse, middle and fine, so gridCases must
    // keep at least three cases in that order.
    for (const char* name : gridCases) grids.push_back(grid(runs(setup, name)));
    std::string out = row({"NDIV", "DX (m)", "DT (s)", "DT / DX (s/m)", "peak at " + fixed(grids[0].peaks[0].x, 0) +
                           " m (m3/s)", "change", "peak at " + fixed(grids[0].peaks[1].x, 0) + " m (m3/s)", "change"});
    out += ruleRow(8);
    for (std::size_t i = 0; i < grids.size(); ++i) {
        const Grid& g = grids[i];
        std::vector<std::string> cells = {std::to_string(g.reaches), fixed(g.DX, 0), fixed(g.DT, 0),
                                          fixed(g.DT / g.DX, 4)};
        for (std::size_t k = 0; k < 2; ++k) {
            cells.push_back(fixed(g.peaks[k].Q, 3));
            // The change is against the next coarser grid, the row above; the first row has none
            // and its cell stays empty.
            cells.push_back(i == 0 ? "" : signedFixed(g.peaks[k].Q - grids[i - 1].peaks[k].Q, 3));
        }
        out += row(cells);
    }
    out += "\n";
    for (std::size_t k = 0; k < 2; ++k) {
        // The ratio of two successive changes shows the order of the scheme: peaks of 200, 208 and
        // 210 change by 8 and then by 2, a ratio of 4, which is second order. This reading holds
        // only while each grid halves both DX and DT.
        const double coarse = grids[1].peaks[k].Q - grids[0].peaks[k].Q;
        const double fine = grids[2].peaks[k].Q - grids[1].peaks[k].Q;
        // The two passes write one sentence: the first opens it and ends with a space, the second
        // joins on with "and by" and closes it.
        out += std::string(k == 0 ? "Halving DX and DT divides the change of the peak by " : "and by ") +
               fixed(coarse / fine, 2) + " at " + fixed(grids[0].peaks[k].x, 0) + " m" +
               (k == 0 ? " " : " (a scheme of first order would divide it by 2, one of second order by 4).\n");
    }
    return out;
}

std::string kinematicBlock(const Setup& setup, Runs& runs) {
    KinematicWave w = kinematicWave(runs(setup, "wide"));
    std::string out = row({"x (m)", "peak Q (m3/s)", "at T (s)", "U at the peak (m/s)", "5U/3 (m/s)"});
    out += ruleRow(5);
    for (const Peak& p : {w.middle, w.end})
        out += row({fixed(p.x, 0), fixed(p.Q, 3), fixed(p.T, 0), fixed(p.U, 3), fixed(5.0 / 3.0 * p.U, 3)});
    out += "\n";
    // The sentence puts the measured speed beside two theoretical ones: 5V/3, which holds for a
    // wide channel where the hydraulic radius equals the depth, and dQ/dA of the real section. The
    // travel time of the reference solver is taken from the first two entries of referenceValues,
    // 11320 - 6420 = 4900 s, so these must remain the two stations of the case "wide".
    out += "The peak travels " + fixed(w.end.x - w.middle.x, 0) + " m in " + fixed(w.end.T - w.middle.T, 0) +
           " s: " + fixed(w.speed, 3) + " m/s, against 5V/3 = " + fixed(w.kinematic, 3) +
           " m/s with V the mean of the two velocities at the peak: the peak travels at " +
           fixed(w.ratio * 100, 1) + " % of 5V/3. Between the two stations the peak attenuates by " +
           fixed(w.attenuation * 100, 1) + " %. At the middle's peak the hydraulic radius is " +
           fixed((1 - w.radiusShare) * 100, 1) + " % below the depth, and the exact speed dQ/dA of this section, " +
           "at the normal depths of the two peak discharges, is " + fixed(w.exact, 3) + " m/s on average (" +
           percent(w.exact / w.kinematic - 1, 1) + " from 5V/3); the peak travels at " +
           fixed(w.speed / w.exact * 100, 1) + " % of it. The reference solver of the next section takes " +
           fixed(referenceValues[1].T - referenceValues[0].T, 0) + " s for the same travel.\n";
    return out;
}

std::string referenceBlock(const Setup& setup, Runs& runs) {
    std::string out = row({"answers", "x (m)", "peak Q, canal (m3/s)", "reference", "difference", "at T, canal (s)",
                           "reference", "difference"});
    out += ruleRow(8);
    for (const ReferenceValue& v : referenceValues) {
        // The station of a reference value counts from 0, as peakAt does: 1 is the middle station
        // of the report and 2 the last.
        ReferencePeak r = referencePeak(runs(setup, v.caseName), v.station, v.Q, v.T);
        out += row({"`" + r.caseName + ".txt`", fixed(r.x, 0), fixed(r.canal.Q, 3), fixed(r.Qref, 2), percent(r.dQ),
                    fixed(r.canal.T, 2), fixed(r.Tref, 0), percent(r.dT)});
    }
    return out;
}

std::string stabilityBlock(const Setup& setup, Runs& runs) {
    // The distances in this heading are fixed text, while the values come from stations 0, 1 and 2
    // of the runs. If the stations of the trapezoid cases change, the heading has to change with
    // them.
    std::string out = row({"DT (s)", "run end", "oscillation at x = 0", "at 2500 m", "at 5000 m", "flagged unstable",
                           "peak at 5000 m (m3/s)"});
    out += ruleRow(7);
    for (const char* name : stabilityCases) {
        Stability s = stability(runs(setup, name));
        // A run that ends badly may have no peak at the last station; a dash then stands in the
        // table in place of a misleading 0.000.
        out += row({fixed(s.DT, 2), s.end, fixed(s.oscillation[0], 2), fixed(s.oscillation[1], 2),
                    fixed(s.oscillation[2], 2), yesNo(s.unstable), s.last.found ? fixed(s.last.Q, 3) : "-"});
    }
    // The bounds are worked out on the first case of the list, the one with the smallest time
    // step, and at its middle station. Another case put first would change the text below the
    // table.
    const Run& stable = runs(setup, stabilityCases[0]);
    StabilityBounds b = stabilityBounds(stable, 1);
    out += "\n";
    // Three limits of DT for one run stand side by side here. The first two use the depth and
    // velocity at the peak; DTMAX uses Co and Uo from the report's header, DX / (Co + |Uo|).
    out += "At the peak at " + fixed(b.peak.x, 0) + " m of the run at DT = " +
           fixed(stable.summary.header.DT.value, 2) + " s (H = " + fixed(b.peak.H, 3) + " m, U = " +
           fixed(b.peak.U, 3) + " m/s, c = " + fixed(b.c, 3) + " m/s, κ = 2 g Jf / U = " + fixed(b.kappa, 4) +
           " 1/s), the friction bound κ DX² / (c + U)² is " + fixed(b.friction, 2) +
           " s, while the Courant test of the interior nodes allows DT up to DX / (4 (c + U)) = " +
           fixed(b.courant, 2) + " s and the dialogue up to DTMAX = " +
           fixed(stable.summary.header.DX.value / (stable.summary.header.Co.value +
                                                   std::abs(stable.summary.header.Uo.value)), 2) +
           " s.\n";
    return out;
}

// Declared ahead because verifyBlock uses it before its definition.
std::vector<std::string> linesOf(const std::string& text);

// canal-sweep verify on the case of the finest grid of the convergence study:
// its answer file written as a case file, and the table verify prints, less
// its last lines (the wall times, the pictures and the folder, which differ
// from run to run), and its verdict. False when it cannot be run.
bool verifyBlock(const Setup& setup, const std::string& sweep, std::string& block) {
    try {
        std::string answers;
        bool read = false;
        answers = test::readFile(setup.casesDir + "/wide-grid-100.txt", &read);
        if (!read) return false;
        std::vector<std::string> a;
        std::istringstream in(answers);
        // Keeps the answer and drops the remark after it: "100 / reaches" gives "100". A line
        // without " /" is kept whole, since substr then runs to its end.
        for (std::string line; std::getline(in, line);) a.push_back(line.substr(0, line.find(" /")));
        // The answers are known by position alone, so the file must have exactly the expected
        // number of lines, with N as the tenth. That answer has no entry in the case file; the
        // others are copied to the keys below by index.
        if (a.size() != 16 || a[9] != "N") return false;
        std::istringstream stationWords(a[13]);
        std::string s1, s2, s3;
        stationWords >> s1 >> s2 >> s3;
        // Answers are pasted in as text, so the numbers keep the digits of the answer file. Only
        // the name of the results file needs quotes in TOML, and the three stations, separated by
        // blanks in the answer, need commas.
        const std::string toml = "[channel]\nB = " + a[0] + "\nZ = " + a[1] + "\nJf = " + a[2] + "\nn = " + a[3] +
                                 "\nhn = " + a[4] + "\nLT = " + a[5] + "\n[inflow]\nrise = " + a[6] +
                                 "\npeak = " + a[7] + "\nfall = " + a[8] + "\n[grid]\nreaches = " + a[10] +
                                 "\n[time]\nstep = " + a[11] + "\nduration = " + a[12] +
                                 "\n[output]\nstations = [" + s1 + ", " + s2 + ", " + s3 + "]\nevery = " + a[14] +
                                 "\nresults = \"" + a[15] + "\"\n";
        const test::TempDir folder;
        test::writeFile(folder.file("wide-grid-100.toml"), toml);
        // The case file and the output folder are named relative to the temporary folder, which is
        // the working directory of the run, so all that verify writes there goes away with the
        // folder.
        const auto run = test::runExecutable(
            {sweep, "verify", "wide-grid-100.toml", "-j", "2", "-o", "verify", "--canal", setup.canal}, {},
            folder.path());
        // Status 3 is accepted beside 0: the table and verdict printed with it still go into the
        // block. Any other status gives up and shows what the program wrote to its error output.
        if (run.exitStatus != 0 && run.exitStatus != 3) {
            std::fprintf(stderr, "make_chapter: canal-sweep verify ended with %d: %s\n", run.exitStatus,
                         run.err.c_str());
            return false;
        }
        std::string table, verdict;
        bool end = false;
        for (const std::string& line : linesOf(run.out)) {
            // Once one of these lines is met, end stays true and nothing more enters the table.
            // The verdict is overwritten by each line, also after that point, so it ends up as the
            // last line printed.
            if (line.rfind("the picture", 0) == 0 || line.rfind("canal-results", 0) == 0 ||
                line.find(" runs on ") != std::string::npos)
                end = true;
            if (!end && line.rfind("  canal-results ", 0) != 0) table += line + "\n";
            verdict = line;
        }
        while (table.size() > 1 && table[table.size() - 2] == '\n') table.pop_back();
        // Blank lines at the end of the table have been trimmed to one newline by now, so the
        // verdict follows directly. Four spaces before a line make it a code block in Markdown;
        // empty lines get none, which avoids trailing blanks. The command shown leaves out the -j
        // and --canal options of the real run.
        block = "    $ canal-sweep verify wide-grid-100.toml -o verify\n";
        for (const std::string& line : linesOf(table + verdict + "\n")) block += (line.empty() ? "" : "    ") + line + "\n";
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Replaces the text between "<!-- begin NAME -->" and "<!-- end NAME -->".
bool replaceBlock(std::string& text, const std::string& name, const std::string& content) {
    const std::string begin = "<!-- begin " + name + " -->\n", end = "<!-- end " + name + " -->";
    const std::size_t b = text.find(begin);
    // The end marker is looked for only after the begin marker, and a missing begin marker passes
    // npos on, so one test covers both. In either case the text is left untouched.
    const std::size_t e = b == std::string::npos ? b : text.find(end, b);
    if (e == std::string::npos) {
        std::fprintf(stderr, "make_chapter: the manual has no block %s\n", name.c_str());
        return false;
    }
    // Only what lies between the markers is replaced, so the next run finds them again. The begin
    // marker includes its newline; the content must end with one too, or the end marker would no
    // longer stand on a line of its own.
    text.replace(b + begin.size(), e - b - begin.size(), content);
    return true;
}

bool readWhole(const std::string& path, std::string& text) {
    bool read = false;
    text = test::readFile(path, &read);
    return read;
}

// Written aside and renamed: the manual is whole, old or new, whatever fails.
bool writeWhole(const std::string& path, const std::string& text) {
    const std::string aside = path + ".new";
    // The new file lies beside the old one, so the rename stays within one file system. Binary
    // mode keeps the line ends as they are in the text.
    std::ofstream out(aside, std::ios::binary);
    out << text;
    // Closed before the test below, because a full disk may show only when the last buffered bytes
    // are written out. The stream's state then covers opening, writing and closing together.
    out.close();
    std::error_code error;
    if (out) std::filesystem::rename(aside, path, error);
    if (!out || error) {
        std::filesystem::remove(aside, error);
        return false;
    }
    return true;
}

// canal-results plot REPORT... -o OUT, with the reports copied side by side
// into a folder of their own and named there by their file names alone: the
// figure shows the names, and the runs' folders are temporary. True when it
// exits 0.
bool plot(const std::string& exe, const std::vector<std::string>& reports, const std::string& out) {
    try {
        const test::TempDir folder;
        std::vector<std::string> argv = {exe, "plot"};
        for (const std::string& report : reports) {
            const std::string name = std::filesystem::path(report).filename().string();
            std::error_code error;
            // copy_file does not overwrite, so two reports with the same file name make the plot
            // fail instead of drawing one of them twice. The names come from the cases and differ
            // as long as the cases do.
            if (!std::filesystem::copy_file(report, folder.file(name), error)) return false;
            argv.push_back(name);
        }
        argv.push_back("-o");
        // The program runs in the temporary folder, so a relative output path is first made
        // absolute against the caller's own directory.
        argv.push_back(std::filesystem::absolute(out).string());
        return test::runExecutable(argv, {}, folder.path()).exitStatus == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// A newline at the end of the text does not give an extra empty line, and an empty text gives no
// lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first lines where the manual and the chapter the runs give part.
void showDifference(const std::string& kept, const std::string& made) {
    // Up to five lines of each text are printed from the first that differs, "-" for the manual as
    // it is and "+" for what the runs give. If one text is merely the beginning of the other, only
    // the longer one has lines to show.
    const std::vector<std::string> a = linesOf(kept), b = linesOf(made);
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    std::fprintf(stderr, "first difference at line %zu:\n", first + 1);
    for (std::size_t i = first; i < a.size() && i < first + 5; ++i) std::fprintf(stderr, "- %s\n", a[i].c_str());
    for (std::size_t i = first; i < b.size() && i < first + 5; ++i) std::fprintf(stderr, "+ %s\n", b[i].c_str());
}

// A picture and the cases it draws; their order is the order of the reports on the command line of
// canal-results.
struct Picture {
    const char* file;
    std::vector<const char*> cases;
};

// Returns 0 when all is well, 1 when a check finds a difference, and 2 when the work could not be
// done. The tables are first built in a copy of the manual in memory, then the pictures are drawn,
// and the manual is written last.
int makeChapter(int argc, char** argv) {
    std::map<std::string, std::string> option;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        // An option takes the next argument as its value, whatever that is, and the index steps
        // over it. An option at the very end has no value and is passed over; if it is a required
        // one, the loop below notices that it is absent.
        if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (argv[i][0] == '-' && i + 1 < argc) option[argv[i]] = argv[i + 1], ++i;
    }
    // The pictures need canal-results: a check without it checks the tables alone.
    const bool drawing = option.count("--results") > 0;
    for (const char* needed : {"--canal", "--cases", "--manual", "--pictures"}) {
        if (!option.count(needed) || (!check && !drawing)) {
            std::fprintf(stderr,
                         "usage: make_chapter --canal EXE --results EXE --cases DIR --manual FILE --pictures DIR\n"
                         "       make_chapter --canal EXE [--results EXE] --cases DIR --manual FILE --pictures DIR "
                         "--check\n");
            return 2;
        }
    }
    const Setup setup{option["--canal"], option["--cases"]};
    Runs runs;

    std::string manual;
    if (!readWhole(option["--manual"], manual)) {
        std::fprintf(stderr, "make_chapter: cannot read %s\n", option["--manual"].c_str());
        return 2;
    }
    std::string made = manual;
    // The original text is kept for the comparison at the end. Each table is computed before its
    // markers are looked for, and the chain stops at the first block the manual lacks, so later
    // cases are then not run.
    bool ok = replaceBlock(made, "normal-flow", normalFlowBlock(setup, runs)) &&
              replaceBlock(made, "uniform-flow", uniformBlock(setup, runs)) &&
              replaceBlock(made, "conservation", conservationBlock(setup, runs)) &&
              replaceBlock(made, "grid-convergence", gridBlock(setup, runs)) &&
              replaceBlock(made, "kinematic-wave", kinematicBlock(setup, runs)) &&
              replaceBlock(made, "reference", referenceBlock(setup, runs)) &&
              replaceBlock(made, "stability", stabilityBlock(setup, runs)) &&
              replaceBlock(made, "stability-threshold",
                           "A station whose oscillation is above " + fixed(results::unstableOscillation, 1) +
                               " is called unstable.\n");
    // Tested after all the tables, so one call reports every failed case it reached. A failed run
    // leaves default values in its tables, and returning here keeps them out of the manual.
    if (!ok || runs.failed) return 2;
    // The estimate of canal-sweep verify needs it built.
    if (option.count("--sweep")) {
        std::string block;
        if (!verifyBlock(setup, option["--sweep"], block) || !replaceBlock(made, "grid-convergence-verify", block))
            return 2;
    } else {
        std::fprintf(stderr, "make_chapter: canal-sweep is not given: its grid-convergence estimate is not checked\n");
    }

    // All these cases have already run for the tables, so the pictures use the same reports and
    // start no further runs.
    const Picture pictures[] = {
        {"grid-convergence.png", {"wide-grid-25", "wide-grid-50", "wide-grid-100"}},
        {"stability.png", {"trapezoid-dt-2", "trapezoid-dt-0.75"}},
    };
    int status = 0;
    if (!drawing) {
        std::fprintf(stderr, "make_chapter: canal-results is not given: the pictures are not checked\n");
    } else {
        // In a check the pictures are drawn in a folder of their own and compared.
        std::unique_ptr<test::TempDir> scratch;
        try {
            if (check) scratch = std::make_unique<test::TempDir>();
        } catch (const std::exception&) {
            std::fprintf(stderr, "make_chapter: cannot make a folder for the pictures\n");
            return 2;
        }
        // In a check the drawings go to the scratch folder, so the kept pictures are only read.
        // Otherwise they are drawn straight over the pictures in place.
        const std::string folder = scratch ? scratch->path() : option["--pictures"];
        for (const Picture& p : pictures) {
            std::vector<std::string> reports;
            for (const char* name : p.cases) reports.push_back(runs(setup, name).reportPath);
            const std::string out = folder + "/" + p.file;
            if (!plot(option["--results"], reports, out)) {
                std::fprintf(stderr, "make_chapter: canal-results could not draw %s\n", p.file);
                status = 2;
                // The remaining pictures are still tried, and the status of 2 is remembered for
                // the end.
                continue;
            }
            if (check) {
                std::string drawn, kept;
                const std::string keptPath = option["--pictures"] + "/" + p.file;
                // Compared byte for byte, so the drawing has to be reproducible: the same reports
                // must give an identical file. A kept picture that cannot be read counts as
                // different.
                if (!readWhole(out, drawn) || !readWhole(keptPath, kept) || drawn != kept) {
                    std::fprintf(stderr, "make_chapter: %s is not what the runs draw now\n", keptPath.c_str());
                    // A 2 from an earlier picture is not lowered to 1 by a mere difference.
                    status = status ? status : 1;
                }
            }
        }
    }

    if (check) {
        if (made != manual) {
            std::fprintf(stderr,
                         "make_chapter: the tables of %s are not what the runs give now; "
                         "run the validation-chapter target to write them\n",
                         option["--manual"].c_str());
            showDifference(manual, made);
            status = status ? status : 1;
        }
        return status;
    }
    // A manual that already matches is not written again and keeps its file time. A picture that
    // failed does not hold back the tables: they are written here, and its status is returned
    // afterwards.
    if (made != manual && !writeWhole(option["--manual"], made)) {
        std::fprintf(stderr, "make_chapter: cannot write %s\n", option["--manual"].c_str());
        return 2;
    }
    return status;
}

}  // namespace
}  // namespace canal::validation

int main(int argc, char** argv) { return canal::validation::makeChapter(argc, argv); }
