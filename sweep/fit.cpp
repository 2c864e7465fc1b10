/*
 * Looks for the values of chosen case keys that bring canal's hydrograph at one station closest to
 * an observed one, minimising 1 - NSE. The arguments are checked before the folder is made;
 * boundedSearch then calls evaluate with trial values, and evaluate builds the case, runs it in a
 * folder of its own, compares the report and adds a row to the table. The lambdas share step,
 * evaluations, best, csv and failed with the function around them. A fatal error is put in failed
 * before SearchStopped is thrown, since the code after the search goes by failed.
 */
#include "sweep/fit.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include "common/printable.hpp"
#include "common/text.hpp"
#include "common/write_all.hpp"

#include "dialogue/acceptance.hpp"
#include "results/report.hpp"
#include "sweep/auto_step.hpp"
#include "sweep/bounded_search.hpp"
#include "sweep/canal_reading.hpp"
#include "sweep/case_values.hpp"
#include "sweep/hydrograph_agreement.hpp"
#include "sweep/interruptions.hpp"
#include "sweep/messages.hpp"
#include "sweep/normal_depth.hpp"
#include "common/observed_hydrograph.hpp"
#include "sweep/outcome.hpp"
#include "sweep/results_picture.hpp"
#include "sweep/run_files.hpp"
#include "sweep/runner.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/validate.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {
namespace {

std::string format(const char* how, double value) {
    char text[64];
    std::snprintf(text, sizeof text, how, value);
    return text;
}

// A parameter of the command line: KEY=LOW:HIGH, KEY a real key of the
// case other than the duration (the observed times are checked against it).
bool parseParameter(const std::string& given, SearchParameter& p, std::string& lowText, std::string& highText,
                    std::string& error) {
    // The colon is looked for after the equals sign only, so n=0.01:0.03 splits into n, 0.01 and
    // 0.03.
    const std::size_t equals = given.find('='), colon = given.find(':', equals == std::string::npos ? 0 : equals);
    error = "--parameter " + common::printable(given) + ": ";
    if (equals == std::string::npos || colon == std::string::npos) {
        error += "not KEY=LOW:HIGH";
        return false;
    }
    p.name = given.substr(0, equals);
    bool known = false;
    for (const KeyRule& rule : keyRules())
        if (rule.key == p.name && rule.kind == KeyKind::real && rule.key != "duration") known = true;
    // A name that passes is a real key of the rules; fitCase relies on this when it dereferences
    // numberField for the name without a test.
    if (!known) {
        error += "not a key a fit varies (a real key of the case, as [sweep] names it: n, peak, rise, ...)";
        return false;
    }
    lowText = given.substr(equals + 1, colon - equals - 1);
    highText = given.substr(colon + 1);
    // The whole text has to be a number: 0.03x leaves end short of the text's end, and an empty
    // bound converts nothing. from_chars also reads inf and nan, which the isfinite test keeps
    // out.
    for (auto [text, value] : {std::pair{&lowText, &p.low}, std::pair{&highText, &p.high}}) {
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), *value);
        if (text->empty() || ec != std::errc{} || end != text->data() + text->size() || !std::isfinite(*value)) {
            error += "the bounds are not numbers";
            return false;
        }
    }
    if (!(p.low < p.high)) {
        error += "the lower bound is not below the upper one";
        return false;
    }
    return true;
}

// One trial of the search, whether it was run or refused. Where agreement is present its nse is
// present too, which the later dereferences count on; where it is empty, ending says why.
struct Evaluation {
    std::vector<double> values;
    std::string step;  // an "auto" step as chosen for the run
    std::string hn, ending;
    std::optional<HydrographAgreement> agreement;
};

// The rows of the station `node` in the report at `path`.
bool stationRows(const std::string& path, int node, ObservedHydrograph& rows, std::string& why) {
    auto stream = std::make_unique<results::ReportStream>();
    results::ReportHeader header;
    if (!results::openReport(path.c_str(), *stream, header, why)) return false;
    std::size_t k = 3;
    for (std::size_t i = 0; i < 3; ++i)
        if (header.station[i].shown && header.station[i].value == node) k = i;
    bool ok = k < 3;
    if (!ok) why = "the report has no station at node " + std::to_string(node);
    results::ReportRow row;
    results::ReportEnd end;
    while (ok) {
        const results::ReadResult r = results::readRow(*stream, row, end, why);
        if (r == results::ReadResult::end) break;
        if (r == results::ReadResult::failed) ok = false;
        else if (!row.T.shown || !row.Q[k].shown) {
            why = "the report shows a time or discharge as asterisks";
            ok = false;
        } else {
            rows.time.push_back(row.T.value);
            rows.discharge.push_back(row.Q[k].value);
        }
    }
    results::closeReport(*stream);
    return ok;
}

std::string optionalText(const std::optional<double>& v, const char* how) { return v ? format(how, *v) : ""; }

}  // namespace

std::string defaultFitParameter() {
    return "n=" + numberText(defaultLowestN, false) + ":" + numberText(defaultHighestN, false);
}

// Returns exitUsage for input refused before the search, exitFailure or the status of a failed
// sweep when the work breaks off, exitSomeFailed when it completes with no run that can be
// compared, and exitSuccess otherwise.
int fitCase(const CaseFile& file, const FitSetup& setup) {
    const auto started = std::chrono::steady_clock::now();
    if (!file.sweep.empty()) {
        reportError(file.path + ": fit takes a case without a [sweep] table: it finds the values itself");
        return exitUsage;
    }
    const std::vector<Variant> variants = listVariants(file);
    const Case base = variantCase(file, variants.front());

    bool station = false;
    std::string nodes;
    for (const Number& s : base.stations) {
        station = station || s.value == setup.station;
        nodes += (nodes.empty() ? "" : ", ") + s.text;
    }
    if (!station) {
        reportError("--station " + std::to_string(setup.station) + ": node " + std::to_string(setup.station) +
                    " is not one of the case's stations (" + nodes + ")");
        return exitUsage;
    }
    ObservedHydrograph observed;
    std::string error;
    if (!common::readObservedHydrograph(setup.observed, base.duration.value, observed, error)) {
        reportError(error);
        return exitUsage;
    }

    std::vector<SearchParameter> parameters;
    std::vector<std::string> lowTexts, highTexts;
    std::vector<std::string> ranges = setup.parameters;
    if (ranges.empty()) ranges.push_back(defaultFitParameter());
    for (const std::string& range : ranges) {
        SearchParameter p;
        std::string low, high;
        if (!parseParameter(range, p, low, high, error)) {
            reportError(error);
            return exitUsage;
        }
        // Two ranges for one key would write the same field in caseAt, the later hiding the
        // earlier, while the search took them for two independent values.
        for (const SearchParameter& q : parameters)
            if (q.name == p.name) {
                reportError("--parameter " + p.name + ": given twice");
                return exitUsage;
            }
        // The search starts from the case's own value where the range holds it, else from the
        // middle: with 0.01:0.05 and an own n of 0.08 it starts at 0.01 + 0.5 x 0.04 = 0.03.
        const double own = numberField(base, p.name)->value;
        p.start = own >= p.low && own <= p.high ? own : p.low + 0.5 * (p.high - p.low);
        parameters.push_back(p);
        lowTexts.push_back(low);
        highTexts.push_back(high);
    }

    // The base flow held: a case that gives hn keeps the discharge canal
    // computes at that depth for its own n, and each trial n gets the depth
    // of that discharge.
    bool fitsN = false, fitsBaseFlow = false;
    // The base flow is held for a fit of n, alone or with keys other than hn and Q0: when either
    // of those is a parameter, the search itself sets the base flow.
    for (const SearchParameter& p : parameters) {
        fitsN = fitsN || p.name == "n";
        fitsBaseFlow = fitsBaseFlow || p.name == "hn" || p.name == "Q0";
    }
    Case trialBase = base;
    // Also serves as a flag: not empty means that caseAt finds hn again and that the table, the
    // progress lines and the summary show it.
    std::string held;
    if (fitsN && !fitsBaseFlow) {
        if (!base.Q0Given) {
            float B = 0.0f, Z = 0.0f, Jf = 0.0f, n = 0.0f, hn = 0.0f;
            for (auto [number, value] : {std::pair{&base.B, &B}, std::pair{&base.Z, &Z}, std::pair{&base.Jf, &Jf},
                                         std::pair{&base.n, &n}, std::pair{&base.hn, &hn}})
                readRealLine(number->text + "\n", *value);
            const UniformFlowData flow = deriveUniformFlow(B, Z, Jf, n, hn);
            if (flow.failed) {
                reportError(file.path + ": channel.hn: canal finds no uniform discharge at this depth");
                return exitUsage;
            }
            const double Qo = double{flow.flow.Qo};
            trialBase.Q0Given = true;
            trialBase.Q0 = Number{Qo, numberText(Qo, false)};
            held = "the base flow held: Q0 = " + format("%.6g", Qo) + " m3/s, canal's uniform discharge at hn = " +
                   base.hn.text + " m for n = " + base.n.text + "; hn found again for each trial n";
        } else {
            held = "the base flow held: Q0 = " + base.Q0.text + " m3/s; hn found again for each trial n";
        }
    }

    // The folder: made empty, with the case's copy; the runs in runs/NNN.
    Folder dir;
    switch (prepareSweepFolder(setup.dir, file, variants, false, dir, error)) {
        case FolderCheck::ready: break;
        case FolderCheck::failed: reportError(error); return exitFailure;
        default: reportError(error); return exitUsage;
    }

    // evaluations grows by one for each new trial, and an index into it names the run folder and
    // the table row as well; best is such an index.
    std::vector<Evaluation> evaluations;
    std::vector<double> oneRun;
    std::optional<std::size_t> best;
    // The status to return if the search breaks off. SearchStopped is thrown with none of its own,
    // so this has to be set before each throw.
    int failed = exitSuccess;
    std::string header = "run";
    for (const SearchParameter& p : parameters) header += "," + p.name;
    if (!held.empty()) header += ",hn";
    header += ",ending,objective,nse,kge,rmse_m3s,peak_error_pct,peak_time_error_s\n";
    std::string csv = header;

    // Counts from 1 and pads to three digits: index 0 gives 001, index 41 gives 042, and index 999
    // widens to 1000.
    auto runName = [](std::size_t i) { return format("%03.0f", static_cast<double>(i + 1)); };
    // Each trial starts from a fresh copy of trialBase, so nothing of an earlier trial stays. The
    // depth is resolved last because it depends on the n just written.
    auto caseAt = [&](const std::vector<double>& values) {
        Case c = trialBase;
        for (std::size_t k = 0; k < parameters.size(); ++k)
            *numberField(c, parameters[k].name) = Number{values[k], numberText(values[k], false)};
        if (!held.empty()) resolveNormalDepth(c);
        return c;
    };

    // An "auto" step is chosen once, by trial runs at the starting values,
    // so that every run of the search has the same step (a step that
    // changed from run to run would move the objective by itself); again
    // for the values of a run that stops or is unstable with it, which then
    // runs again with the new step.
    std::string step;
    std::vector<std::string> stepChoices;  // said in the output
    Folder trials;
    auto chooseStep = [&](const Case& c, const std::string& why) {
        std::string reason;
        // The trial folder is made on the first call and then kept open for later ones. An empty
        // reason means that makeFolder failed, as it is given no string to fill, and the system's
        // error is told instead.
        if (trials.descriptor() < 0 &&
            (!dir.makeFolder(fitStepTrialsName) || !dir.openFolder(fitStepTrialsName, trials, reason))) {
            failed = exitFailure;
            reportError(reason.empty() ? systemError(dir.pathOf(fitStepTrialsName)) : reason);
            throw SearchStopped{};
        }
        AutoStep choice;
        if (!chooseAutoStep(setup.canal, trials, c, autoStepParallel(), nullptr, choice, reason)) {
            failed = exitFailure;
            reportError(file.path + ": time.step: " + reason);
            throw SearchStopped{};
        }
        if (!choice.found) reportWarning(unconfirmedStepWarning(choice));
        stepChoices.push_back(choice.answer + " s " + why + ": " + std::to_string(choice.trials) + " trial runs" +
                              (choice.found ? ", the peaks at half of it within " +
                                                  common::fixed(choice.halfDifferencePct, 2) + " %"
                                            : ", none confirmed"));
        step = choice.answer;
    };

    std::size_t askedAgain = 0;
    // Returns 1 - NSE, which is 0 for a perfect match and grows as the match gets worse, or
    // nothing when the trial gives no comparison. A run with NSE 0.93 returns 0.07.
    const SearchFunction evaluate = [&](const std::vector<double>& values) -> std::optional<double> {
        // A value the search asks again (near its end it often does) is
        // answered from the run made for it with the same step: no run.
        for (const Evaluation& made : evaluations)
            if (made.values == values && made.step == step) {
                // The step has to match as well: after a new choice of step, a run made with the
                // old one is not reused. With a fixed step, step stays empty and the values alone
                // decide.
                ++askedAgain;
                if (!made.agreement) return std::nullopt;
                return 1.0 - *made.agreement->nse;
            }
        const std::size_t i = evaluations.size();
        Evaluation e;
        e.values = values;
        Case c = caseAt(values);
        e.hn = c.hn.text;
        std::string key, reason;
        if (!checkCase(c, key, reason)) {
            // A refused trial still takes a run number and a row of the table, but no run is made
            // for it. The count of runs at the end recognises it by the words "not run: " at the
            // start of ending, so the two must change together.
            e.ending = "not run: " + key + ": " + reason;
        } else {
            RunSetup run;
            run.canal = setup.canal;
            run.dir = setup.dir + "/" + std::string(fitRunsName) + "/" + runName(i);
            std::vector<double> wall(1, 0.0);
            run.wallTimes = &wall;
            VariantOutcome outcome;
            Folder runs;
            // Two passes at most. The second comes only when an automatic step was in use, the run
            // did not end normally and chooseStep gave another step; it runs the same values with
            // that step.
            for (bool again = false;; again = true) {
                run.cases = {base.step.automatic ? withChosenStep(c, step) : c};
                const int status = runSweep(file, variants, run);
                // exitSomeFailed is let through because a run that canal stops is a result of the
                // trial, read below from its outcome; another status ends the whole fit.
                if (status != exitSuccess && status != exitSomeFailed) {
                    failed = status;
                    throw SearchStopped{};
                }
                std::string why;
                // Opened anew on each pass, since after the rename below the earlier descriptor
                // would still refer to the run put aside.
                if (!runs.open(run.dir, why)) {
                    failed = exitFailure;
                    reportError(why);
                    throw SearchStopped{};
                }
                outcome = readOutcome(runs, variants.front().name, c.results);
                if (outcome.normal || !base.step.automatic || again) break;
                const std::string before = step;
                chooseStep(c, "from run " + runName(i) + " on, chosen again for its values (" + outcome.ending +
                                  " at " + before + " s)");
                // The same step again would repeat the same run, so the first outcome stands.
                if (step == before) break;
                // The run made with the step before is kept beside the new one.
                Folder folder;
                // For run 3 at a step of 6 this gives 003-at-6s. The rename frees the name 003,
                // which the next pass writes to.
                const std::string aside = runName(i) + "-at-" + before + "s";
                if (!dir.openFolder(fitRunsName, folder, why) ||
                    ::renameat(folder.descriptor(), runName(i).c_str(), folder.descriptor(), aside.c_str()) != 0) {
                    failed = exitFailure;
                    reportError(why.empty() ? systemError(folder.pathOf(aside)) : why);
                    throw SearchStopped{};
                }
            }
            if (oneRun.empty()) oneRun = wall;
            std::string why;
            ObservedHydrograph rows;
            HydrographAgreement a;
            e.ending = outcome.ending;
            // The empty branch leaves outcome.ending as the reason; the tests after it are for
            // runs that ended normally, and the station's rows are not read for the others.
            if (!outcome.normal) {
            } else if (!stationRows(run.dir + "/" + variants.front().name + "/" + c.results, setup.station, rows, why) ||
                       !compareHydrographs(observed, rows, a, why)) {
                e.ending = why;
            } else if (!a.nse) {
                // NSE divides by the spread of the observed discharge about its mean, which is 0
                // here. With agreement left empty the trial counts as one without an objective.
                e.ending = "no NSE: the observed discharge is the same at every time";
            } else {
                e.agreement = a;
            }
        }
        std::string line = runName(i);
        for (double v : values) line += "," + numberText(v, false);
        if (!held.empty()) line += "," + e.hn;
        line += "," + csvCell(e.ending);
        if (e.agreement) {
            const HydrographAgreement& a = *e.agreement;
            line += "," + format("%.6g", 1.0 - *a.nse) + "," + common::fixed(*a.nse, 6) + "," +
                    optionalText(a.kge, "%.6f") + "," + format("%.6g", a.rmse) + "," +
                    optionalText(a.peakErrorPercent, "%.3f") + "," + format("%.6g", a.peakTimeError);
        } else {
            // One comma for each of the six figure columns, objective to peak_time_error_s, so the
            // row stays as wide as the header.
            line += ",,,,,,";
        }
        csv += line + "\n";
        // One line of progress: the values tried, the objective, how the run ended.
        std::string told = "run " + runName(i) + ":";
        for (std::size_t k = 0; k < parameters.size(); ++k)
            told += std::string(k ? ", " : " ") + parameters[k].name + " = " + format("%.5g", values[k]);
        if (!held.empty()) told += ", hn = " + e.hn + " m";
        told += ": ";
        if (e.agreement) told += "1 - NSE = " + format("%.4g", 1.0 - *e.agreement->nse) + ", ";
        reportStep(told + e.ending);
        // Taken after the loop, which may have changed step, so it names the step the compared run
        // was made with.
        e.step = step;
        evaluations.push_back(e);
        std::string written;
        // The whole table is written again after each trial, so the rows of a fit that breaks off
        // later are already in the folder.
        if (!dir.writeAside(fitName, csv, written)) {
            failed = exitFailure;
            reportError(written);
            throw SearchStopped{};
        }
        if (!e.agreement) return std::nullopt;
        // On a tie the earlier run stays the best, as the comparison is strict. i is a valid index
        // here because e was pushed above.
        if (!best || *e.agreement->nse > *evaluations[*best].agreement->nse) best = i;
        return 1.0 - *e.agreement->nse;
    };

    SearchSettings settings;
    settings.mostEvaluations = setup.mostRuns;
    if (base.step.automatic) {
        std::vector<double> start;
        for (const SearchParameter& p : parameters) start.push_back(p.start);
        // No search is running yet to be stopped, so the exception is caught on the spot; failed
        // was set and the error told before the throw.
        try {
            chooseStep(caseAt(start), "chosen at the starting values");
        } catch (const SearchStopped&) {
            return failed;
        }
    }
    std::optional<QuietSweeps> quiet(std::in_place);  // each run is told by its one line
    SearchResult result;
    {
        // An interruption between two runs is held: the next run's sweep
        // takes it and stops, or it is found here after the last one.
        Interruptions held;
        // In this block held is the interruption guard and hides the text of the same name;
        // evaluate was defined before it and still uses the text.
        result = boundedSearch(parameters, evaluate, settings);
        // The timeout of 0 makes this a look and not a wait. A search that already failed is
        // skipped, so its own status and message stand.
        pollfd pending{held.descriptor(), POLLIN, 0};
        if (held && failed == exitSuccess && ::poll(&pending, 1, 0) == 1) {
            reportError("interrupted");
            failed = exitFailure;
        }
        held.takePending();
    }
    quiet.reset();
    std::string unused;
    if (trials.descriptor() >= 0 && !dir.removeFolder(fitStepTrialsName, unused)) {
        reportError(unused);
        failed = exitFailure;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (failed != exitSuccess) {
        reportError("fit stopped after " + std::to_string(evaluations.size()) +
                    (evaluations.size() == 1 ? " run" : " runs") + "; those made are in " +
                    dir.pathOf(fitName));
        return failed;
    }

    // The summary is gathered in out and written in one piece at the end, so a return with an
    // error before that leaves no part of it on standard output.
    std::string out = "fit of " + file.path + " to " + common::printable(setup.observed) + " at node " +
                      std::to_string(setup.station) + ": " + std::to_string(observed.time.size()) +
                      " observed points, the objective 1 - NSE\n";
    if (!base.step.automatic) {
        out += "the case's own time step and rows (fit chooses neither again)\n";
    } else {
        out += "the case's own rows (fit does not choose them again)\nthe time step \"auto\": " + stepChoices.front() + "\n";
        for (std::size_t k = 1; k < stepChoices.size(); ++k) out += "the time step " + stepChoices[k] + "\n";
    }
    if (!held.empty()) out += held + "\n";
    if (!best) {
        out += "no run gave a fit: every one is in " + dir.pathOf(fitName) + "\n";
    } else {
        const Evaluation& e = evaluations[*best];
        const HydrographAgreement& a = *e.agreement;
        out += "best:";
        for (std::size_t k = 0; k < parameters.size(); ++k)
            out += std::string(k ? ", " : " ") + parameters[k].name + " = " + format("%.5g", e.values[k]);
        if (!held.empty()) out += " (hn = " + e.hn + " m)";
        out += "\nNSE " + common::fixed(*a.nse, 4) + ", KGE " + optionalText(a.kge, "%.4f") + ", RMSE " +
               format("%.4g", a.rmse) + " m3/s\n";
        out += "peak " + common::fixed(a.simulatedPeak, 3) + " m3/s at " + common::fixed(a.simulatedPeakTime, 0) +
               " s against " + common::fixed(a.observedPeak, 3) + " m3/s observed at " +
               common::fixed(a.observedPeakTime, 0) + " s: peak error " + optionalText(a.peakErrorPercent, "%.2f") +
               " %, peak time error " + common::fixed(a.peakTimeError, 0) + " s\n";
        for (std::size_t k = 0; k < parameters.size(); ++k) {
            const SearchParameter& p = parameters[k];
            if (k >= result.onBound.size() || !result.onBound[k]) continue;
            // The nearer bound is the one named: 0.0101 in 0.01:0.05 is 0.0001 from the lower and
            // 0.0399 from the upper. It is shown with the text of the range.
            const bool lower = e.values[k] - p.low < p.high - e.values[k];
            out += p.name + " = " + (lower ? lowTexts[k] + ", the lower" : highTexts[k] + ", the upper") +
                   " bound: widen it\n";
        }
        // The best run's folder, answers.txt in it, as DIR/best.
        Folder runs, run;
        // The run's folder is moved and not copied, so runs/NNN of the best run no longer has it.
        // The picture below reads the report from the new place and has to come after.
        if (!dir.openFolder(fitRunsName, runs, error) || !runs.openFolder(runName(*best), run, error) ||
            ::renameat(run.descriptor(), variants.front().name.c_str(), dir.descriptor(),
                       std::string(bestName).c_str()) != 0) {
            if (error.empty()) error = systemError(dir.pathOf(bestName));
            reportError(error);
            return exitFailure;
        }
    }
    // The picture of the best run against the observed hydrograph at the
    // station, drawn by canal-results.
    std::string picture;
    if (best) {
        const std::string path = dir.pathOf(fitPictureName);
        picture = drawPicture({"plot", dir.pathOf(bestName) + "/" + base.results, "--observed", setup.observed,
                               "--observed-station", std::to_string(setup.station), "-o", path},
                              path);
    }
    std::size_t notRun = 0;
    for (const Evaluation& e : evaluations) notRun += e.ending.rfind("not run: ", 0) == 0;
    // 25 trials with 2 refused are told as 23 runs; a trial run again with a new step counts once.
    out += std::to_string(evaluations.size() - notRun) + " runs in " + common::fixed(wall, 2) + " s";
    if (notRun > 0)
        out += " (and " + std::to_string(notRun) + " trial values canal would refuse, not run: see fit.csv)";
    if (!oneRun.empty()) out += " (the first alone " + common::fixed(oneRun.front(), 3) + " s)";
    if (askedAgain > 0)
        out += ", " + std::to_string(askedAgain) +
               (askedAgain == 1 ? " value the search asked again, answered from its run"
                                : " values the search asked again, answered from their runs");
    if (result.exhausted) out += ", ended at the most evaluations allowed";
    out += "; every run in " + dir.pathOf(fitName) + (best ? ", the best in " + dir.pathOf(bestName) : "") + "\n";
    out += picture;
    if (!common::writeAll(STDOUT_FILENO, out)) {
        reportError(systemError("standard output"));
        return exitFailure;
    }
    return best ? exitSuccess : exitSomeFailed;
}

}  // namespace canal::sweep
