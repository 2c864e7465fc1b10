/*
 * Measures how much each variant's results depend on grid and time step, by running canal on
 * refined copies of the case and comparing them three at a time. verifyCase first plans the
 * members of a time family and a space-time family per variant, then has runSweep run the distinct
 * ones, and then reads their outcomes back from the folder. figureLine turns three outcomes into
 * one row of verify.csv and one line of the printed table. The vectors runs, cases, wallTimes and
 * outcomes share one index, which FamilyRuns::run stores. verify.csv has to be written before the
 * pictures, whose arguments name it, and the table is printed last because it also collects what
 * drawPicture returns.
 */
#include "sweep/verify.hpp"

#include "sweep/auto_step.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <unistd.h>

#include "common/text.hpp"
#include "common/write_all.hpp"
#include "sweep/answers.hpp"
#include "sweep/auto_step.hpp"
#include "sweep/discretisation_error.hpp"
#include "sweep/messages.hpp"
#include "sweep/outcome.hpp"
#include "sweep/plan.hpp"
#include "solver/run_state.hpp"
#include "sweep/refinements.hpp"
#include "sweep/results_picture.hpp"
#include "sweep/run_files.hpp"
#include "sweep/runner.hpp"
#include "sweep/scratch_folder.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/validate.hpp"

namespace canal::sweep {
namespace {

using common::fixed;
using results::ReportSummary;
using results::ShownValue;

// Indexed by the member number m, the same order as Refinement::runs, FamilyRuns::run and the
// value columns of verify.csv.
const char* const memberNames[] = {"coarse", "medium", "fine"};

// The figures of the summary, in the order of verify.csv and the table.
enum class Figure { peak, peakTime, depth, volume, travel };
constexpr std::array<Figure, 5> figures = {Figure::peak, Figure::peakTime, Figure::depth, Figure::volume,
                                           Figure::travel};

struct FigureName {
    const char* column;  // in verify.csv
    const char* words;   // in the table
    const char* unit;
};
// Looked up by the numeric value of Figure, so the entries must stay in the enum's order. The
// compiler would not notice a swap, and a figure would be written under another one's name and
// unit.
constexpr FigureName figureNames[] = {
    {"peak_Q_m3s", "peak", "m3/s"},
    {"peak_time_s", "time of peak", "s"},
    {"largest_H_m", "largest depth", "m"},
    {"flood_volume_m3", "flood volume", "m3"},
    {"travel_time_s", "travel time", "s"},
};
const FigureName& nameOf(Figure f) { return figureNames[static_cast<int>(f)]; }

// A figure of one run as its report shows it: the value, its decimals.
struct Shown {
    // Empty when the report gives no usable figure. The text is then empty too, which leaves a
    // blank cell in verify.csv.
    std::optional<double> value;
    int decimals = 3;
    std::string text;
};

// Counts the characters after the point: "12.50" has its point at 2 and a size of 5, which gives 2
// decimals, and "12" gives 0.
int decimalsOf(std::string_view text) {
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

Shown fromField(const ShownValue& v) {
    Shown s;
    if (!v.shown) return s;
    s.value = v.value;
    s.text = std::string(v.view());
    s.decimals = decimalsOf(s.text);
    return s;
}

// Two significant digits, without an exponent: 0.44, 0.0012, 12.
std::string significant(double value) {
    // Zero and non-finite values leave here because log10 of zero is minus infinity, and
    // converting an infinity or a NaN to int is undefined.
    if (value == 0.0 || !std::isfinite(value)) return fixed(value, 0);
    // For 0.0437 the floor of the logarithm is -2, so 3 decimals give 0.044; for 12.3 it is 1, so
    // 0 decimals give 12. From 100 up the count would be negative and is held at 0, so 345 keeps
    // all its digits.
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(std::fabs(value)))));
    return fixed(value, decimals);
}

// A figure of station k of one run, by the report library's rules: a flood
// figure is empty where nothing rose at the station, and where it is only a
// bound (a peak in the last row); the travel time is from the station next
// upstream, where its peak has been seen to pass.
Shown figureOf(const ReportSummary& s, std::size_t k, Figure f) {
    // The largest depth is taken straight from the station's H entry and does not go through the
    // flood rules, so it can be present where nothing rose.
    if (f == Figure::depth) return s.stations[k].H.found ? fromField(s.stations[k].H.value) : Shown{};
    const results::StationFlood flood = results::floodFigures(s, k);
    const results::FloodFigure& figure = f == Figure::peak       ? flood.peak
                                         : f == Figure::peakTime ? flood.peakTime
                                         : f == Figure::volume   ? flood.volume
                                                                 : flood.travel;
    if (!figure.known || figure.bound) return {};
    Shown v;
    v.value = figure.value;
    v.text = figure.text;
    v.decimals = decimalsOf(figure.text);
    return v;
}

// The case of one member: the variant's case with the member's grid, step,
// FREQ and stations.
Case memberCase(const Case& base, const RefinedRun& run) {
    Case c = base;
    // Forced on because the case may leave the reaches to canal, while a member stands for one
    // exact grid.
    c.reachesGiven = true;
    c.reaches = Number{static_cast<double>(run.reaches), std::to_string(run.reaches)};
    // The step goes in as text, and verifyCase later uses the resulting step.text in the member's
    // folder name.
    c = withChosenStep(c, numberText(run.step, false));
    c.every = Number{static_cast<double>(run.every), std::to_string(run.every)};
    c.intervalGiven = false;  // the member's FREQ is the refinement's
    for (std::size_t k = 0; k < 3; ++k)
        c.stations[k] = Number{static_cast<double>(run.stations[k]), std::to_string(run.stations[k])};
    return c;
}

// The step of a case in seconds: its own, or the DTMAX/k canal gives it
// (found by a canal run that stops at the step question).
bool stepSeconds(const std::string& canal, const Case& c, double& seconds, std::string& error) {
    if (!c.step.relative && !c.step.automatic) {
        seconds = c.step.seconds.value;
        return true;
    }
    std::string answers;
    ScratchFolder scratch;
    if (!scratch.make("canal-sweep", error) || !resolveAnswers(canal, scratch.folder(), c, answers, error)) return false;
    // The answers begin with the head, and the step is the line right after it. Everything from
    // the head's length up to the next newline is therefore the step. Without a newline, end is
    // npos and substr stops at the end of the text.
    const std::size_t head = answerParts(c).head.size();
    const std::size_t end = answers.find('\n', head);
    const std::string_view step = std::string_view(answers).substr(head, end - head);
    const auto [ptr, ec] = std::from_chars(step.data(), step.data() + step.size(), seconds);
    // The whole line has to be a number, so trailing characters are refused. Writing the test as
    // !(seconds > 0.0) also refuses a NaN, which seconds <= 0.0 would let through; the step is a
    // divisor later on.
    if (ec != std::errc{} || ptr != step.data() + step.size() || !(seconds > 0.0)) {
        error = "canal's DTMAX gives no step in seconds";
        return false;
    }
    return true;
}

// One family of one variant, with the runs of its members.
struct FamilyRuns {
    Refinement refinement;
    // Meaningful only while refinement.possible holds. For an impossible family entries can still
    // be 0, which is also the index of a real run, so test possible before using them.
    std::array<std::size_t, 3> run{};  // the index of each member's run
};

struct VariantRuns {
    std::string name;
    // verifyCase relies on this order when it takes the case's own wall time from families[0].
    std::array<FamilyRuns, 2> families;  // time, space-time
    std::array<int, 3> nodes{};          // the case's stations
};

struct Line {
    // The csv part ends with its newline, while the table part has neither indent nor newline; the
    // caller adds those.
    std::string csv, table;
    Convergence type = Convergence::absent;
};

// The line of one figure, given the outcomes of the three members.
Line figureLine(const std::string& lead, Figure f, const std::array<const VariantOutcome*, 3>& members,
                std::size_t k) {
    ThreeSolutions three;
    std::array<Shown, 3> shown;
    // A member without a report keeps an empty value, and the estimate is told separately whether
    // each member ended normally. That is how a run that stopped can be told from a figure that is
    // not shown.
    for (std::size_t m = 0; m < 3; ++m) {
        three.endedNormally[m] = members[m]->normal;
        if (members[m]->haveReport) shown[m] = figureOf(members[m]->summary, k, f);
        three.value[m] = shown[m].value;
    }
    // The figure's resolution: the finest decimals any member shows.
    three.shownDecimals = std::max({shown[0].decimals, shown[1].decimals, shown[2].decimals});
    const ErrorEstimate e = estimateDiscretisationError(three);
    const FigureName& name = nameOf(f);
    const int d = three.shownDecimals;

    Line line;
    line.type = e.type;
    line.csv = lead + "," + name.column;
    // A member that did not end normally gets an empty cell even if it left a report with a figure
    // in it.
    for (std::size_t m = 0; m < 3; ++m) line.csv += "," + (three.endedNormally[m] ? shown[m].text : std::string());
    line.csv += "," + std::string(describeConvergence(e.type));
    // Each optional result adds its comma whether or not it has a value, so a row keeps the
    // columns of the header in every case.
    line.csv += "," + (e.order ? fixed(*e.order, 2) : "");
    // One decimal more than the reports show: with figures such as 12.34, d is 2 and the
    // extrapolated value is written with 3.
    line.csv += "," + (e.extrapolated ? fixed(*e.extrapolated, d + 1) : "");
    std::string gciPercent, gciAbsolute;
    if (e.gci) gciPercent = significant(*e.gci * 100.0);
    if (e.gciAbsolute) gciAbsolute = fixed(*e.gciAbsolute, d + 1);
    // Replaces the number with a bound, such as "<0.01" for a resolution of 0.01 at two decimals.
    // A reader of verify.csv must therefore expect text in the gci column.
    if (e.type == Convergence::withinResolution) gciAbsolute = "<" + fixed(e.resolution, d);
    line.csv += "," + gciPercent + "," + gciAbsolute + "\n";

    std::string t = std::string(name.words) + " ";
    const std::string unit = std::string(" ") + name.unit;
    switch (e.type) {
        case Convergence::monotone:
            // Dereferences order and extrapolated, and gciAbsolute where there is no relative GCI,
            // without testing them. estimateDiscretisationError has to fill these whenever it
            // reports monotone convergence.
            t += shown[2].text + unit + ", GCI " +
                 (e.gci ? significant(*e.gci * 100.0) + " %" : fixed(*e.gciAbsolute, d + 1) + unit) + ", order " +
                 fixed(*e.order, 2) + ", extrapolated " + fixed(*e.extrapolated, d + 1) + unit;
            break;
        case Convergence::withinResolution:
            t += shown[2].text + unit + ", GCI below " + fixed(e.resolution, d) + unit +
                 " (the refinements agree within the report's resolution)";
            break;
        case Convergence::oscillatory:
        case Convergence::divergent:
            t += shown[2].text + unit + ", " + describeConvergence(e.type) + " (" + shown[0].text + ", " +
                 shown[1].text + ", " + shown[2].text + "): no estimate";
            break;
        case Convergence::stopped: t += "not estimated: a refinement did not end normally"; break;
        case Convergence::absent:
            // Stations are numbered 0 to 2, so a previous of 3 means that no station lies
            // upstream. The fine member alone is asked, and it needs a report for that.
            t += f == Figure::travel && members[2]->haveReport && results::floodFigures(members[2]->summary, k).previous == 3
                     ? "none: no station upstream"
                     : "not estimated: not every refinement shows it";
            break;
    }
    line.table = t;
    return line;
}

}  // namespace

int verifyCase(const CaseFile& file, const std::vector<Variant>& variants, const VerifySetup& setup) {
    const auto started = std::chrono::steady_clock::now();

    // The runs: one per distinct member (grid, step and FREQ) of every variant.
    std::vector<VariantRuns> plan;
    std::vector<Case> cases;
    std::vector<Variant> runs;
    for (const Variant& variant : variants) {
        const Case c = variantCase(file, variant);
        std::string error;
        double step = 0.0;
        if (c.step.relative && c.step.divisor == 1.0) {
            // canal keeps its own DTMAX for this answer, and shows it rounded.
            reportError(file.path + ": time.step: verify halves the step, which needs it in seconds or as "
                        "DTMAX/k with k above 1, not DTMAX itself" +
                        (file.sweep.empty() ? "" : " (variant " + variant.name + ")"));
            return exitUsage;
        }
        // For a relative or automatic step this runs canal once per variant before any member is
        // run. A failure here ends the command with exitFailure, while a step that cannot be
        // halved is a usage error.
        if (!stepSeconds(setup.canal, c, step, error)) {
            reportError(file.path + ": time.step: " + error + (file.sweep.empty() ? "" : " (variant " + variant.name + ")"));
            return exitFailure;
        }
        Discretisation d;
        // Without reaches in the case, those canal proposes.
        d.reaches = c.reachesGiven ? static_cast<int>(c.reaches.value) : MAXDIV;
        d.step = step;
        d.duration = c.duration.value;
        // Rows every so many seconds: the FREQ the step gives.
        d.every = c.intervalGiven ? static_cast<int>(std::llround(c.interval.value / step))
                                  : static_cast<int>(c.every.value);
        for (std::size_t k = 0; k < 3; ++k) d.stations[k] = static_cast<int>(c.stations[k].value);

        VariantRuns v;
        v.name = variant.name;
        v.nodes = d.stations;
        v.families[0].refinement = refineInTime(d);
        v.families[1].refinement = refineInSpaceAndTime(d);
        // Local to one variant, so runs are shared between its two families but not between
        // variants. The key is the folder name, which carries the reaches, step and FREQ that tell
        // members apart.
        std::map<std::string, std::size_t> ownRuns;
        for (FamilyRuns& family : v.families) {
            Refinement& r = family.refinement;
            if (!r.possible) continue;
            for (std::size_t m = 0; m < 3 && r.possible; ++m) {
                const Case member = memberCase(c, r.runs[m]);
                std::string key, reason;
                // A refined member can break a limit the case itself meets. That rules out this
                // family alone: the other family and the other variants go on, and the reason is
                // shown in the table. Members already queued before the failing one stay in the
                // list of runs.
                if (!checkCase(member, key, reason)) {
                    r.possible = false;
                    r.reason = std::string("the ") + memberNames[m] + " member is not a case canal runs: " + key + ": " + reason;
                    break;
                }
                const std::string name = safeFileName(variant.name + "_reaches-" + member.reaches.text + "_step-" +
                                                      member.step.text + "_every-" + member.every.text);
                // cases.size() is the index the member will get if it is new. If the name is
                // already there, emplace changes nothing and at->second is the earlier run's
                // index, so both families point at one run.
                auto [at, added] = ownRuns.emplace(name, cases.size());
                if (added) {
                    // The two vectors must grow together, since one index is used for both here
                    // and again when the outcomes are read.
                    cases.push_back(member);
                    runs.push_back(Variant{name, {}});
                }
                family.run[m] = at->second;
            }
        }
        plan.push_back(std::move(v));
    }

    // The runs as a sweep of their own: its folder, summary.csv and progress.
    CaseFile runFile = file;
    // The runs have empty picks, so the swept keys must go as well: with keys left in, variantCase
    // would index into an empty vector. The members' values travel in run.cases.
    runFile.sweep.clear();
    runFile.sideBySide = false;
    RunSetup run;
    run.canal = setup.canal;
    run.dir = setup.dir;
    run.jobs = setup.jobs;
    run.resume = setup.resume;
    run.cases = cases;
    // Starts at 0 for every run, and an entry still 0 after the sweep means there is no time to
    // quote for that run.
    std::vector<double> wallTimes(runs.size(), 0.0);
    run.wallTimes = &wallTimes;
    const int ran = runSweep(runFile, runs, run);
    // Some failed runs are no reason to stop: their families are reported as stopped below, and
    // the others still get their figures.
    if (ran != exitSuccess && ran != exitSomeFailed) return ran;
    // Taken before the outcomes are read and the pictures drawn, so it covers the planning, with
    // its canal runs for DTMAX, and the sweep itself.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The folder again, locked against another canal-sweep while the
    // outcomes are read and verify.csv is written.
    Folder folder;
    std::string error;
    switch (openSweepFolder(setup.dir, folder, error)) {
        case FolderCheck::ready: break;
        case FolderCheck::failed: reportError(error); return exitFailure;
        default: reportError(error); return exitUsage;
    }
    std::vector<VariantOutcome> outcomes;
    outcomes.reserve(runs.size());
    // Fills one outcome per run in the order of runs. The family loops below keep pointers into
    // this vector, so it must not grow after this.
    for (std::size_t i = 0; i < runs.size(); ++i) outcomes.push_back(readOutcome(folder, runs[i].name, cases[i].results));

    std::string csv = "variant,family,station,node,x_m,figure,coarse,medium,fine,convergence,order,extrapolated,"
                      "gci_pct,gci\n";
    std::string table;
    std::vector<std::string> notConverged;
    for (const VariantRuns& v : plan) {
        for (const FamilyRuns& family : v.families) {
            const Refinement& r = family.refinement;
            const char* familyName = describeFamily(r.family);
            const std::string where = (file.sweep.empty() ? std::string() : v.name + ", ") + familyName + " family";
            if (!r.possible) {
                table += where + ": not possible: " + r.reason + "\n\n";
                // An impossible family counts as not converged, so it also changes the exit
                // status.
                notConverged.push_back(where + " (not possible)");
                // Writes the 15 rows of 3 stations by 5 figures even without any run, so a family
                // has the same number of rows in verify.csv whatever became of it.
                for (std::size_t k = 0; k < 3; ++k)
                    for (Figure f : figures)
                        csv += csvCell(v.name) + "," + familyName + "," + std::to_string(k + 1) + "," +
                               std::to_string(v.nodes[k]) + ",," + nameOf(f).column + ",,,,not possible,,,,\n";
                continue;
            }
            table += where + ":";
            for (std::size_t m = 0; m < 3; ++m)
                table += std::string(m == 0 ? " " : ", ") + std::to_string(r.runs[m].reaches) + " reaches at DT = " +
                         numberText(r.runs[m].step, false) + " s";
            table += "; rows every " + numberText(r.rowInterval, false) + " s\n";
            for (const std::string& note : r.notes) table += "  " + note + "\n";
            // When the families share a run, they point at the same outcome here.
            const std::array<const VariantOutcome*, 3> members = {&outcomes[family.run[0]], &outcomes[family.run[1]],
                                                                  &outcomes[family.run[2]]};
            const VariantOutcome& own = *members[r.own];
            // A member that did not end normally leaves the family without
            // figures: the table says which, verify.csv has them "stopped".
            std::string stopped;
            for (std::size_t m = 0; m < 3; ++m)
                if (!members[m]->normal)
                    stopped += std::string(stopped.empty() ? "" : "; ") + memberNames[m] + " member (" +
                               std::to_string(r.runs[m].reaches) + " reaches, DT = " + numberText(r.runs[m].step, false) +
                               " s): " + members[m]->ending;
            if (!stopped.empty()) {
                table += "  no figures: not every member ended normally: " + stopped + "\n";
                notConverged.push_back(where + " (stopped)");
            }
            for (std::size_t k = 0; k < 3; ++k) {
                std::string x;
                // Read from the member r.own because the node numbers printed beside it, v.nodes,
                // are those of the case. It stays empty when that member has no report or the
                // report does not show the position.
                if (own.haveReport && own.summary.header.x[k].shown) x = std::string(own.summary.header.x[k].view());
                const std::string lead = csvCell(v.name) + "," + familyName + "," + std::to_string(k + 1) + "," +
                                         std::to_string(v.nodes[k]) + "," + x;
                const std::string station = "  station " + std::to_string(k + 1) + " (node " +
                                            std::to_string(v.nodes[k]) + (x.empty() ? "" : ", x = " + x + " m") + ")";
                // A station left out gets its five rows but is not added to notConverged, so it
                // does not affect the verdict.
                if (!r.compared[k]) {
                    table += station + ": left out\n";
                    for (Figure f : figures) csv += lead + "," + nameOf(f).column + ",,,,left out,,,,\n";
                    continue;
                }
                if (stopped.empty()) table += station + "\n";
                for (Figure f : figures) {
                    // Called even for a stopped family, because verify.csv still needs its rows;
                    // only the table lines are held back.
                    const Line line = figureLine(lead, f, members, k);
                    csv += line.csv;
                    if (stopped.empty()) table += "    " + line.table + "\n";
                    // The peak discharge alone decides the verdict. Another figure may diverge and
                    // show it in its row without changing the exit status. A stopped family is
                    // skipped because it was already listed once above.
                    if (f == Figure::peak && !converged(line.type) && stopped.empty())
                        notConverged.push_back(where + " station " + std::to_string(k + 1) + " (" +
                                               describeConvergence(line.type) + ")");
                }
            }
            table += "\n";
        }
    }

    // Comes before the pictures, which are given this file's path through --gci.
    if (!folder.writeAside(verifyName, csv, error)) {
        reportError(error);
        return exitFailure;
    }
    // The picture of each family: its three members overlaid, each station's
    // fine peak discharge with its GCI; drawn by canal-results.
    for (const VariantRuns& v : plan) {
        for (const FamilyRuns& family : v.families) {
            const Refinement& r = family.refinement;
            if (!r.possible) continue;
            bool reports = true;
            // The overlay needs three reports, not three normal endings, so a family with a
            // stopped member is still drawn if each member left a report.
            for (std::size_t m = 0; m < 3; ++m) reports = reports && outcomes[family.run[m]].haveReport;
            if (!reports) continue;
            const std::string familyName = describeFamily(r.family);
            const std::string picture = folder.pathOf(std::string("verify-") +
                                                      (file.sweep.empty() ? "" : v.name + "-") + familyName + ".png");
            // The three results paths go in as coarse, medium, fine, ahead of the options.
            std::vector<std::string> arguments = {"plot"};
            for (std::size_t m = 0; m < 3; ++m)
                arguments.push_back(folder.pathOf(runs[family.run[m]].name) + "/" + cases[family.run[m]].results);
            for (const std::string& a : {std::string("--gci"), folder.pathOf(verifyName), std::string("--gci-family"), familyName})
                arguments.push_back(a);
            // Without a sweep there is one variant, so neither the file name nor the arguments
            // need to name it. With one, the name keeps the variants' pictures from overwriting
            // each other.
            if (!file.sweep.empty()) {
                arguments.push_back("--gci-variant");
                arguments.push_back(v.name);
            }
            arguments.push_back("-o");
            arguments.push_back(picture);
            table += drawPicture(arguments, picture);
        }
    }
    // More jobs than runs cannot all be busy, so 8 jobs for 5 runs are reported as 5 workers.
    table += std::to_string(runs.size()) + " runs on " + std::to_string(std::min<std::size_t>(setup.jobs, runs.size())) +
             " workers in " + fixed(wall, 2) + " s";
    // The case's own run, the time-family coarse member of the first variant
    // (0 when it finished before a resume).
    if (!plan.empty() && plan.front().families[0].refinement.possible) {
        const double own = wallTimes[plan.front().families[0].run[0]];
        if (own > 0.0) table += ", against " + fixed(own, 2) + " s for one run of the case among them";
    }
    table += "; the figures are in " + folder.pathOf(verifyName) + "\n";
    if (notConverged.empty()) {
        table += "the peak discharge converged at every station compared, in both families\n";
    } else {
        table += "the peak discharge did not converge:";
        for (std::size_t i = 0; i < notConverged.size(); ++i) table += (i == 0 ? " " : "; ") + notConverged[i];
        table += "\n";
    }
    if (!common::writeAll(STDOUT_FILENO, table)) {
        reportError(systemError("standard output"));
        return exitFailure;
    }
    // Success means that the peak converged at every station compared and that no family was
    // impossible or stopped. Otherwise the result is exitSomeFailed, even when every canal run
    // ended normally.
    return notConverged.empty() ? exitSuccess : exitSomeFailed;
}

}  // namespace canal::sweep
