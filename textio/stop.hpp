#pragma once
// The stop: the one way a run that no failure ended comes to its end.

#include "textio/exit_status.hpp"

namespace canal {

/// Ends an open console line, writes "Stop - Program terminated." and ends
/// the process with `exitStatus` after the end-of-run processing.
[[noreturn]] void stopRun(ExitStatus exitStatus = ExitStatus::normalEnd);

}  // namespace canal
