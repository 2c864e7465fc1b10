#pragma once
// The signals that end a companion as an interrupt: every catchable signal
// whose default action ends the process without a crash. SIGPIPE and SIGXFSZ
// are not among them (the companions ignore both, so that a write to a gone
// reader or past the file-size limit fails as a write), nor the crash
// signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), whose end is a fault.

#include <csignal>

namespace canal::common {

inline constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                        SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

}  // namespace canal::common
