/*
 * Counts the cores open to the process, taking its affinity mask first, the online count second
 * and 1 last.
 */
#include "sweep/cores.hpp"

#include <sched.h>
#include <unistd.h>

namespace canal::sweep {

unsigned coreCount() {
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace canal::sweep
