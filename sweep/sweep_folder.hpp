#pragma once
// The sweep's folder: made empty or resumed, with a copy of the case file,
// the table of its variants, one folder per variant and summary.csv.

#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

/// How a sweep's folder was found: ready; refused (not empty, another
/// sweep's, not a folder, or in use by another canal-sweep); or not usable
/// for a reason of the system (told in the error).
enum class FolderCheck { ready, notEmpty, otherSweep, refused, failed };

/// Makes `dir` (and its parents) or checks it: a folder that holds anything
/// is refused unless `resume`, and then only when it holds the same
/// variants of the same case file. Writes the copy of the case file and
/// variants.csv. The folder stays locked against another canal-sweep until
/// the program ends.
FolderCheck prepareSweepFolder(const std::string& dir, const CaseFile& file, const std::vector<Variant>& variants,
                               bool resume, std::string& error);

/// Makes a variant's folder, or empties it of an unfinished run: the files
/// of canal and of this program (the results file named `resultsName`).
bool prepareVariantFolder(const std::string& folder, const std::string& resultsName, std::string& error);

/// The table of variants: its name and the value of each swept key.
std::string variantsTable(const CaseFile& file, const std::vector<Variant>& variants);

/// Writes DIR/summary.csv: the header and each variant's lines in the order
/// of the variants. Returns false with the reason when it cannot.
bool writeSummary(const std::string& dir, const CaseFile& file, const std::vector<Variant>& variants,
                  const std::vector<std::string>& lines, std::string& error);

}  // namespace canal::sweep
