#pragma once
// The ending signals held back for a scope: one that comes meanwhile acts
// once the scope ends, so that what the scope changes on disk changes whole
// (a file written aside and renamed into place). A thread that holds them
// already keeps them held.

#include <pthread.h>
#include <signal.h>

#include "common/ending_signals.hpp"

namespace canal::common {

class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : endingSignals) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace canal::common
