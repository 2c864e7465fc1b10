/*
 * Creates a uniquely named temporary folder, opens it for the caller and tries to remove it on
 * destruction.
 */
#include "sweep/scratch_folder.hpp"

#include <cstdlib>
#include <unistd.h>

#include "sweep/run_files.hpp"

namespace canal::sweep {

bool ScratchFolder::make(const std::string& prefix, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    // mkdtemp fills in the X's in place, so `pattern` then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = systemError(pattern);
        return false;
    }
    // Set before the open, so the destructor still removes the folder if opening fails.
    path_ = pattern;
    return folder_.open(path_, error);
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) ::rmdir(path_.c_str());
}

}  // namespace canal::sweep
