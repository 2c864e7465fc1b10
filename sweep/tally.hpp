#pragma once
// The bookkeeping of `canal-sweep run`: the variants a resumed sweep
// finished before, and the end the sweep tells once its runs are over.

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/folder.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

/// The lines of the table and what is left to run.
struct Tally {
    std::vector<std::string> lines;    // a line of summary.csv per variant
    std::vector<std::size_t> pending;  // the variants to run, in their order
    std::size_t before = 0;            // those finished by an earlier run
    std::size_t notNormal = 0;         // the finished ones that did not end normally
};

/// The tally of a sweep whose variants marked in `finished` are done: their
/// lines read from their folders in `dir`, the others pending.
Tally tallyFinished(const Folder& dir, const CaseFile& file, const std::vector<Variant>& variants,
                    const std::vector<bool>& finished);

/// How the runs ended.
struct SweepEnd {
    std::size_t finishedNow = 0;  // the variants finished by this run
    std::string error;            // the failure that stopped the sweep, if any
    int interruptedBy = 0;        // the first interruption's signal, or 0
};

/// Tells how the sweep ended and, when it ran through, writes summary.csv
/// into `dir` (at `dirPath` in the messages). Returns the exit status: 0
/// every variant ended normally, 3 some did not, 1 it was stopped or
/// interrupted, or the table could not be written.
int tellEnd(const Folder& dir, const std::string& dirPath, const CaseFile& file, const std::vector<Variant>& variants,
            const Tally& tally, const SweepEnd& end);

}  // namespace canal::sweep
