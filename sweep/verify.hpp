#pragma once
// `canal-sweep verify`: each variant of a case run at three discretisations
// refined by 2, in time and in space and time, and the discretisation error
// of every figure of the summary at each station.

#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

struct VerifySetup {
    std::string canal;  // absolute path of the program
    std::string dir;    // the folder of the runs and of verify.csv
    unsigned jobs = 1;  // runs at a time
    bool resume = false;  // go on with the runs of an interrupted verify in `dir`
};

inline constexpr std::string_view verifyName = "verify.csv";

/// Runs the refinements of every variant in `setup.dir` (one folder each, a
/// run that is a member of both families once; with `resume`, only those not
/// finished there), writes DIR/verify.csv and
/// the table on standard output. Returns 0 when the peak discharge converged
/// (monotone or within the report's resolution) at every station compared,
/// in both families of every variant; 3 otherwise; 1 when the runs could not
/// be made or were interrupted; 2 when the folder is refused.
int verifyCase(const CaseFile& file, const std::vector<Variant>& variants, const VerifySetup& setup);

}  // namespace canal::sweep
