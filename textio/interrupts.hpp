#pragma once
// Ctrl+C, Ctrl+Break, a terminal hang-up or a termination request: the
// process still ends as the system ends an interrupted process (by that
// signal, as a shell expects), but only after every complete record held in
// the file blocks has reached its file.

namespace canal {

/// Installs the mend for the interrupts (SIGINT, SIGTERM and SIGHUP; on
/// Windows the console's Ctrl+C, Ctrl+Break and close); an interrupt that the
/// process inherited as ignored stays ignored.
void installInterruptMend();

/// Holds the interrupts for the rest of the process: the end of the run has
/// begun. Async-signal-safe.
void holdInterrupts();

/// Takes an interrupt that waits for the program to take it: in the web
/// build, whose host (the page, which runs the program in a worker) cannot
/// stop the running code, the interrupt key sets a flag that is looked at
/// here, and then ends the run as a signal does (the mend, then the end). The
/// march offers it once a step; a read that waits for the console takes it
/// at once. Elsewhere an interrupt comes between any two instructions, and
/// this is nothing.
#if defined(__EMSCRIPTEN__)
void takePendingInterrupt();
#else
inline void takePendingInterrupt() {}
#endif

}  // namespace canal
