#pragma once
// The sweep's folder: made empty or resumed, with a copy of the case file,
// the table of its variants, one folder per variant and summary.csv.

#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/folder.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

/// How a sweep's folder was found: ready; refused (not empty, another
/// sweep's, not a folder, or in use by another canal-sweep); or not usable
/// for a reason of the system (told in the error).
enum class FolderCheck { ready, notEmpty, otherSweep, refused, failed };

/// Makes `dir` (and its parents) or checks it: a folder that holds anything
/// is refused unless `resume`, and then only when it holds the same
/// variants of the same case file, and none of the files it reads or
/// writes is a link or of the wrong kind. Writes the copy of the case file
/// and variants.csv into a new folder. `folder` is the folder opened and
/// locked against another canal-sweep for as long as it stays open.
FolderCheck prepareSweepFolder(const std::string& dir, const CaseFile& file, const std::vector<Variant>& variants,
                               bool resume, Folder& folder, std::string& error);

/// Opens the folder `dir` of a sweep made before and locks it, as
/// prepareSweepFolder does.
FolderCheck openSweepFolder(const std::string& dir, Folder& folder, std::string& error);

/// Checks the folders of the variants of a sweep made before, and tells
/// which are finished (hold a status.txt): a variant's folder or a file
/// that canal-sweep or canal reads or writes there (the results file
/// `resultsName` among them) must not be a link, and in a folder that is to
/// run again (`toRun` and not finished) each must be a regular file, and a
/// trial folder of an "auto" step (trial-1 to trial-64) a folder. The
/// sweep's own files are checked the same way. False with one line in
/// `error` naming the first that is not so.
bool checkVariantFolders(const Folder& dir, const std::vector<Variant>& variants, const std::string& resultsName,
                         bool toRun, std::vector<bool>& finished, std::string& error);

/// The names of a variant's folder that canal-sweep and canal read, write
/// or remove, the results file `resultsName` among them.
std::vector<std::string> variantFileNames(const std::string& resultsName);

/// Makes a variant's folder `name` in `dir`, or empties it of an unfinished
/// run: the files of canal and of this program (the results file named
/// `resultsName`), and opens it as `variant`.
bool prepareVariantFolder(const Folder& dir, const std::string& name, const std::string& resultsName,
                          Folder& variant, std::string& error);

/// The table of variants: its name and the value of each swept key.
std::string variantsTable(const CaseFile& file, const std::vector<Variant>& variants);

/// Writes DIR/summary.csv: the header and each variant's lines in the order
/// of the variants. Returns false with the reason when it cannot.
bool writeSummary(const Folder& dir, const CaseFile& file, const std::vector<Variant>& variants,
                  const std::vector<std::string>& lines, std::string& error);

}  // namespace canal::sweep
