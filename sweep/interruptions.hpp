#pragma once
// The interruptions of `canal-sweep run`: taken by the main thread alone,
// through a signal descriptor, while the workers run; the first one stops
// the runs, a second one or the grace period gone by ends them.

#include <atomic>
#include <cstddef>
#include <functional>
#include <signal.h>
#include <string>

#include "common/file_descriptor.hpp"

namespace canal::sweep {

/// After the first interruption the runs have this long to end on their
/// SIGTERM; then, or at a second interruption, SIGKILL ends them.
inline constexpr int graceMilliseconds = 5000;

/// The ending signals held back in every thread for as long as it lives
/// (the threads started meanwhile inherit the mask), and read from a
/// descriptor; SIGPIPE ignored, so that a write to a gone reader fails as a
/// write. The mask is as it was once it goes.
class Interruptions {
public:
    Interruptions();
    ~Interruptions();
    Interruptions(const Interruptions&) = delete;
    Interruptions& operator=(const Interruptions&) = delete;

    /// Whether the descriptor is open; errno tells why not.
    explicit operator bool() const { return static_cast<bool>(signals_); }
    /// Readable when an interruption is pending.
    int descriptor() const { return signals_.get(); }

    /// Takes the interruptions pending: one that came after the first, or
    /// during the last message, must not end the program by its signal once
    /// the mask is restored.
    void takePending();

private:
    sigset_t held_, before_;
    common::FileDescriptor signals_;
};

/// Waits until `workers` workers have told their end on `ended` (an event
/// descriptor counting them). The first interruption read from `signals`,
/// or `stopping` found set (a worker's failure; `stopped` is its event),
/// calls `stop(SIGTERM)` and starts the grace period; a second
/// interruption or the end of the grace calls `stop(SIGKILL)`. Returns the
/// signal of the first interruption, or 0.
int waitForWorkers(std::size_t workers, int signals, int ended, int stopped, const std::atomic<bool>& stopping,
                   const std::function<void(int)>& stop);

}  // namespace canal::sweep
