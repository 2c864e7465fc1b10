#include "sweep/runner.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "common/file_descriptor.hpp"
#include "common/write_all.hpp"
#include "sweep/auto_step.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/interruptions.hpp"
#include "sweep/messages.hpp"
#include "sweep/outcome.hpp"
#include "sweep/progress.hpp"
#include "sweep/relay.hpp"
#include "sweep/run_files.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/tally.hpp"
#include "sweep/variant_run.hpp"

// Each of N workers runs one canal at a time, from preparing its folder to
// its line of the table, so that the file work of the variants is spread
// over the workers as the runs are. The main thread only waits: for the
// workers to end, or for an interruption, which it passes on to the
// children.

namespace canal::sweep {
namespace {

class Sweep {
public:
    Sweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup)
        : file_(file), variants_(variants), setup_(setup) {}

    int run();

private:
    void work(std::size_t slot);
    bool runVariant(std::size_t slot, std::size_t v);
    bool start(std::size_t slot, std::size_t v, VariantRun& r);
    bool chooseStep(std::size_t v, const Folder& folder, Case& c);
    bool finish(std::size_t v, VariantRun& r, int status);
    bool fail(const std::string& error);
    void stopChildren(int signal);

    const CaseFile& file_;
    const std::vector<Variant>& variants_;
    const RunSetup& setup_;
    Folder dir_;
    Tally tally_;                         // each line written by the worker of its variant
    std::atomic<std::size_t> next_{0};    // the next of tally_.pending to take
    std::atomic<bool> stopping_{false};
    int stopped_ = -1;                    // an event: the sweep stops (messages that would wait give up)

    std::mutex mutex_;                    // guards what follows; never held across a write that can wait
    std::vector<pid_t> children_;         // each worker's canal (the leader of its process group), or -1
    std::vector<pid_t> trials_;           // the canals of the trials of "auto" steps
    int stopSignal_ = SIGTERM;            // what a canal started from now on gets when stopping_
    Progress* progress_ = nullptr;
    std::size_t finished_ = 0;            // the variants finished by this run
    std::string error_;
};

bool Sweep::fail(const std::string& error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (error_.empty()) error_ = error;
    }
    stopChildren(SIGTERM);
    return false;
}

// Each canal runs in a process group of its own, which the signal reaches
// whole: what a --canal script started goes with it.
void Sweep::stopChildren(int signal) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (signal == SIGKILL) stopSignal_ = SIGKILL;
        if (stopping_ && signal != SIGKILL) return;
        stopping_ = true;
        for (pid_t pid : children_)
            if (pid > 0) ::kill(-pid, signal);
        for (pid_t pid : trials_) ::kill(-pid, signal);
    }
    const std::uint64_t one = 1;
    (void)!::write(stopped_, &one, sizeof one);
}

// An "auto" step chosen by trials in the variant's folder, with the workers
// left idle by the variants (the last variants of a sweep get more); the
// choice is kept in step.txt, and the variant runs with the step chosen.
bool Sweep::chooseStep(std::size_t v, const Folder& folder, Case& c) {
    const std::size_t left = tally_.pending.size() - std::min(tally_.pending.size(), next_.load());
    const unsigned share = static_cast<unsigned>(setup_.jobs / std::max<std::size_t>(1, std::min<std::size_t>(setup_.jobs, left + 1)));
    TrialWatch watch;
    watch.stopping = &stopping_;
    watch.started = [this](pid_t pid) {
        std::lock_guard<std::mutex> lock(mutex_);
        trials_.push_back(pid);
        if (stopping_) ::kill(-pid, stopSignal_);
        return true;
    };
    watch.ended = [this](pid_t pid) {
        std::lock_guard<std::mutex> lock(mutex_);
        trials_.erase(std::find(trials_.begin(), trials_.end(), pid));
    };
    auto tell = [this](int change) {
        std::string shown;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            shown = progress_->choosing(change);
        }
        reportProgress(shown);
    };
    tell(+1);
    AutoStep choice;
    std::string error;
    const bool chosen =
        chooseAutoStep(setup_.canal, folder, c, std::clamp(share, 1u, mostParallelTrials), &watch, choice, error);
    tell(-1);
    if (!chosen) return stopping_ && error.empty() ? false : fail(error);
    if (!choice.found) reportWarning(variants_[v].name + ": " + unconfirmedStepWarning(choice));
    if (!folder.writeAside(stepName, stepRecord(choice), error)) return fail(error);
    c = withChosenStep(c, choice.answer);
    return true;
}

bool Sweep::start(std::size_t slot, std::size_t v, VariantRun& r) {
    Case c = setup_.cases.empty() ? variantCase(file_, variants_[v]) : setup_.cases[v];
    std::string error;
    if (!prepareVariantFolder(dir_, variants_[v].name, c.results, r.folder, error)) return fail(error);
    if (c.step.automatic && !chooseStep(v, r.folder, c)) return false;
    r.parts = answerParts(c);
    r.relative = c.step.relative;
    r.divisor = c.step.divisor;

    common::FileDescriptor errors = r.folder.create(errorsName, error);
    if (!errors) return fail(error);
    r.console = r.folder.create(consoleName, error);
    if (!r.console) return fail(error);
    ChildStreams streams;
    streams.err = errors.get();
    common::FileDescriptor answers;
    if (!r.relative) {
        // The whole stream is known: canal reads it from answers.txt and
        // writes its console straight into console.txt.
        r.answers = joinAnswers(r.parts, c.step.text);
        if (!r.folder.writeAside(answersName, r.answers, error) ||
            r.folder.openRegular(answersName, answers, error) != ReadStatus::read)
            return fail(error);
        streams.in = answers.get();
        streams.out = r.console.get();
    }
    // The start itself is not under the lock: a start waits for canal's
    // exec, and the workers start theirs side by side.
    bool started = !stopping_ && startCanal(setup_.canal, r.folder, streams, true, r.child, error);
    if (started) {
        // Registered at once; an interruption that came during the start
        // has missed it, so it is passed on here.
        std::lock_guard<std::mutex> lock(mutex_);
        children_[slot] = r.child.pid;
        if (stopping_) ::kill(-r.child.pid, stopSignal_);
    }
    if (!r.relative) r.console.reset();
    if (!started) return stopping_ && error.empty() ? false : fail(error);
    if (r.relative) {
        // The answers up to the space step; the rest once DTMAX shows.
        r.answers = r.parts.head;
        if (!common::writeAll(r.child.in.get(), r.parts.head)) r.child.in.reset();
    }
    return true;
}

bool Sweep::finish(std::size_t v, VariantRun& r, int status) {
    // A canal that ended otherwise than well once the sweep stops was
    // stopped by it (or by the same interruption): not a finished variant,
    // so --resume runs it again. A canal killed alone (kill PID) is a
    // variant that ended so.
    if (stopping_ && status != 0) return false;
    if (status == 1 && canalFoundDiskFull(r.folder))
        return fail(r.folder.path() + ": canal could not write its files: no space left on the disk");
    std::string error;
    if (r.relative && !r.folder.writeAside(answersName, r.answers, error)) return fail(error);
    if (!r.folder.writeAside(statusName, std::to_string(status) + "\n", error)) return fail(error);
    const VariantOutcome outcome = readOutcome(r.folder, file_.base.results);
    tally_.lines[v] = summaryLines(file_, variants_[v], outcome);
    std::string shown;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++finished_;
        tally_.notNormal += !outcome.normal;
        shown = progress_->finished(variants_[v].name, outcome.ending, outcome.normal);
    }
    reportProgress(shown);
    return true;
}

bool Sweep::runVariant(std::size_t slot, std::size_t v) {
    VariantRun r;
    const auto began = std::chrono::steady_clock::now();
    if (!start(slot, v, r)) return false;
    std::string error;
    bool relayed = !r.relative || relayOutput(variants_[v].name, r, error) || fail(error);
    int signal = 0;
    const int status = reapCanal(r.child, signal);
    if (setup_.wallTimes != nullptr)
        (*setup_.wallTimes)[v] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        children_[slot] = -1;
    }
    r.console.reset();
    return relayed && finish(v, r, status);
}

void Sweep::work(std::size_t slot) {
    while (!stopping_) {
        const std::size_t i = next_++;
        if (i >= tally_.pending.size() || !runVariant(slot, tally_.pending[i])) return;
    }
}

int Sweep::run() {
    std::string error;
    switch (prepareSweepFolder(setup_.dir, file_, variants_, setup_.resume, dir_, error)) {
        case FolderCheck::ready: break;
        case FolderCheck::notEmpty:
        case FolderCheck::otherSweep:
        case FolderCheck::refused: reportError(error); return exitUsage;
        case FolderCheck::failed: reportError(error); return exitFailure;
    }
    std::vector<bool> finished(variants_.size(), false);
    if (setup_.resume && !checkVariantFolders(dir_, variants_, file_.base.results, true, finished, error)) {
        reportError(error);
        return exitUsage;
    }
    tally_ = tallyFinished(dir_, file_, variants_, finished);

    // The interruptions are taken by the main thread alone; the workers
    // tell their end through an eventfd.
    Interruptions interruptions;
    common::FileDescriptor ended(::eventfd(0, EFD_CLOEXEC)), stopped(::eventfd(0, EFD_CLOEXEC));
    if (!interruptions || !ended || !stopped) {
        reportError(std::string("cannot wait for interruptions: ") + std::strerror(errno));
        return exitFailure;
    }
    stopped_ = stopped.get();
    // A message or progress line that would wait for a full standard error
    // gives up once the sweep stops.
    stopMessagesOn(stopped_);

    Progress progress(variants_.size(), tally_.before);
    progress_ = &progress;
    reportProgress(progress.opening());
    const std::size_t workers = std::min<std::size_t>(setup_.jobs, tally_.pending.size());
    children_.assign(workers, -1);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t slot = 0; slot < workers; ++slot) {
        try {
            threads.emplace_back([this, slot, fd = ended.get()] {
                work(slot);
                const std::uint64_t one = 1;
                (void)!::write(fd, &one, sizeof one);
            });
        } catch (const std::system_error& e) {
            // The system gives no more threads (a memory or process limit):
            // those started share the variants.
            if (threads.empty()) {
                reportError(std::string("cannot start a worker: ") + e.what());
                stopMessagesOn(-1);
                return exitFailure;
            }
            break;
        }
    }
    SweepEnd end;
    end.interruptedBy = waitForWorkers(threads.size(), interruptions.descriptor(), ended.get(), stopped_, stopping_,
                                       [this](int signal) { stopChildren(signal); });
    for (std::thread& t : threads) t.join();
    // What is left to tell waits for a standard error nobody reads no
    // longer than a further interruption, or the grace period once
    // interrupted.
    stopMessagesOn(interruptions.descriptor(), end.interruptedBy != 0 ? graceMilliseconds : -1);
    reportProgress(progress.closing());

    end.finishedNow = finished_;
    end.error = error_;
    const int status = tellEnd(dir_, setup_.dir, file_, variants_, tally_, end);
    stopMessagesOn(-1);
    // An interruption that came after the first, or during the last
    // message, is taken here: the status stays the one told.
    interruptions.takePending();
    return status;
}

}  // namespace

int runSweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup) {
    Sweep sweep(file, variants, setup);
    return sweep.run();
}

}  // namespace canal::sweep
