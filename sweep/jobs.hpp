#pragma once
// How many runs canal-sweep makes at a time (-j): the bounds it takes.
// When none is said, as many as the cores (coreCount, sweep/cores.hpp).

namespace canal::sweep {

inline constexpr unsigned fewestJobs = 1, mostJobs = 4096;

}  // namespace canal::sweep
