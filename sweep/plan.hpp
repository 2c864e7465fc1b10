#pragma once
// `canal-sweep plan`, `collect` and `answers`: the variants written out with
// complete answers for any engine to run, and the table built afterwards.

#include <string>
#include <vector>

#include "sweep/auto_step.hpp"
#include "sweep/case_file.hpp"
#include "sweep/folder.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

/// The whole answer stream of a case. A step relative to DTMAX is resolved
/// by a canal run in `scratch` that ends at the step question, having shown
/// DTMAX; an "auto" step by trial runs in folders of `scratch`, as many at a
/// time as autoStepParallel gives (how, in `chosen` when given; a choice
/// that found no step is said on standard error). Returns false with the
/// reason in `error`.
bool resolveAnswers(const std::string& canal, const Folder& scratch, const Case& c, std::string& answers,
                    std::string& error, AutoStep* chosen = nullptr);

/// Writes the variant folders with their answers.txt, DIR/jobs.txt (one
/// shell command per variant) and DIR/slurm.sh. Returns the exit status.
int planSweep(const CaseFile& file, const std::vector<Variant>& variants, const std::string& canal,
              const std::string& dir);

/// Builds DIR/summary.csv from the variant folders of a planned sweep.
/// Returns 0 when every variant ended normally, 3 when some did not or did
/// not run, 1 or 2 when the table cannot be made.
int collectSweep(const std::string& dir);

/// A text quoted for a POSIX shell: between single quotes, each single quote as '\''.
std::string shellQuoted(const std::string& text);

}  // namespace canal::sweep
