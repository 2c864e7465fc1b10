#pragma once
// A file written aside and renamed onto its name once complete, so that the
// name holds the whole file or what it held before, never a part. Both
// names are taken in a folder opened once (a descriptor): the file aside is
// created anew, never through a link, and the rename replaces the name
// itself (a link there is replaced, not followed).

#include <string>
#include <sys/types.h>

#include "common/file_descriptor.hpp"

namespace canal::common {

class AsideFile {
public:
    AsideFile() = default;
    ~AsideFile() { abandon(); }
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    /// Creates `aside` in the folder `folder` (a descriptor that stays open
    /// while this file is written) to be renamed onto `name`; false with
    /// errno set when it cannot (EEXIST when `aside` is taken).
    bool create(int folder, const std::string& aside, const std::string& name, mode_t mode);

    /// The same under a name of its own made from `pattern`, whose last six
    /// characters are XXXXXX, replaced until a name not taken is found.
    bool createUnique(int folder, const std::string& pattern, const std::string& name, mode_t mode);

    /// The descriptor to write through, -1 when none is open.
    int descriptor() const { return fd_.get(); }
    /// The name of the file aside, empty when there is none.
    const std::string& asideName() const { return aside_; }

    /// Closes the file and renames it onto its name. When the close (the
    /// last blocks not stored) or the rename fails, the file aside is
    /// removed and the name keeps what it held; false with errno set.
    bool commit();

    /// Closes the file and removes it; the name keeps what it held.
    void abandon();

private:
    int folder_ = -1;
    FileDescriptor fd_;
    std::string aside_, name_;
};

}  // namespace canal::common
