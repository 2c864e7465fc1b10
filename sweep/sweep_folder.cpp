#include "sweep/sweep_folder.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Locks the folder against another canal-sweep for as long as the program
// runs (two at once would run the same variants and write the same files).
// Where the file system has no locks, it goes on without.
FolderCheck lockFolder(const std::string& dir, std::string& error) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError(dir);
        return FolderCheck::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        error = dir + ": another canal-sweep is working in this folder";
        return FolderCheck::refused;
    }
    return FolderCheck::ready;  // fd kept open: the lock holds until the end
}

bool isEmptyFolder(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    bool empty = true;
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

}  // namespace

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

FolderCheck prepareSweepFolder(const std::string& dir, const CaseFile& file, const std::vector<Variant>& variants,
                               bool resume, std::string& error) {
    bool notAFolder = false;
    if (!makeFolders(dir, error, notAFolder)) return notAFolder ? FolderCheck::refused : FolderCheck::failed;
    if (FolderCheck lock = lockFolder(dir, error); lock != FolderCheck::ready) return lock;
    const std::string table = variantsTable(file, variants);
    const std::string tablePath = dir + "/" + std::string(variantsName);
    const std::string casePath = dir + "/" + std::string(caseCopyName);
    std::string caseText;
    if (!readWholeFile(file.path, caseText, error)) return FolderCheck::failed;
    if (!isEmptyFolder(dir)) {
        if (!resume) {
            error = dir + ": the folder is not empty (give --resume to finish the sweep it holds)";
            return FolderCheck::notEmpty;
        }
        std::string held, readError;
        if (!readWholeFile(tablePath, held, readError) || held != table) {
            error = dir + ": the folder holds no sweep of these variants (" + std::string(variantsName) +
                    " differs or is missing), so --resume cannot go on with it";
            return FolderCheck::otherSweep;
        }
        // The same variants of another case (another peak, another name of
        // the results) would mix two studies in one table.
        if (!readWholeFile(casePath, held, readError) || held != caseText) {
            error = dir + ": the folder holds a sweep of another case (" + casePath + " differs from " + file.path +
                    " or is missing), so --resume cannot go on with it";
            return FolderCheck::otherSweep;
        }
        return FolderCheck::ready;
    }
    if (!writeFileAside(casePath, caseText, error)) return FolderCheck::failed;
    if (!writeFileAside(tablePath, table, error)) return FolderCheck::failed;
    return FolderCheck::ready;
}

bool prepareVariantFolder(const std::string& folder, const std::string& resultsName, std::string& error) {
    if (::mkdir(folder.c_str(), 0755) == 0) return true;
    if (errno != EEXIST) {
        error = systemError(folder);
        return false;
    }
    for (std::string_view name : {answersName, consoleName, errorsName, statusName, dialogueLogName,
                                  std::string_view(resultsName)}) {
        std::string path = folder + "/" + std::string(name);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = systemError(path);
            return false;
        }
    }
    return true;
}

bool writeSummary(const std::string& dir, const CaseFile& file, const std::vector<Variant>& variants,
                  const std::vector<std::string>& lines, std::string& error) {
    std::string table = summaryHeader(file);
    for (std::size_t v = 0; v < variants.size(); ++v) table += lines[v];
    return writeFileAside(dir + "/" + std::string(summaryName), table, error);
}

}  // namespace canal::sweep
