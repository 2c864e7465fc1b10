#pragma once
// A folder of its own under TMPDIR (or /tmp), for canal runs whose files are
// not kept: the probe of a relative step, the trials of an "auto" one.

#include <string>

#include "sweep/folder.hpp"

namespace canal::sweep {

class ScratchFolder {
public:
    /// Makes and opens "canal-sweep.XXXXXX" (`prefix` in place of
    /// canal-sweep); false with "PATH: reason" in `error`.
    bool make(const std::string& prefix, std::string& error);

    /// Removes the folder when it is empty again (what a run left there
    /// keeps it).
    ~ScratchFolder();

    const Folder& folder() const { return folder_; }

private:
    std::string path_;
    Folder folder_;
};

}  // namespace canal::sweep
