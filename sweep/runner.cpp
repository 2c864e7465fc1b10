#include "sweep/runner.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/ending_signals.hpp"
#include "sweep/answers.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/messages.hpp"
#include "sweep/outcome.hpp"
#include "sweep/progress.hpp"
#include "sweep/run_files.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/time_step.hpp"

// Each of N workers runs one canal at a time, from preparing its folder to
// its line of the table, so that the file work of the variants is spread
// over the workers as the runs are. The main thread only waits: for the
// workers to end, or for an interruption, which it passes on to the
// children.

namespace canal::sweep {
namespace {

// After the first interruption the runs have this long to end on their
// SIGTERM; then, or at a second interruption, SIGKILL ends them.
constexpr int graceMilliseconds = 5000;

// One variant's canal, from its start to its exit.
struct Run {
    Child child;
    Folder folder;
    FileDescriptor console;  // console.txt, when canal's output comes through a pipe
    bool relative = false;
    double divisor = 1.0;
    AnswerParts parts;
    std::string answers;  // everything given to canal
};

class Sweep {
public:
    Sweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup)
        : file_(file), variants_(variants), setup_(setup), lines_(variants.size()) {}

    int run();

private:
    void work(std::size_t slot);
    bool runVariant(std::size_t slot, std::size_t v);
    bool start(std::size_t slot, std::size_t v, Run& r);
    bool relayOutput(std::size_t v, Run& r);
    void giveStep(std::size_t v, Run& r, ShownDTMAX found, double shown);
    bool finish(std::size_t v, Run& r, int status);
    bool fail(const std::string& error);
    void stopChildren(int signal);
    int waitForWorkers(std::size_t started, int signals, int ended);

    const CaseFile& file_;
    const std::vector<Variant>& variants_;
    const RunSetup& setup_;
    Folder dir_;
    std::vector<std::string> lines_;      // each written by the worker of its variant
    std::vector<std::size_t> pending_;
    std::atomic<std::size_t> next_{0};    // the next of pending_ to take
    std::atomic<bool> stopping_{false};
    int stopped_ = -1;                    // an event: the sweep stops (messages that would wait give up)

    std::mutex mutex_;                    // guards what follows; never held across a write that can wait
    std::vector<pid_t> children_;         // each worker's canal (the leader of its process group), or -1
    int stopSignal_ = SIGTERM;            // what a canal started from now on gets when stopping_
    Progress* progress_ = nullptr;
    std::size_t finished_ = 0, notNormal_ = 0;
    std::string error_;
    int interruptedBy_ = 0;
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
    }
    const std::uint64_t one = 1;
    (void)!::write(stopped_, &one, sizeof one);
}

bool Sweep::start(std::size_t slot, std::size_t v, Run& r) {
    const Case c = setup_.cases.empty() ? variantCase(file_, variants_[v]) : setup_.cases[v];
    std::string error;
    if (!prepareVariantFolder(dir_, variants_[v].name, c.results, r.folder, error)) return fail(error);
    r.parts = answerParts(c);
    r.relative = c.step.relative;
    r.divisor = c.step.divisor;

    FileDescriptor errors = r.folder.create(errorsName, error);
    if (!errors) return fail(error);
    r.console = r.folder.create(consoleName, error);
    if (!r.console) return fail(error);
    ChildStreams streams;
    streams.err = errors.get();
    FileDescriptor answers;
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
        if (!writeAll(r.child.in, r.parts.head)) {
            ::close(r.child.in);
            r.child.in = -1;
        }
    }
    return true;
}

void Sweep::giveStep(std::size_t v, Run& r, ShownDTMAX found, double shown) {
    if (found == ShownDTMAX::notYet) return;
    std::string answer, reason;
    double seconds = 0.0;
    if (found == ShownDTMAX::number && relativeStepAnswer(shown, r.divisor, answer, seconds, reason)) {
        const std::string rest = answer + "\n" + r.parts.tail;
        if (writeAll(r.child.in, rest)) r.answers += rest;
    } else {
        // canal finds the end of its answers at the step question and stops.
        if (found != ShownDTMAX::number) reason = "canal's DTMAX cannot be read";
        reportWarning(variants_[v].name + ": " + reason);
    }
    ::close(r.child.in);
    r.child.in = -1;
}

// Copies canal's output into console.txt until it ends, giving the step
// once DTMAX has shown.
bool Sweep::relayOutput(std::size_t v, Run& r) {
    ShownDTMAXWatch watch;
    bool stepGiven = false;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(r.child.out, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::string_view bytes(block, static_cast<std::size_t>(got));
        if (!writeAll(r.console.get(), bytes)) return fail(systemError(r.folder.pathOf(consoleName)));
        if (!stepGiven) {
            double shown = 0.0;
            const ShownDTMAX found = watch.feed(bytes, shown);
            giveStep(v, r, found, shown);
            stepGiven = r.child.in < 0;
        }
    }
    if (r.child.in >= 0) {
        // The output ended before DTMAX showed (a --canal that sends it
        // elsewhere): canal finds the end of its answers at the step question
        // and stops, instead of waiting for them for ever.
        reportWarning(variants_[v].name + ": canal's output ended before it showed DTMAX");
        ::close(r.child.in);
        r.child.in = -1;
    }
    if (!r.console.close()) return fail(systemError(r.folder.pathOf(consoleName)));
    return true;
}

bool Sweep::finish(std::size_t v, Run& r, int status) {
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
    lines_[v] = summaryLines(file_, variants_[v], outcome);
    std::string shown;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++finished_;
        notNormal_ += !outcome.normal;
        shown = progress_->finished(variants_[v].name, outcome.ending, outcome.normal);
    }
    reportProgress(shown);
    return true;
}

bool Sweep::runVariant(std::size_t slot, std::size_t v) {
    Run r;
    const auto began = std::chrono::steady_clock::now();
    if (!start(slot, v, r)) return false;
    bool relayed = !r.relative || relayOutput(v, r);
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
        if (i >= pending_.size() || !runVariant(slot, pending_[i])) return;
    }
}

// Waits for the workers to end. The first interruption sends SIGTERM to the
// runs; a second one, or the grace period gone by without their end, sends
// SIGKILL. Returns the signal of the first interruption, or 0.
int Sweep::waitForWorkers(std::size_t started, int signals, int ended) {
    using Clock = std::chrono::steady_clock;
    std::size_t endedWorkers = 0;
    int first = 0;
    bool killed = false, waitingForGrace = false;
    Clock::time_point deadline{};
    while (endedWorkers < started) {
        if (!waitingForGrace && stopping_) {
            // An interruption, or a failure a worker had: the grace starts.
            waitingForGrace = true;
            deadline = Clock::now() + std::chrono::milliseconds(graceMilliseconds);
        }
        int timeout = -1;
        if (waitingForGrace && !killed)
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        pollfd fds[3] = {{ended, POLLIN, 0}, {signals, POLLIN, 0}, {stopped_, POLLIN, 0}};
        const int count = ::poll(fds, waitingForGrace ? 2 : 3, timeout);
        if (count < 0) continue;
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) == sizeof info) {
                if (first == 0) {
                    first = static_cast<int>(info.ssi_signo);
                    stopChildren(SIGTERM);
                } else if (!killed) {
                    killed = true;
                    stopChildren(SIGKILL);
                }
            }
        }
        if (count == 0 && waitingForGrace && !killed) {
            killed = true;
            stopChildren(SIGKILL);
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t n = 0;
            if (::read(ended, &n, sizeof n) == sizeof n) endedWorkers += n;
        }
    }
    return first;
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
    std::size_t before = 0;
    for (std::size_t v = 0; v < variants_.size(); ++v) {
        if (finished[v]) {
            const VariantOutcome outcome = readOutcome(dir_, variants_[v].name, file_.base.results);
            lines_[v] = summaryLines(file_, variants_[v], outcome);
            ++before;
            notNormal_ += !outcome.normal;
        } else {
            pending_.push_back(v);
        }
    }

    // The interruptions are taken by the main thread alone, through a
    // signalfd; the workers tell their end through an eventfd.
    sigset_t held;
    sigemptyset(&held);
    for (int s : common::endingSignals) sigaddset(&held, s);
    ::signal(SIGPIPE, SIG_IGN);
    ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
    FileDescriptor signals(::signalfd(-1, &held, SFD_CLOEXEC)), ended(::eventfd(0, EFD_CLOEXEC)),
        stopped(::eventfd(0, EFD_CLOEXEC));
    if (!signals || !ended || !stopped) {
        reportError(std::string("cannot wait for interruptions: ") + std::strerror(errno));
        ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
        return exitFailure;
    }
    stopped_ = stopped.get();
    // A message or progress line that would wait for a full standard error
    // gives up once the sweep stops.
    stopMessagesOn(stopped_);

    Progress progress(variants_.size(), before);
    progress_ = &progress;
    reportProgress(progress.opening());
    const std::size_t workers = std::min<std::size_t>(setup_.jobs, pending_.size());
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
                ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
                return exitFailure;
            }
            break;
        }
    }
    interruptedBy_ = waitForWorkers(threads.size(), signals.get(), ended.get());
    for (std::thread& t : threads) t.join();
    // What is left to tell waits for a standard error nobody reads no
    // longer than a further interruption, or the grace period once
    // interrupted.
    stopMessagesOn(signals.get(), interruptedBy_ != 0 ? graceMilliseconds : -1);
    reportProgress(progress.closing());

    const std::size_t done = before + finished_;
    const std::string kept = std::to_string(done) + " of " + std::to_string(variants_.size()) +
                             " variants finished and kept in " + setup_.dir +
                             "; run again with --resume to finish the rest";
    int status = exitFailure;
    if (!error_.empty()) {
        reportError(error_);
        reportError("stopped: " + kept);
    } else if (interruptedBy_ != 0) {
        reportError("interrupted: " + kept);
    } else if (!writeSummary(dir_, file_, variants_, lines_, error)) {
        reportError(error);
    } else {
        reportNote(std::to_string(variants_.size()) + (variants_.size() == 1 ? " variant: " : " variants: ") +
                   std::to_string(variants_.size() - notNormal_) + " ended normally, " +
                   std::to_string(notNormal_) + " did not; the table is " + setup_.dir + "/" +
                   std::string(summaryName));
        status = notNormal_ == 0 ? exitSuccess : exitSomeFailed;
    }
    stopMessagesOn(-1);
    // An interruption that came after the first, or during the last
    // message, is taken here: the status stays the one told.
    for (pollfd ready{signals.get(), POLLIN, 0}; ::poll(&ready, 1, 0) == 1;) {
        signalfd_siginfo info;
        if (::read(signals.get(), &info, sizeof info) != sizeof info) break;
    }
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    return status;
}

}  // namespace

int runSweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup) {
    Sweep sweep(file, variants, setup);
    return sweep.run();
}

}  // namespace canal::sweep
