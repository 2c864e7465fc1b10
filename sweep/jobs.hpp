#pragma once
// How many runs canal-sweep makes at a time (-j): the bounds it takes and
// how many when none is said.

namespace canal::sweep {

inline constexpr unsigned fewestJobs = 1, mostJobs = 4096;

/// The cores this process may run on (its affinity, else those online; at least one).
unsigned defaultJobs();

}  // namespace canal::sweep
