#pragma once
// The signals of a program a companion starts: as a shell would give them.

#include <spawn.h>

namespace canal::common {

/// Sets `attributes` (initialised) so that the child has no signal blocked
/// and none ignored: the companions ignore SIGPIPE and hold back the ending
/// signals, which a child must not inherit. Returns the flags this needs,
/// for posix_spawnattr_setflags with any others.
short shellSignals(posix_spawnattr_t& attributes);

}  // namespace canal::common
