#include "sweep/runner.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

namespace canal::sweep {
namespace {

volatile sig_atomic_t interruptedBy = 0;

void onInterrupt(int signal) { interruptedBy = signal; }

bool isInterruption(int signal) {
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
}

// One variant whose canal is running.
struct Running {
    Child child;
    std::size_t variant = 0;
    std::string folder;
    int console = -1;        // console.txt, when canal's output comes through a pipe
    bool relative = false;   // the step waits for the DTMAX canal shows
    bool stepGiven = false;
    double divisor = 1.0;
    AnswerParts parts;
    std::string answers;     // everything given to canal so far
    std::string seen;        // canal's output until DTMAX shows
};

class Sweep {
public:
    Sweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup)
        : file_(file), variants_(variants), setup_(setup), lines_(variants.size()) {}

    int run();

private:
    bool start(std::size_t v);
    bool readOutput(Running& r);
    bool finish(Running& r);
    void giveStep(Running& r);
    void stopAll();
    bool fail(const std::string& error) {
        if (error_.empty()) error_ = error;
        return false;
    }
    std::string path(const std::string& folder, std::string_view name) const { return folder + "/" + std::string(name); }

    const CaseFile& file_;
    const std::vector<Variant>& variants_;
    const RunSetup& setup_;
    std::vector<std::string> lines_;
    std::vector<Running> running_;
    std::size_t notNormal_ = 0, finished_ = 0;
    Progress* progress_ = nullptr;
    std::string error_;
};

bool Sweep::start(std::size_t v) {
    Running r;
    r.variant = v;
    r.folder = path(setup_.dir, variants_[v].name);
    const Case c = variantCase(file_, variants_[v]);
    if (!prepareVariantFolder(r.folder, c.results, error_)) return false;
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
        if (!writeFileAside(answersPath, r.answers, error_)) {
            ::close(errors);
            ::close(r.console);
            return false;
        }
        answersFd = ::open(answersPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (answersFd < 0) {
            ::close(errors);
            ::close(r.console);
            return fail(systemError(answersPath));
        }
        streams.in = answersFd;
        streams.out = r.console;
    }
    std::string error;
    bool started = startCanal(setup_.canal, r.folder, streams, r.child, error);
    ::close(errors);
    if (answersFd >= 0) ::close(answersFd);
    if (!r.relative) {
        ::close(r.console);
        r.console = -1;
    }
    if (!started) {
        if (r.console >= 0) ::close(r.console);
        return fail(error);
    }
    if (r.relative) {
        // The answers up to the space step; the rest once DTMAX shows.
        r.answers = r.parts.head;
        if (!writeAll(r.child.in, r.parts.head)) {
            ::close(r.child.in);
            r.child.in = -1;
        }
    }
    running_.push_back(std::move(r));
    return true;
}

void Sweep::giveStep(Running& r) {
    double shown = 0.0;
    ShownDTMAX found = findShownDTMAX(r.seen, shown);
    if (found == ShownDTMAX::notYet) return;
    r.stepGiven = true;
    r.seen = std::string();
    std::string answer, reason;
    double seconds = 0.0;
    if (found == ShownDTMAX::number && relativeStepAnswer(shown, r.divisor, answer, seconds, reason)) {
        const std::string rest = answer + "\n" + r.parts.tail;
        if (writeAll(r.child.in, rest)) r.answers += rest;
    } else {
        // canal finds the end of its answers at the step question and stops.
        if (found != ShownDTMAX::number) reason = "canal's DTMAX cannot be read";
        reportWarning(variants_[r.variant].name + ": " + reason);
    }
    ::close(r.child.in);
    r.child.in = -1;
}

bool Sweep::readOutput(Running& r) {
    char block[65536];
    ssize_t got = ::read(r.child.out, block, sizeof block);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) {
        ::close(r.child.out);
        r.child.out = -1;
        if (r.child.in >= 0) {
            ::close(r.child.in);
            r.child.in = -1;
        }
        return true;
    }
    std::string_view bytes(block, static_cast<std::size_t>(got));
    if (!writeAll(r.console, bytes)) return fail(systemError(path(r.folder, consoleName)));
    if (!r.stepGiven) {
        r.seen.append(bytes);
        giveStep(r);
    }
    return true;
}

bool Sweep::finish(Running& r) {
    while (r.child.out >= 0)
        if (!readOutput(r)) return false;
    int signal = 0;
    const int status = reapCanal(r.child, signal);
    if (r.console >= 0) {
        int closed = ::close(r.console);
        r.console = -1;
        if (closed != 0) return fail(systemError(path(r.folder, consoleName)));
    }
    if (isInterruption(signal)) {
        // Stopped with the sweep (Ctrl+C reaches the whole process group):
        // not a finished variant, so --resume runs it again.
        if (interruptedBy == 0) interruptedBy = signal;
        return true;
    }
    if (status == 1 && canalFoundDiskFull(r.folder))
        return fail(r.folder + ": canal could not write its files: no space left on the disk");
    if (r.relative && !writeFileAside(path(r.folder, answersName), r.answers, error_)) return false;
    if (!writeFileAside(path(r.folder, statusName), std::to_string(status) + "\n", error_)) return false;
    const VariantOutcome outcome = readOutcome(r.folder, file_.base.results);
    lines_[r.variant] = summaryLines(file_, variants_[r.variant], outcome);
    ++finished_;
    notNormal_ += !outcome.normal;
    progress_->finished(variants_[r.variant].name, outcome.ending, outcome.normal);
    return true;
}

void Sweep::stopAll() {
    for (Running& r : running_) ::kill(r.child.pid, SIGTERM);
    for (Running& r : running_) {
        int signal = 0;
        reapCanal(r.child, signal);
        if (r.console >= 0) ::close(r.console);
    }
    running_.clear();
}

int Sweep::run() {
    switch (prepareSweepFolder(setup_.dir, file_, variants_, setup_.resume, error_)) {
        case FolderCheck::ready: break;
        case FolderCheck::notEmpty:
        case FolderCheck::otherSweep: reportError(error_); return exitUsage;
        case FolderCheck::failed: reportError(error_); return exitFailure;
    }

    std::vector<std::size_t> pending;
    pending.reserve(variants_.size());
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
            pending.push_back(v);
        }
    }

    // Interruptions are held back except while waiting, so that none falls
    // between a test of the flag and the wait.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigset_t held, waiting;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::sigaction(s, &action, nullptr);
        sigaddset(&held, s);
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::sigprocmask(SIG_BLOCK, &held, &waiting);
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGHUP);
    sigdelset(&waiting, SIGQUIT);

    Progress progress(variants_.size(), before);
    progress_ = &progress;
    std::size_t next = 0;
    std::vector<pollfd> fds;
    bool ok = true;
    while (ok && interruptedBy == 0) {
        while (ok && next < pending.size() && running_.size() < setup_.jobs) ok = start(pending[next++]);
        if (!ok || running_.empty()) break;
        fds.clear();
        for (const Running& r : running_) {
            fds.push_back({r.child.pidfd, POLLIN, 0});
            fds.push_back({r.child.out, POLLIN, 0});  // -1 when there is no pipe: poll skips it
        }
        if (::ppoll(fds.data(), fds.size(), nullptr, &waiting) < 0) {
            if (errno == EINTR) continue;
            ok = fail(std::string("cannot wait for canal: ") + std::strerror(errno));
            break;
        }
        for (std::size_t i = 0; ok && i < running_.size(); ++i)
            if (running_[i].child.out >= 0 && (fds[2 * i + 1].revents & (POLLIN | POLLHUP)))
                ok = readOutput(running_[i]);
        // Ended children leave the list from the back, so the indices of
        // fds stay those of running_ for the ones not yet looked at.
        for (std::size_t i = running_.size(); ok && i-- > 0;) {
            if (!(fds[2 * i].revents & POLLIN)) continue;
            ok = finish(running_[i]);
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    stopAll();
    progress.close();
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);

    const std::size_t done = before + finished_;
    if (!ok) {
        reportError(error_);
        reportError("stopped: " + std::to_string(done) + " of " + std::to_string(variants_.size()) +
                    " variants finished and kept in " + setup_.dir + "; run again with --resume to finish the rest");
        return exitFailure;
    }
    if (interruptedBy != 0) {
        reportError("interrupted: " + std::to_string(done) + " of " + std::to_string(variants_.size()) +
                    " variants finished and kept in " + setup_.dir + "; run again with --resume to finish the rest");
        return exitFailure;
    }
    if (!writeSummary(setup_.dir, file_, variants_, lines_, error_)) {
        reportError(error_);
        return exitFailure;
    }
    reportNote(std::to_string(variants_.size()) + (variants_.size() == 1 ? " variant: " : " variants: ") +
               std::to_string(variants_.size() - notNormal_) + " ended normally, " + std::to_string(notNormal_) +
               " did not; the table is " + setup_.dir + "/" + std::string(summaryName));
    return notNormal_ == 0 ? exitSuccess : exitSomeFailed;
}

}  // namespace

int runSweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup) {
    interruptedBy = 0;
    Sweep sweep(file, variants, setup);
    return sweep.run();
}

}  // namespace canal::sweep
