#include "sweep/runner.hpp"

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

constexpr int interruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool isInterruption(int signal) {
    for (int s : interruptions)
        if (signal == s) return true;
    return false;
}

// Whether an interruption is waiting for the main thread: every thread holds
// them, so one sent to the sweep stays pending until its signalfd reads it.
bool interruptionPending() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    for (int s : interruptions)
        if (sigismember(&pending, s) == 1) return true;
    return false;
}

std::string path(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

// One variant's canal, from its start to its exit.
struct Run {
    Child child;
    std::string folder;
    int console = -1;  // console.txt, when canal's output comes through a pipe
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
    void giveStep(std::size_t v, Run& r, const std::string& seen);
    bool finish(std::size_t v, Run& r, int status, int signal);
    bool fail(const std::string& error);
    void stopChildren(int signal);

    const CaseFile& file_;
    const std::vector<Variant>& variants_;
    const RunSetup& setup_;
    std::vector<std::string> lines_;      // each written by the worker of its variant
    std::vector<std::size_t> pending_;
    std::atomic<std::size_t> next_{0};    // the next of pending_ to take
    std::atomic<bool> stopping_{false};
    std::atomic<bool> interrupting_{false};  // the main thread has seen an interruption come

    std::mutex mutex_;                    // guards what follows
    std::vector<pid_t> children_;         // each worker's canal, or -1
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

void Sweep::stopChildren(int signal) {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (pid_t pid : children_)
        if (pid > 0) ::kill(pid, signal);
}

bool Sweep::start(std::size_t slot, std::size_t v, Run& r) {
    r.folder = path(setup_.dir, variants_[v].name);
    const Case c = setup_.cases.empty() ? variantCase(file_, variants_[v]) : setup_.cases[v];
    std::string error;
    if (!prepareVariantFolder(r.folder, c.results, error)) return fail(error);
    r.parts = answerParts(c);
    r.relative = c.step.relative;
    r.divisor = c.step.divisor;

    const std::string errorsPath = path(r.folder, errorsName), consolePath = path(r.folder, consoleName);
    int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (errors < 0) return fail(systemError(errorsPath));
    r.console = ::open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (r.console < 0) {
        ::close(errors);
        return fail(systemError(consolePath));
    }
    ChildStreams streams;
    streams.err = errors;
    int answersFd = -1;
    if (!r.relative) {
        // The whole stream is known: canal reads it from answers.txt and
        // writes its console straight into console.txt.
        r.answers = joinAnswers(r.parts, c.step.text);
        const std::string answersPath = path(r.folder, answersName);
        if (!writeFileAside(answersPath, r.answers, error) ||
            (answersFd = ::open(answersPath.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
            if (error.empty()) error = systemError(answersPath);
            ::close(errors);
            ::close(r.console);
            return fail(error);
        }
        streams.in = answersFd;
        streams.out = r.console;
    }
    // The start itself is not under the lock: a start waits for canal's
    // exec, and the workers start theirs side by side.
    bool started = !stopping_ && startCanal(setup_.canal, r.folder, streams, r.child, error);
    if (started) {
        // Registered at once; an interruption that came during the start
        // has missed it, so it is passed on here.
        std::lock_guard<std::mutex> lock(mutex_);
        children_[slot] = r.child.pid;
        if (stopping_) ::kill(r.child.pid, SIGTERM);
    }
    ::close(errors);
    if (answersFd >= 0) ::close(answersFd);
    if (!r.relative || !started) {
        ::close(r.console);
        r.console = -1;
    }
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

void Sweep::giveStep(std::size_t v, Run& r, const std::string& seen) {
    double shown = 0.0;
    ShownDTMAX found = findShownDTMAX(seen, shown);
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
    std::string seen;
    bool stepGiven = false;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(r.child.out, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::string_view bytes(block, static_cast<std::size_t>(got));
        if (!writeAll(r.console, bytes)) return fail(systemError(path(r.folder, consoleName)));
        if (!stepGiven) {
            seen.append(bytes);
            giveStep(v, r, seen);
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
    if (::close(r.console) != 0) {
        r.console = -1;
        return fail(systemError(path(r.folder, consoleName)));
    }
    r.console = -1;
    return true;
}

bool Sweep::finish(std::size_t v, Run& r, int status, int signal) {
    // Stopped with the sweep (Ctrl+C reaches the whole process group) or by
    // it: not a finished variant, so --resume runs it again. A canal killed
    // alone (kill PID) is a variant that ended so. A signal sent to the sweep
    // is pending until the main thread sets interrupting_ and reads it: the
    // second look at interrupting_ catches one read in between.
    if (isInterruption(signal) && (stopping_ || interrupting_ || interruptionPending() || interrupting_)) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (interruptedBy_ == 0 && error_.empty()) interruptedBy_ = signal;
        stopping_ = true;
        return false;
    }
    if (status == 1 && canalFoundDiskFull(r.folder))
        return fail(r.folder + ": canal could not write its files: no space left on the disk");
    std::string error;
    if (r.relative && !writeFileAside(path(r.folder, answersName), r.answers, error)) return fail(error);
    if (!writeFileAside(path(r.folder, statusName), std::to_string(status) + "\n", error)) return fail(error);
    const VariantOutcome outcome = readOutcome(r.folder, file_.base.results);
    lines_[v] = summaryLines(file_, variants_[v], outcome);
    std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
    notNormal_ += !outcome.normal;
    progress_->finished(variants_[v].name, outcome.ending, outcome.normal);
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
    if (r.console >= 0) ::close(r.console);
    return relayed && finish(v, r, status, signal);
}

void Sweep::work(std::size_t slot) {
    while (!stopping_) {
        const std::size_t i = next_++;
        if (i >= pending_.size() || !runVariant(slot, pending_[i])) return;
    }
}

int Sweep::run() {
    std::string error;
    switch (prepareSweepFolder(setup_.dir, file_, variants_, setup_.resume, error)) {
        case FolderCheck::ready: break;
        case FolderCheck::notEmpty:
        case FolderCheck::otherSweep:
        case FolderCheck::refused: reportError(error); return exitUsage;
        case FolderCheck::failed: reportError(error); return exitFailure;
    }
    std::size_t before = 0;
    for (std::size_t v = 0; v < variants_.size(); ++v) {
        const std::string folder = path(setup_.dir, variants_[v].name);
        struct stat st;
        if (setup_.resume && ::stat(path(folder, statusName).c_str(), &st) == 0) {
            const VariantOutcome outcome = readOutcome(folder, file_.base.results);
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
    for (int s : interruptions) sigaddset(&held, s);
    ::signal(SIGPIPE, SIG_IGN);
    ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
    const int signals = ::signalfd(-1, &held, SFD_CLOEXEC);
    const int ended = ::eventfd(0, EFD_CLOEXEC);
    if (signals < 0 || ended < 0) {
        reportError(std::string("cannot wait for interruptions: ") + std::strerror(errno));
        return exitFailure;
    }

    Progress progress(variants_.size(), before);
    progress_ = &progress;
    const std::size_t workers = std::min<std::size_t>(setup_.jobs, pending_.size());
    children_.assign(workers, -1);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t slot = 0; slot < workers; ++slot) {
        try {
            threads.emplace_back([this, slot, ended] {
                work(slot);
                const std::uint64_t one = 1;
                (void)!::write(ended, &one, sizeof one);
            });
        } catch (const std::system_error& e) {
            // The system gives no more threads (a memory or process limit):
            // those started share the variants.
            if (threads.empty()) {
                reportError(std::string("cannot start a worker: ") + e.what());
                ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
                return exitFailure;
            }
            break;
        }
    }
    const std::size_t started = threads.size();
    std::size_t endedWorkers = 0;
    while (endedWorkers < started) {
        pollfd fds[2] = {{ended, POLLIN, 0}, {signals, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
            interrupting_ = true;  // before the read takes the signal off the pending ones
            signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) == sizeof info) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (interruptedBy_ == 0) interruptedBy_ = static_cast<int>(info.ssi_signo);
                }
                stopChildren(SIGTERM);
            }
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            if (::read(ended, &count, sizeof count) == sizeof count) endedWorkers += count;
        }
    }
    for (std::thread& t : threads) t.join();
    ::close(signals);
    ::close(ended);
    progress.close();
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);

    const std::size_t done = before + finished_;
    const std::string kept = std::to_string(done) + " of " + std::to_string(variants_.size()) +
                             " variants finished and kept in " + setup_.dir +
                             "; run again with --resume to finish the rest";
    if (!error_.empty()) {
        reportError(error_);
        reportError("stopped: " + kept);
        return exitFailure;
    }
    if (interruptedBy_ != 0) {
        reportError("interrupted: " + kept);
        return exitFailure;
    }
    if (!writeSummary(setup_.dir, file_, variants_, lines_, error)) {
        reportError(error);
        return exitFailure;
    }
    reportNote(std::to_string(variants_.size()) + (variants_.size() == 1 ? " variant: " : " variants: ") +
               std::to_string(variants_.size() - notNormal_) + " ended normally, " + std::to_string(notNormal_) +
               " did not; the table is " + setup_.dir + "/" + std::string(summaryName));
    return notNormal_ == 0 ? exitSuccess : exitSomeFailed;
}

}  // namespace

int runSweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup) {
    Sweep sweep(file, variants, setup);
    return sweep.run();
}

}  // namespace canal::sweep
