#pragma once
// `step = "auto"`: the time step of a run found by trial runs of canal.
//
// The Courant test of canal's march takes the speeds of the flood, and the
// explicit scheme may oscillate below it: no formula gives a step that
// works. The ladder starts at the estimate of the Courant limit at the flood
// peak (sweep/courant_estimate.hpp) times 2^(-1/3) and goes down by that
// factor: three steps a halving, each written to three significant digits
// and halved exactly from there on, down to a 32nd of the estimate. The
// first step whose run ends normally without a stability warning is
// confirmed by a run at half of it: the peak discharges at the stations
// agree within `autoStepAgreementPct` per cent. Otherwise the half step,
// when its run ended so, is the next to confirm, and the ladder goes on
// below it when it did not. With rows every `interval` seconds, each step
// is lowered to divide it, as a relative step is.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/folder.hpp"

namespace canal::sweep {

/// The agreement the half step's run confirms: the peak discharge at each
/// station within this share (per cent) of the half step's.
inline constexpr double autoStepAgreementPct = 0.5;

/// The ladder's steps below the estimate, at most.
inline constexpr int autoStepRungs = 15;

/// The most trial runs of one choice: each step of the ladder and the half
/// of the last, each with the case's rows and with rows half as often.
inline constexpr int mostAutoTrials = 2 * (autoStepRungs + 1);

/// The most trial runs made at a time for one choice: the first six steps
/// of the ladder hold a step and its half.
inline constexpr unsigned mostParallelTrials = 6;

/// The trial runs at a time where canal-sweep runs one choice alone
/// (answers, plan, verify, fit): the cores it may use, at most
/// mostParallelTrials.
unsigned autoStepParallel();

/// The ladder's steps for `c`, from the top down: the answers canal is
/// given. Empty when canal would not read the case.
std::vector<std::string> autoStepLadder(const Case& c);

/// The half of the step `answer` (one of the ladder's or a half of one),
/// lowered to divide the case's interval when it has one.
std::string halfStep(const Case& c, const std::string& answer);

/// How a step was chosen.
struct AutoStep {
    bool found = false;
    std::string answer;            // the step chosen, as canal is answered; when none was confirmed,
                                   // the largest that ended normally, else the last tried
    int trials = 0;                // canal runs made
    double halfDifferencePct = 0;  // the largest difference of the peaks at the half step, when found
};

/// What the runs of the trials are told: each start (false when the caller
/// stops: the run is then stopped at once) and end; and a flag that stops
/// the choice before its next run.
struct TrialWatch {
    std::function<bool(pid_t)> started;
    std::function<void(pid_t)> ended;
    const std::atomic<bool>* stopping = nullptr;
};

/// Chooses the step of `c` by runs of `canal` in folders "trial-1",
/// "trial-2", ... of `folder`, at most `parallel` at a time; each is
/// removed once read. With `watch`, each canal runs in a process group of
/// its own. False, with the reason in `error`, when the trials could not be
/// run (empty when the watch's flag stopped them); true otherwise, with
/// `choice.found` false when no step of the ladder was confirmed.
bool chooseAutoStep(const std::string& canal, const Folder& folder, const Case& c, unsigned parallel,
                    const TrialWatch* watch, AutoStep& choice, std::string& error);

/// step.txt of a variant's folder: how its step was chosen, one
/// "name=value" a line (step, trials, confirmed, half_difference_pct).
std::string stepRecord(const AutoStep& choice);

/// Reads what stepRecord wrote; false when `text` is not such a record.
bool readStepRecord(std::string_view text, AutoStep& choice);

/// The warning of a choice that found no step: the variant runs at the
/// last step tried.
std::string unconfirmedStepWarning(const AutoStep& choice);

/// The case with the chosen step in place of "auto".
Case withChosenStep(const Case& c, const std::string& answer);

}  // namespace canal::sweep
