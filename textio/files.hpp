#pragma once
// Start-up of the text I/O layer, opening of the two files, and the stop.

#include <cstdint>
#include <string_view>

#include "textio/channel.hpp"
#include "textio/exit_status.hpp"

namespace canal {

/// Creates the console channel, decides interactive mode, sets up the
/// floating-point environment (textio/fpmath.hpp) and registers the
/// end-of-run processing. The
/// arguments after the program name may stand in for blank file names.
void startTextIo(int argc, char** argv);

/// Opens (or creates) the named file on `channel`; an existing file loses its
/// content when the first block is written. Returns only on success: any
/// failure ends the run with the failure report (OPEN and the name).
void openOrCreate(OutputChannel& channel, std::string_view name);

/// Creates the named file exclusively on `channel`. Returns 0 on success, a
/// positive code (6412..6417 and others) on failure with nothing left open,
/// or -1 when standard input ends while a blank name is being asked for.
std::int32_t createNew(OutputChannel& channel, std::string_view name);

/// Ends an open console line, writes "Stop - Program terminated." and ends
/// the process with `exitStatus` after the end-of-run processing.
[[noreturn]] void stopRun(ExitStatus exitStatus = ExitStatus::normalEnd);

}  // namespace canal
