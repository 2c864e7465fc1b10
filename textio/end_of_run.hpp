#pragma once
// The end-of-run processing: every file block written and every file closed,
// once, whichever way the process ends.

#include "textio/exit_status.hpp"

namespace canal {

/// Runs the end-of-run processing, unless it has begun already, and ends the
/// process with `status`; a second end keeps the status of the first.
/// Async-signal-safe.
[[noreturn]] void endRun(ExitStatus status);

/// True once the end-of-run processing has begun.
bool endOfRunBegun();

/// The end-of-run processing for a plain exit (registered with atexit).
void endRunAtExit();

}  // namespace canal
