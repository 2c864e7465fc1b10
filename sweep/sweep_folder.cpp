#include "sweep/sweep_folder.hpp"

#include <cerrno>
#include <sys/stat.h>

#include "sweep/case_values.hpp"
#include "sweep/run_files.hpp"
#include "sweep/summary_table.hpp"

namespace canal::sweep {
namespace {

// Makes the folders of `dir`; false with the reason in `error`, and
// `notAFolder` set when `dir` is something else.
bool makeFolders(const std::string& dir, std::string& error, bool& notAFolder) {
    notAFolder = false;
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = systemError(part);
            return false;
        }
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + ": not a folder";
        notAFolder = true;
        return false;
    }
    return true;
}

// Whether the file `name` of `folder` holds exactly `expected`.
bool holds(const Folder& folder, std::string_view name, const std::string& expected) {
    std::string held, error;
    return folder.read(name, expected.size() + 1, held, error) == ReadStatus::read && held == expected;
}

// The sweep's own files are regular files where they are.
bool checkSweepFiles(const Folder& dir, std::string& error) {
    for (std::string_view name : sweepFileNames)
        for (const std::string& own : {std::string(name), asideName(name)})
            if (!isAbsentOr(dir, own, EntryKind::file, error)) return false;
    return true;
}

}  // namespace

std::vector<std::string> variantFileNames(const std::string& resultsName) {
    std::vector<std::string> names(std::begin(runFileNames), std::end(runFileNames));
    names.push_back(asideName(answersName));
    names.push_back(asideName(statusName));
    names.push_back(asideName(stepName));
    names.push_back(resultsName);
    return names;
}

std::string variantsTable(const CaseFile& file, const std::vector<Variant>& variants) {
    std::string table = "variant";
    for (const SweptKey& key : file.sweep) table += "," + std::string(key.rule->key);
    table += "\n";
    for (const Variant& v : variants) {
        table += v.name;
        for (std::size_t k = 0; k < file.sweep.size(); ++k)
            table += "," + sweptText(*file.sweep[k].rule, file.sweep[k].values[v.pick[k]]);
        table += "\n";
    }
    return table;
}

FolderCheck openSweepFolder(const std::string& dir, Folder& folder, std::string& error) {
    if (!folder.open(dir, error)) return errno == ENOENT || errno == ENOTDIR ? FolderCheck::refused : FolderCheck::failed;
    // Two at once would run the same variants and write the same files.
    if (!folder.lock()) {
        error = dir + ": another canal-sweep is working in this folder";
        return FolderCheck::refused;
    }
    return FolderCheck::ready;
}

FolderCheck prepareSweepFolder(const std::string& dir, const CaseFile& file, const std::vector<Variant>& variants,
                               bool resume, Folder& folder, std::string& error) {
    bool notAFolder = false;
    if (!makeFolders(dir, error, notAFolder)) return notAFolder ? FolderCheck::refused : FolderCheck::failed;
    if (FolderCheck opened = openSweepFolder(dir, folder, error); opened != FolderCheck::ready) return opened;
    const std::string table = variantsTable(file, variants);
    if (!folder.isEmpty()) {
        if (!resume) {
            error = dir + ": the folder is not empty (give --resume to finish the sweep it holds)";
            return FolderCheck::notEmpty;
        }
        if (!checkSweepFiles(folder, error)) return FolderCheck::refused;
        if (!holds(folder, variantsName, table)) {
            error = dir + ": the folder holds no sweep of these variants (" + std::string(variantsName) +
                    " differs or is missing), so --resume cannot go on with it";
            return FolderCheck::otherSweep;
        }
        // The same variants of another case (another peak, another name of
        // the results) would mix two studies in one table.
        if (!holds(folder, caseCopyName, file.text)) {
            error = dir + ": the folder holds a sweep of another case (" + folder.pathOf(caseCopyName) +
                    " differs from " + file.path + " or is missing), so --resume cannot go on with it";
            return FolderCheck::otherSweep;
        }
        return FolderCheck::ready;
    }
    if (!folder.writeAside(caseCopyName, file.text, error)) return FolderCheck::failed;
    if (!folder.writeAside(variantsName, table, error)) return FolderCheck::failed;
    return FolderCheck::ready;
}

bool checkVariantFolders(const Folder& dir, const std::vector<Variant>& variants, const std::string& resultsName,
                         bool toRun, std::vector<bool>& finished, std::string& error) {
    if (!checkSweepFiles(dir, error)) return false;
    const std::vector<std::string> names = variantFileNames(resultsName);
    finished.assign(variants.size(), false);
    for (std::size_t v = 0; v < variants.size(); ++v) {
        Folder variant;
        if (!isAbsentOr(dir, variants[v].name, EntryKind::folder, error)) return false;
        if (!dir.openFolder(variants[v].name, variant, error)) {
            if (errno == ENOENT) continue;
            return false;
        }
        finished[v] = variant.kind(statusName) != EntryKind::absent;
        for (const std::string& name : names) {
            // What a finished variant holds is only read, and what one that
            // will not run holds is not touched: a FIFO or a folder there is
            // a file that cannot be read, a line of the table.
            if ((finished[v] || !toRun) && variant.kind(name) != EntryKind::link) continue;
            if (!isAbsentOr(variant, name, EntryKind::file, error)) return false;
        }
        // The trial folders an interrupted "auto" step left, which its next
        // choice removes, are folders where they are.
        if (finished[v] || !toRun) continue;
        for (int i = 1; i <= mostTrialFolders; ++i)
            if (!isAbsentOr(variant, trialFolderName(i), EntryKind::folder, error)) return false;
    }
    return true;
}

bool prepareVariantFolder(const Folder& dir, const std::string& name, const std::string& resultsName,
                          Folder& variant, std::string& error) {
    if (!dir.makeFolder(name) && errno != EEXIST) {
        error = systemError(dir.pathOf(name));
        return false;
    }
    if (!dir.openFolder(name, variant, error)) return false;
    for (const std::string& file : variantFileNames(resultsName))
        if (!variant.remove(file, error)) return false;
    return true;
}

bool writeSummary(const Folder& dir, const CaseFile& file, const std::vector<Variant>& variants,
                  const std::vector<std::string>& lines, std::string& error) {
    std::string table = summaryHeader(file);
    for (std::size_t v = 0; v < variants.size(); ++v) table += lines[v];
    return dir.writeAside(summaryName, table, error);
}

}  // namespace canal::sweep
