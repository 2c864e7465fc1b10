/*
 * Reads the ending signals from a descriptor and waits for them and for the workers in one poll
 * loop. Interruptions has to be constructed before the workers' threads start, and its descriptor
 * can serve as the `signals` of waitForWorkers; takePending empties what came late, before the
 * destructor restores the mask.
 */
#include "sweep/interruptions.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "common/ending_signals.hpp"

namespace canal::sweep {

// The signals are blocked before the descriptor opens: one arriving unblocked would take its usual
// action instead of waiting to be read.
Interruptions::Interruptions() {
    sigemptyset(&held_);
    for (int s : common::endingSignals) sigaddset(&held_, s);
    ::signal(SIGPIPE, SIG_IGN);
    ::pthread_sigmask(SIG_BLOCK, &held_, &before_);
    signals_.reset(::signalfd(-1, &held_, SFD_CLOEXEC));
}

// The mask as it was: within a command that holds the interruptions
// itself across several sweeps (fit), they stay held.
Interruptions::~Interruptions() {
    signals_.reset();
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void Interruptions::takePending() {
    for (pollfd ready{signals_.get(), POLLIN, 0}; ::poll(&ready, 1, 0) == 1;) {
        signalfd_siginfo info;
        if (::read(signals_.get(), &info, sizeof info) != sizeof info) break;
    }
}

int waitForWorkers(std::size_t workers, int signals, int ended, int stopped, const std::atomic<bool>& stopping,
                   const std::function<void(int)>& stop) {
    using Clock = std::chrono::steady_clock;
    std::size_t endedWorkers = 0;
    int first = 0;
    bool killed = false, waitingForGrace = false;
    Clock::time_point deadline{};
    while (endedWorkers < workers) {
        // The grace counts from here, not from the signal, so `stop(SIGTERM)` must lead to
        // `stopping` being set for the time limit to apply.
        if (!waitingForGrace && stopping) {
            // An interruption, or a failure a worker had: the grace starts.
            waitingForGrace = true;
            deadline = Clock::now() + std::chrono::milliseconds(graceMilliseconds);
        }
        // -1 waits without limit, before the grace and after the kill; in between, a passed
        // deadline is raised to 0, since a negative value would wait for ever.
        int timeout = -1;
        if (waitingForGrace && !killed)
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        pollfd fds[3] = {{ended, POLLIN, 0}, {signals, POLLIN, 0}, {stopped, POLLIN, 0}};
        // `stopped` is not read here and would stay readable, so it is left out during the grace,
        // or the loop would spin.
        const int count = ::poll(fds, waitingForGrace ? 2 : 3, timeout);
        if (count < 0) continue;
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) == sizeof info) {
                if (first == 0) {
                    first = static_cast<int>(info.ssi_signo);
                    stop(SIGTERM);
                } else if (!killed) {
                    killed = true;
                    stop(SIGKILL);
                }
            }
        }
        if (count == 0 && waitingForGrace && !killed) {
            killed = true;
            stop(SIGKILL);
        }
        // One read can account for several workers: two ending together give n = 2.
        if (fds[0].revents & POLLIN) {
            std::uint64_t n = 0;
            if (::read(ended, &n, sizeof n) == sizeof n) endedWorkers += n;
        }
    }
    return first;
}

}  // namespace canal::sweep
