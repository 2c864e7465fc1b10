#pragma once
// summary.csv: one line per variant and station.

#include <string>

#include "sweep/case_file.hpp"
#include "sweep/outcome.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

/// A cell of a CSV line: as it is, or between double quotes (each one
/// doubled) when it holds a comma, a double quote or a line end.
std::string csvCell(const std::string& text);

/// The header line: the variant, its swept keys, then the run and station columns.
std::string summaryHeader(const CaseFile& file);

/// The three lines of a variant (one when it has no report).
std::string summaryLines(const CaseFile& file, const Variant& variant, const VariantOutcome& outcome);

}  // namespace canal::sweep
