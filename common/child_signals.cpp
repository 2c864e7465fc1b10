/*
 * Gives the spawn attributes an empty signal mask and a set of signals to restore to their
 * defaults; posix_spawn ignores both unless the returned flags are set.
 */
#include "common/child_signals.hpp"

#include <csignal>

#include "common/ending_signals.hpp"

namespace canal::common {

short shellSignals(posix_spawnattr_t& attributes) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    for (int s : endingSignals) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    return POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
}

}  // namespace canal::common
