#pragma once
// What a variant's folder tells once canal has run there: its exit status,
// how the run ended and the flood summary of its report.

#include <string>

#include "results/summary.hpp"

namespace canal::sweep {

struct VariantOutcome {
    bool finished = false;   // status.txt is there
    int exitStatus = -1;
    bool haveReport = false;  // the results report could be read
    results::ReportSummary summary;
    std::string ending;      // "normal end", "normal end, unstable", "Courant stop", "run-time failure F6501", "not run", ...
    bool normal = false;     // exit status 0, a normal end and no stability warning
};

/// Whether canal in `folder` ended because the disk was full (its failure
/// report says so): the run did not fail, it could not be written.
bool canalFoundDiskFull(const std::string& folder);

/// Reads the outcome of the variant in `folder`, whose report is
/// `resultsName`. A folder that holds no finished run gives "not run".
VariantOutcome readOutcome(const std::string& folder, const std::string& resultsName);

}  // namespace canal::sweep
