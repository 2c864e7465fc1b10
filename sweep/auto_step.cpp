/*
 * Finds a time step by running canal on a falling list of candidate steps and comparing the peaks
 * of a run with those at half its step. chooseAutoStep drives the search; Trials makes the runs,
 * several at a time, and remembers each result under its step and row spacing, so asking again
 * costs nothing. Steps travel as the text canal is given and become numbers only for halving and
 * comparing. A run that ends badly is a result like the others, while a trial that could not be
 * made ends the whole choice. The rest turns a finished choice into a record, a warning or a case
 * with a fixed step.
 */
#include "sweep/auto_step.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <system_error>
#include <thread>
#include <tuple>

#include "common/text.hpp"
#include "results/summary.hpp"
#include "sweep/answers.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/cores.hpp"
#include "sweep/courant_estimate.hpp"
#include "sweep/outcome.hpp"
#include "sweep/run_files.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/time_step.hpp"

namespace canal::sweep {
namespace {

// A trial's folder is named by its running number, and the clean-up at the start of a choice
// covers only the numbers up to mostTrialFolders. A larger bound on the trials would leave folders
// behind after an interruption.
static_assert(mostAutoTrials <= mostTrialFolders, "each trial has a folder of its own");

// Three steps a halving.
constexpr int stepsPerHalving = 3;

// Text that does not start with a number gives 0, which the callers' comparisons treat as a very
// small step.
double secondsOf(const std::string& answer) {
    double value = 0.0;
    std::from_chars(answer.data(), answer.data() + answer.size(), value, std::chars_format::fixed);
    return value;
}

// `value` rounded down to three significant digits: the double nearest
// that decimal, which is written back as it ("3.49").
double threeDigitsBelow(double value) {
    // For 3.4963 the exponent is 0 - 2 = -2 and the digits are floor(349.63) = 349, so strtod
    // reads "349e-2" as 3.49. The value must be positive for the logarithm.
    const int exponent = static_cast<int>(std::floor(std::log10(value))) - 2;
    const long long digits = static_cast<long long>(std::floor(value / std::pow(10.0, exponent)));
    return std::strtod((std::to_string(digits) + "e" + std::to_string(exponent)).c_str(), nullptr);
}

// The answer for `seconds`: lowered to divide the interval when there is one.
std::string answerFor(const Case& c, double seconds) {
    if (!c.intervalGiven) return numberText(seconds, false);
    std::string answer;
    double lowered = 0.0;
    lowerToInterval(c.interval.value, seconds, c.duration.value, answer, lowered);
    return answer;
}

// What a trial tells: whether it ended well, and its peaks at the stations.
struct Trial {
    // Set once canal has run and its outcome was read, even when it ended badly; a trial that is
    // done is not run again.
    bool done = false;
    bool normal = false;
    std::array<results::FloodFigure, 3> peaks;
};

// A trial: a step, with the case's rows, or (`sparse`) rows half as often
// in steps, at the same times as those of twice the step.
struct TrialRun {
    // With every = 20, a step of 3.49 s has rows each 69.8 s; its half, 1.745 s, run sparse with
    // every = 40, has them at the same times.
    std::string step;
    bool sparse = false;
    bool operator<(const TrialRun& o) const { return std::tie(step, sparse) < std::tie(o.step, o.sparse); }
    bool operator==(const TrialRun& o) const { return step == o.step && sparse == o.sparse; }
};

// Keeps references to the folder, the case and the path of canal, so these must outlive it. The
// map is touched only by the thread that calls run; the worker threads fill slots of their own.
class Trials {
public:
    Trials(const std::string& canal, const Folder& folder, const Case& c, const TrialWatch* watch)
        : canal_(canal), folder_(folder), case_(c), watch_(watch) {}

    // Runs those of `runs` not run yet, at most `parallel` at a time.
    bool run(const std::vector<TrialRun>& runs, unsigned parallel, std::string& error);
    // Throws for a trial that was never passed to run.
    const Trial& operator[](const TrialRun& run) const { return trials_.at(run); }
    int count() const { return count_; }

private:
    bool runOne(int index, const TrialRun& run, Trial& trial, std::string& error);

    const std::string& canal_;
    const Folder& folder_;
    const Case& case_;
    const TrialWatch* watch_;
    std::map<TrialRun, Trial> trials_;
    int count_ = 0;
};

// Without a watch, or without its flag, a choice cannot be stopped.
bool stopped(const TrialWatch* watch) { return watch != nullptr && watch->stopping != nullptr && *watch->stopping; }

// Numbers the new trials in the order given, then runs them in batches, waiting for the whole
// batch before the next starts. `parallel` must be at least 1, or the loop would not advance.
bool Trials::run(const std::vector<TrialRun>& runs, unsigned parallel, std::string& error) {
    std::vector<std::pair<int, TrialRun>> todo;
    for (const TrialRun& a : runs)
        if (!trials_[a].done && std::none_of(todo.begin(), todo.end(), [&](const auto& t) { return t.second == a; }))
            todo.emplace_back(++count_, a);
    bool ok = true;
    for (std::size_t begin = 0; begin < todo.size() && ok; begin += parallel) {
        if (stopped(watch_)) {
            error.clear();
            return false;
        }
        const std::size_t end = std::min(todo.size(), begin + parallel);
        std::vector<Trial> results(end - begin);
        std::vector<std::string> errors(end - begin);
        // Chars, not bools: vector<bool> packs its elements into shared bits, and threads writing
        // neighbouring ones would race.
        std::vector<char> done(end - begin, 0);
        auto one = [&](std::size_t i) {
            done[i - begin] = runOne(todo[i].first, todo[i].second, results[i - begin], errors[i - begin]);
        };
        std::vector<std::thread> threads;
        std::size_t here = begin;  // those from here on run on this thread, one after another
        for (std::size_t i = begin + 1; i < end; ++i) {
            try {
                threads.emplace_back(one, i);
            } catch (const std::system_error&) {
                // The system gives no more threads: the rest run here.
                here = i;
                break;
            }
        }
        // The calling thread takes the first trial itself, so a batch of six starts five threads
        // and a batch of one starts none.
        one(begin);
        if (here != begin)
            for (std::size_t i = here; i < end; ++i) one(i);
        // Results and errors may be read only after the joins. Good trials of a batch are kept
        // even when another failed, and the first failure in order gives the error.
        for (std::thread& t : threads) t.join();
        for (std::size_t i = begin; i < end; ++i) {
            if (!done[i - begin]) {
                if (ok) error = errors[i - begin];
                ok = false;
                continue;
            }
            trials_[todo[i].second] = results[i - begin];
        }
    }
    // An empty error tells the caller that the flag stopped the runs, so whatever a killed run
    // reported is dropped.
    if (!ok && stopped(watch_)) error.clear();
    return ok;
}

// Removes the trial folder `name` with what a run leaves there.
bool clearTrialFolder(const Folder& folder, const std::string& name, const std::string& results, std::string& error) {
    // An absent folder counts as success, so this can be called for numbers that were never used.
    // The files go first, by the names a variant may have, then the folder itself.
    if (folder.kind(name) == EntryKind::absent) return true;
    Folder trial;
    if (!folder.openFolder(name, trial, error)) return false;
    for (const std::string& file : variantFileNames(results))
        if (!trial.remove(file, error)) return false;
    return folder.removeFolder(name, error);
}

// Makes one trial from an empty folder to its peaks and removes the folder again. False means that
// the trial tells nothing about the step; canal ending badly returns true with `normal` false.
bool Trials::runOne(int index, const TrialRun& run, Trial& trial, std::string& error) {
    const std::string name = trialFolderName(index);
    Folder folder;
    if (!clearTrialFolder(folder_, name, case_.results, error)) return false;
    if (!folder_.makeFolder(name)) {
        error = systemError(folder_.pathOf(name));
        return false;
    }
    if (!folder_.openFolder(name, folder, error)) return false;
    common::FileDescriptor errors = folder.create(errorsName, error);
    if (!errors) return false;
    common::FileDescriptor console = folder.create(consoleName, error);
    if (!console) return false;
    common::FileDescriptor answers;
    Case c = case_;
    // Only a case with a fixed FREQ needs doubling: with an interval, FREQ follows from the step
    // and the row times stay put by themselves.
    if (run.sparse && !c.intervalGiven) c.every = Number{c.every.value * 2.0, numberText(c.every.value * 2.0, true)};
    if (!folder.writeAside(answersName, joinAnswers(answerParts(c), run.step), error) ||
        folder.openRegular(answersName, answers, error) != ReadStatus::read)
        return false;
    ChildStreams streams;
    streams.in = answers.get();
    streams.out = console.get();
    streams.err = errors.get();
    Child child;
    if (stopped(watch_) || !startCanal(canal_, folder, streams, watch_ != nullptr, child, error)) return false;
    const pid_t pid = child.pid;
    // The negative pid signals the whole process group, which the child has because a watch is
    // present. The killed run is still reaped below, so no zombie is left.
    if (watch_ != nullptr && watch_->started && !watch_->started(pid)) ::kill(-pid, SIGKILL);
    int signal = 0;
    const int status = reapCanal(child, signal);
    if (watch_ != nullptr && watch_->ended) watch_->ended(pid);
    answers.reset();
    console.reset();
    errors.reset();
    // A run cut short by the stop would look like a step that failed, so its outcome is not read.
    if (stopped(watch_)) return false;
    // A full disk says nothing about the step. Counting it as a bad ending would send the search
    // down to needlessly small steps.
    if (status == 1 && canalFoundDiskFull(folder)) {
        error = folder.path() + ": canal could not write its files: no space left on the disk";
        return false;
    }
    // readOutcome is handed the folder and not the status, so the status is put on file first.
    if (!folder.writeAside(statusName, std::to_string(status) + "\n", error)) return false;
    const VariantOutcome outcome = readOutcome(folder, case_.results);
    trial.done = true;
    trial.normal = outcome.normal;
    if (outcome.haveReport)
        for (std::size_t k = 0; k < 3; ++k) trial.peaks[k] = results::floodFigures(outcome.summary, k).peak;
    return clearTrialFolder(folder_, name, case_.results, error);
}

// The largest difference (per cent of the half step's) of the peaks at the
// stations; false when a station has a peak in one run and not the other.
bool peaksAgree(const Trial& step, const Trial& half, double& largest) {
    // Peaks of 10.04 and 10.00 differ by 0.4 per cent and agree within 0.5. A station without a
    // peak in both runs is passed over, so two runs with no peaks at all agree with a difference
    // of 0.
    largest = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        const results::FloodFigure& a = step.peaks[k];
        const results::FloodFigure& b = half.peaks[k];
        if (a.known != b.known) return false;
        if (!a.known) continue;
        if (!(b.value > 0.0)) return false;
        largest = std::max(largest, std::fabs(a.value - b.value) / b.value * 100.0);
    }
    return largest <= autoStepAgreementPct;
}

}  // namespace

unsigned autoStepParallel() { return std::min(coreCount(), mostParallelTrials); }

// For a top of 4.405 the bases are 3.49, 2.77 and 2.20, and the next rungs 1.745, 1.385 and 1.10.
// Rounding comes before halving, so without an interval the half of a rung is the rung three below
// and its trial can be reused.
std::vector<std::string> autoStepLadder(const Case& c) {
    const double DTMAX = estimateDTMAX(c);
    if (!(DTMAX > 0.0)) return {};
    const double estimate = courantEstimate(c);
    const double top = estimate > 0.0 ? std::min(estimate, DTMAX) : DTMAX;
    std::array<double, stepsPerHalving> bases{};
    for (int i = 0; i < stepsPerHalving; ++i)
        bases[static_cast<std::size_t>(i)] = threeDigitsBelow(top * std::pow(2.0, -(i + 1.0) / stepsPerHalving));
    std::vector<std::string> ladder;
    for (int k = 0; k < autoStepRungs; ++k) {
        // The integer division k / stepsPerHalving counts the halvings: rungs 0 to 2 have none,
        // rung 14 has four.
        const double seconds = bases[static_cast<std::size_t>(k % stepsPerHalving)] / std::pow(2.0, k / stepsPerHalving);
        if (!(seconds > 0.0)) continue;
        const std::string answer = answerFor(c, seconds);
        // Lowering to an interval can bring neighbouring rungs to the same step, which is kept
        // once.
        if (ladder.empty() || ladder.back() != answer) ladder.push_back(answer);
    }
    return ladder;
}

std::string halfStep(const Case& c, const std::string& answer) { return answerFor(c, secondsOf(answer) / 2.0); }

// Walks down the ladder in batches, takes the largest step of a batch that ended normally and
// tries to confirm it by halving.
bool chooseAutoStep(const std::string& canal, const Folder& folder, const Case& c, unsigned parallel,
                    const TrialWatch* watch, AutoStep& choice, std::string& error) {
    choice = AutoStep{};
    const std::vector<std::string> ladder = autoStepLadder(c);
    if (ladder.empty()) {
        error = "canal gives this case no DTMAX to start from";
        return false;
    }
    parallel = std::max(1u, parallel);
    // What an interrupted choice left.
    for (int i = 1; i <= mostTrialFolders; ++i)
        if (!clearTrialFolder(folder, trialFolderName(i), c.results, error)) return false;
    Trials trials(canal, folder, c, watch);
    const double smallest = secondsOf(ladder.back());
    // The confirming run has its rows at the same times as the step's, so
    // that the peaks compare the method, not the sampling.
    auto confirming = [&](const std::string& half) { return TrialRun{half, !c.intervalGiven}; };
    std::string largestNormal;  // the largest step that ended normally, confirmed or not
    std::size_t at = 0;
    while (at < ladder.size()) {
        const std::size_t end = std::min(ladder.size(), at + parallel);
        std::vector<TrialRun> batch;
        for (std::size_t k = at; k < end; ++k) batch.push_back(TrialRun{ladder[k]});
        if (!trials.run(batch, parallel, error)) return false;
        // The last rung tried stands as the answer until something better is known.
        choice.answer = ladder[end - 1];
        std::size_t first = at;
        while (first < end && !trials[TrialRun{ladder[first]}].normal) ++first;
        if (first < end && largestNormal.empty()) largestNormal = ladder[first];
        if (first == end) {
            at = end;
            continue;
        }
        // A step that ends well, confirmed by its half; otherwise the half
        // next, when it ends well too.
        std::string step = ladder[first];
        // Each round confirms `step` by its half. When the peaks disagree, the half is run with
        // the case's own rows and becomes the next step; with an interval that is the confirming
        // run itself, already remembered.
        for (;;) {
            const std::string half = halfStep(c, step);
            if (!trials.run({confirming(half)}, parallel, error)) return false;
            double largest = 0.0;
            if (trials[confirming(half)].normal && peaksAgree(trials[TrialRun{step}], trials[confirming(half)], largest)) {
                choice.found = true;
                choice.answer = step;
                choice.halfDifferencePct = largest;
                choice.trials = trials.count();
                return true;
            }
            choice.answer = half;
            // Halving ends below the ladder's last rung, which bounds the number of trials.
            if (secondsOf(half) < smallest || !trials.run({TrialRun{half}}, parallel, error)) break;
            if (!trials[TrialRun{half}].normal) break;
            step = half;
        }
        // A failed run also leaves the loop by a break. A filled error or the flag tells it from a
        // half that ended badly, so `error` has to be empty when the choice begins.
        if (!error.empty() || stopped(watch)) return false;
        // The ladder goes on below the half that did not end well.
        const double below = secondsOf(choice.answer);
        // If 3.49 was not confirmed and its half 1.745 ended badly, the rungs 2.77, 2.20 and 1.745
        // are skipped and the search resumes at 1.385.
        at = first + 1;
        while (at < ladder.size() && secondsOf(ladder[at]) >= below) ++at;
    }
    choice.trials = trials.count();
    // Without a confirmed step the choice still succeeds, with `found` false.
    if (!largestNormal.empty()) choice.answer = largestNormal;
    return true;
}

std::string stepRecord(const AutoStep& choice) {
    std::string record = "step=" + choice.answer + "\ntrials=" + std::to_string(choice.trials) +
                         "\nconfirmed=" + (choice.found ? "yes" : "no") + "\n";
    if (choice.found) record += "half_difference_pct=" + common::fixed(choice.halfDifferencePct, 2) + "\n";
    return record;
}

// Takes the names in any order, each once, and refuses unknown ones. On false, `choice` may be
// partly filled.
bool readStepRecord(std::string_view text, AutoStep& choice) {
    choice = AutoStep{};
    bool step = false, trials = false, confirmed = false, difference = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its newline is refused, since it may be a record cut short.
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
        const char* const last = value.data() + value.size();
        if (name == "step" && !step && !value.empty()) {
            step = true;
            choice.answer = std::string(value);
        } else if (name == "trials" && !trials) {
            const auto [at, ec] = std::from_chars(value.data(), last, choice.trials);
            // The number must fill the whole value, so "3x" is refused.
            trials = ec == std::errc() && at == last && choice.trials >= 0;
            if (!trials) return false;
        } else if (name == "confirmed" && !confirmed && (value == "yes" || value == "no")) {
            confirmed = true;
            choice.found = value == "yes";
        } else if (name == "half_difference_pct" && !difference) {
            const auto [at, ec] = std::from_chars(value.data(), last, choice.halfDifferencePct, std::chars_format::fixed);
            difference = ec == std::errc() && at == last;
            if (!difference) return false;
        } else {
            return false;
        }
    }
    // The difference must be there exactly when the step was confirmed, as stepRecord writes it.
    return step && trials && confirmed && difference == choice.found;
}

std::string unconfirmedStepWarning(const AutoStep& choice) {
    return "step \"auto\": no step of the ladder ended normally and agreed with its half within " +
           common::fixed(autoStepAgreementPct, 1) + " % (" + std::to_string(choice.trials) +
           " trial runs): canal runs with " + choice.answer +
           " s, the largest that ended normally, or the last tried when none did";
}

Case withChosenStep(const Case& c, const std::string& answer) {
    Case chosen = c;
    // A fresh Step drops the "auto" setting. The answer's own text is kept beside its value, so
    // canal gets the same digits as in the trials.
    chosen.step = Step{};
    chosen.step.seconds = Number{secondsOf(answer), answer};
    chosen.step.text = answer;
    return chosen;
}

}  // namespace canal::sweep
