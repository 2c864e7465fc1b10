#pragma once
// `canal-sweep run`: every variant in its own folder, so many at a time.

#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

struct RunSetup {
    std::string canal;  // absolute path of the program
    std::string dir;    // the sweep's folder
    unsigned jobs = 1;  // runs at a time
    bool resume = false;
    // When not empty, the case of each variant, in their order, in place of
    // the one the file's sweep gives (verify's refinements, which change
    // the grid, step, FREQ and stations together).
    std::vector<Case> cases;
    // When not null, each variant's wall time (s), from its start to its
    // end, for the variants run now (sized to the variants; others left 0).
    std::vector<double>* wallTimes = nullptr;
};

/// Runs the variants and writes DIR/summary.csv. Returns the exit status:
/// 0 every variant ended normally, 3 some did not, 1 the sweep could not
/// run or was interrupted (the finished variants are kept), 2 the folder
/// is refused.
int runSweep(const CaseFile& file, const std::vector<Variant>& variants, const RunSetup& setup);

}  // namespace canal::sweep
