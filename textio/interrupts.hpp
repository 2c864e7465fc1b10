#pragma once
// Ctrl+C, a terminal hang-up or a termination request: the process still ends
// by that signal, as a shell expects, but only after every complete record
// held in the file blocks has reached its file.

namespace canal {

/// Installs the handlers of SIGINT, SIGTERM and SIGHUP; a signal that the
/// process inherited as ignored stays ignored.
void installInterruptMend();

/// Holds SIGINT, SIGTERM and SIGHUP for the rest of the process: the end of
/// the run has begun. Async-signal-safe.
void holdInterrupts();

}  // namespace canal
