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

}  // namespace canal
