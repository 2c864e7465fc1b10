/*
 * Writes a file under a temporary name in a folder the caller has open, then renames it over the
 * final name once it has closed without error. createUnique only chooses names and leaves the
 * opening to create, which first drops any file the object still holds. A failed commit ends in
 * abandon, so the object can be used again. The folder descriptor is borrowed and never closed
 * here.
 */
#include "common/aside_file.hpp"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace canal::common {
namespace {

// O_CREAT with O_EXCL fails with EEXIST on any existing name, even a dangling link; createUnique
// relies on that to detect a taken name.
constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// The next of a sequence of names, different for each process, thread and call.
std::uint64_t nextSeed() {
    thread_local std::uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<std::uint64_t>(now.tv_sec) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                (static_cast<std::uint64_t>(::getpid()) << 16) ^
                reinterpret_cast<std::uintptr_t>(&state) ^ 0x9e3779b97f4a7c15u;
        if (state == 0) state = 1;  // xorshift never leaves 0
    }
    // xorshift64
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace

bool AsideFile::create(int folder, const std::string& aside, const std::string& name, mode_t mode) {
    abandon();
    fd_.reset(::openat(folder, aside.c_str(), createFlags, mode));
    if (!fd_) return false;
    folder_ = folder;
    // Recorded only after the open succeeds, so that abandon never unlinks a file this object did
    // not create.
    aside_ = aside;
    name_ = name;
    return true;
}

bool AsideFile::createUnique(int folder, const std::string& pattern, const std::string& name, mode_t mode) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (pattern.size() < 6 || pattern.compare(pattern.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return false;
    }
    std::string aside = pattern;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        std::uint64_t bits = nextSeed();
        // Six base-62 digits, lowest first: bits = 63 gives "bbaaaa".
        for (std::size_t k = aside.size() - 6; k < aside.size(); ++k, bits /= 62) aside[k] = letters[bits % 62];
        if (create(folder, aside, name, mode)) return true;
        // Only a taken name is worth another try.
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool AsideFile::commit() {
    if (aside_.empty()) return true;
    bool done = fd_.close();
    if (done) done = ::renameat(folder_, aside_.c_str(), folder_, name_.c_str()) == 0;
    if (done) {
        aside_.clear();
        return true;
    }
    // The unlink in abandon may overwrite errno.
    const int reason = errno;
    abandon();
    errno = reason;
    return false;
}

void AsideFile::abandon() {
    fd_.reset();
    if (!aside_.empty()) ::unlinkat(folder_, aside_.c_str(), 0);
    aside_.clear();
}

}  // namespace canal::common
