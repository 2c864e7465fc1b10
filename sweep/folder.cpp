/*
 * Works on the entries of one folder with calls relative to its open descriptor, so renaming the
 * folder afterwards does not redirect them; the stored path serves only for messages here. open or
 * openFolder has to succeed before the other methods are used. Reads pass through openRegular,
 * which judges the type on the opened descriptor, while writeAside fills a second name and commits
 * it last. Messages are built from errno, so it is saved before cleanup that could overwrite it.
 */
#include "sweep/folder.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "common/aside_file.hpp"
#include "common/ending_signals_held.hpp"
#include "common/write_all.hpp"
#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

constexpr std::string_view linkRefused = "a symbolic link (canal-sweep follows no link inside its folder)";

}  // namespace

bool Folder::open(const std::string& path, std::string& error) {
    path_ = path;
    fd_.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) error = systemError(path);
    return static_cast<bool>(fd_);
}

// The path is set before the open because the message needs it, so `folder` keeps the new path
// even on failure.
bool Folder::openFolder(std::string_view name, Folder& folder, std::string& error) const {
    folder.path_ = pathOf(name);
    folder.fd_.reset(::openat(descriptor(), std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd_) return true;
    const int reason = errno;
    error = systemError(folder.path_);
    errno = reason;
    return false;
}

bool Folder::makeFolder(std::string_view name) const {
    return ::mkdirat(descriptor(), std::string(name).c_str(), 0755) == 0;
}

EntryKind Folder::kind(std::string_view name) const {
    struct stat st;
    // Every fstatat failure counts as absent, a denied search permission as well as ENOENT.
    if (::fstatat(descriptor(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::absent;
    if (S_ISREG(st.st_mode)) return EntryKind::file;
    if (S_ISDIR(st.st_mode)) return EntryKind::folder;
    if (S_ISLNK(st.st_mode)) return EntryKind::link;
    return EntryKind::other;
}

bool Folder::writeAside(std::string_view name, std::string_view content, std::string& error) const {
    const std::string target(name), aside = asideName(name);
    // Declared before `out`, so destroyed after it: the signals stay held until the aside file has
    // been dealt with.
    common::EndingSignalsHeld held;
    if (!remove(aside, error)) return false;
    common::AsideFile out;
    if (!out.create(descriptor(), aside, target, 0644)) {
        error = systemError(pathOf(aside));
        return false;
    }
    if (!common::writeAll(out.descriptor(), content)) {
        // abandon may change errno, and the message must give the reason of the failed write.
        const int reason = errno;
        out.abandon();
        errno = reason;
        error = systemError(pathOf(name));
        return false;
    }
    if (!out.commit()) {
        error = systemError(pathOf(name));
        return false;
    }
    return true;
}

ReadStatus Folder::openRegular(std::string_view name, common::FileDescriptor& in, std::string& error) const {
    in.reset(::openat(descriptor(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in || ::fstat(in.get(), &st) != 0) {
        const int reason = errno;
        in.reset();
        if (reason == ENOENT) {
            error = pathOf(name) + ": No such file or directory";
            return ReadStatus::absent;
        }
        if (reason == ELOOP) {
            error = pathOf(name) + ": " + std::string(linkRefused);
            return ReadStatus::notRegular;
        }
        errno = reason;
        error = systemError(pathOf(name));
        return ReadStatus::failed;
    }
    // A folder opens read-only without an error, and so does a FIFO under O_NONBLOCK, so both are
    // turned away here.
    if (!S_ISREG(st.st_mode)) {
        in.reset();
        error = pathOf(name) + ": not a regular file";
        return ReadStatus::notRegular;
    }
    return ReadStatus::read;
}

ReadStatus Folder::read(std::string_view name, std::size_t most, std::string& content, std::string& error) const {
    content.clear();
    common::FileDescriptor in;
    if (ReadStatus opened = openRegular(name, in, error); opened != ReadStatus::read) return opened;
    if (!readAll(in.get(), content, most)) {
        error = systemError(pathOf(name));
        content.clear();
        return ReadStatus::failed;
    }
    // Judged on the bytes read rather than on a size asked beforehand, so growth in between
    // counts: with `most` 10, 10 bytes pass and 11 are refused.
    if (content.size() > most) {
        error = pathOf(name) + ": larger than " + std::to_string(most) + " bytes";
        content.clear();
        return ReadStatus::tooLarge;
    }
    return ReadStatus::read;
}

// O_EXCL fails on a name already taken, even by a dangling link. Unlike with writeAside, the file
// shows under its own name while still being written.
common::FileDescriptor Folder::create(std::string_view name, std::string& error) const {
    common::FileDescriptor out(::openat(descriptor(), std::string(name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out) error = systemError(pathOf(name));
    return out;
}

bool Folder::remove(std::string_view name, std::string& error) const {
    if (::unlinkat(descriptor(), std::string(name).c_str(), 0) == 0 || errno == ENOENT) return true;
    error = systemError(pathOf(name));
    return false;
}

// Unlike in remove, a missing name is a failure here, as is a folder that still holds something.
bool Folder::removeFolder(std::string_view name, std::string& error) const {
    if (::unlinkat(descriptor(), std::string(name).c_str(), AT_REMOVEDIR) == 0) return true;
    error = systemError(pathOf(name));
    return false;
}

// A folder that cannot be opened for listing counts as not empty.
bool Folder::isEmpty() const {
    // The listing reads through a descriptor of its own, from the start.
    common::FileDescriptor own(::openat(descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* d = own ? ::fdopendir(own.get()) : nullptr;
    if (d == nullptr) return false;
    // Released only after fdopendir succeeded: until then `own` closes it, from then on closedir
    // does.
    own.release();  // the listing's now
    bool empty = true;
    while (dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

// LOCK_NB answers at once, and EWOULDBLOCK is the one error taken as a refusal.
bool Folder::lock() const { return ::flock(descriptor(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

std::string Folder::pathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

// Looks once, by name, so the answer can be outdated by the time it is used. `error` is left alone
// on true.
bool isAbsentOr(const Folder& folder, std::string_view name, EntryKind expected, std::string& error) {
    const EntryKind kind = folder.kind(name);
    if (kind == EntryKind::absent || kind == expected) return true;
    if (kind == EntryKind::link) {
        error = folder.pathOf(name) + ": " + std::string(linkRefused);
    } else {
        error = folder.pathOf(name) + (expected == EntryKind::folder ? ": not a folder" : ": not a regular file");
    }
    return false;
}

}  // namespace canal::sweep
