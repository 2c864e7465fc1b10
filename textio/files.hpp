#pragma once
// Opening of the two files: the dialogue log replaced, the results file created new.

#include <cstdint>
#include <string_view>

#include "textio/channel.hpp"

namespace canal {

/// Opens (or creates) the named file on `channel`; an existing file loses its
/// content when the first block is written. Returns only on success: any
/// failure ends the run with the failure report (OPEN and the name).
void openOrCreate(OutputChannel& channel, std::string_view name);

/// Creates the named file exclusively on `channel`. Returns 0 on success, a
/// positive code (6412..6417 and others) on failure with nothing left open,
/// or -1 when standard input ends while a blank name is being asked for.
std::int32_t createNew(OutputChannel& channel, std::string_view name);

}  // namespace canal
