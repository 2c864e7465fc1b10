#pragma once
// The cores this process may run on.

namespace canal::sweep {

/// The cores of the process's affinity mask, else those online; at least 1.
unsigned coreCount();

}  // namespace canal::sweep
