#pragma once
// What a variant's folder tells once canal has run there: its exit status,
// how the run ended and the flood summary of its report.

#include <string>

#include "results/summary.hpp"
#include "sweep/auto_step.hpp"
#include "sweep/folder.hpp"

namespace canal::sweep {

struct VariantOutcome {
    bool finished = false;   // status.txt is there
    int exitStatus = -1;
    bool haveReport = false;  // the results report could be read
    results::ReportSummary summary;
    std::string ending;      // "normal end", "normal end, unstable", "Courant stop", "run-time failure F6501", "not run", ...
    bool normal = false;     // exit status 0, a normal end and no stability warning
    bool stepChosen = false;  // step.txt tells how an "auto" step was chosen
    AutoStep step;
};

/// Whether canal in `variant` ended because the disk was full (its failure
/// report says so): the run did not fail, it could not be written.
bool canalFoundDiskFull(const Folder& variant);

/// Reads the outcome of the variant in the folder `variant`, whose report
/// is `resultsName`. A folder that holds no finished run gives "not run";
/// a status.txt that is not a regular file holding an exit status gives
/// "status.txt unreadable", a report that is not a regular file is none.
VariantOutcome readOutcome(const Folder& variant, const std::string& resultsName);

/// The same for the variant `name` of the sweep's folder `dir`: "not run"
/// when it has no folder.
VariantOutcome readOutcome(const Folder& dir, const std::string& name, const std::string& resultsName);

}  // namespace canal::sweep
