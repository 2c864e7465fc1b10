#pragma once
// A folder of a sweep, opened once, and its files reached by name from that
// descriptor: never through a symbolic link, and never read unless they are
// regular files (a FIFO would hold a read for ever). The sweep's folder
// itself may be reached through links (the -o path and its parents often
// are); nothing inside it is.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/file_descriptor.hpp"

namespace canal::sweep {

/// What a name of a folder is, without following a link.
enum class EntryKind { absent, file, folder, link, other };

/// How a read of a file ended.
enum class ReadStatus { read, absent, notRegular, tooLarge, failed };

class Folder {
public:
    /// Opens the folder at `path`, following links on the way. False with
    /// "PATH: reason" in `error`.
    bool open(const std::string& path, std::string& error);

    /// Opens the folder `name` of this one, refusing a link or anything that
    /// is not a folder. False with "PATH: reason" in `error` and errno set
    /// (ENOENT when there is none).
    bool openFolder(std::string_view name, Folder& folder, std::string& error) const;

    /// Makes the folder `name`; false with errno set (EEXIST when the name is taken).
    bool makeFolder(std::string_view name) const;

    /// What `name` is.
    EntryKind kind(std::string_view name) const;

    /// Writes `content` to `name` through NAME.part, created anew (a link or
    /// a file left there is removed first, never followed) and renamed into
    /// place once written and closed. The ending signals wait meanwhile, so
    /// that an interrupt leaves no NAME.part. False with "PATH: reason" in
    /// `error`; `name` is then as it was.
    bool writeAside(std::string_view name, std::string_view content, std::string& error) const;

    /// Reads `name` whole when it is a regular file of at most `most` bytes.
    /// `error` holds "PATH: reason" when the status is not `read`.
    ReadStatus read(std::string_view name, std::size_t most, std::string& content, std::string& error) const;

    /// Opens `name` for reading into `in` when it is a regular file (a FIFO
    /// is opened without waiting for a writer, and refused; a link is not
    /// followed, and refused). Returns `read` when open; otherwise why not,
    /// with "PATH: reason" in `error`.
    ReadStatus openRegular(std::string_view name, common::FileDescriptor& in, std::string& error) const;

    /// Creates `name` for writing; it must not exist. An empty descriptor and
    /// the reason in `error` otherwise.
    common::FileDescriptor create(std::string_view name, std::string& error) const;

    /// Removes the file `name` (a link itself, never what it names); a name
    /// that is not there is no failure.
    bool remove(std::string_view name, std::string& error) const;

    /// Removes the empty folder `name`.
    bool removeFolder(std::string_view name, std::string& error) const;

    /// Whether the folder holds nothing.
    bool isEmpty() const;

    /// Locks the folder against other processes that lock it, for as long as
    /// this one stays open: false when another holds the lock. A file system
    /// without locks lets every process in.
    bool lock() const;

    int descriptor() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    /// "PATH/NAME", for messages.
    std::string pathOf(std::string_view name) const;

private:
    common::FileDescriptor fd_;
    std::string path_;
};

/// Whether `name` of `folder` is absent or of the kind `expected` (a file
/// or a folder); otherwise false with one line in `error`: a link is refused
/// as such, anything else as not being what was expected.
bool isAbsentOr(const Folder& folder, std::string_view name, EntryKind expected, std::string& error);

}  // namespace canal::sweep
