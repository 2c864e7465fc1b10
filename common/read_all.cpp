/*
 * Collects a descriptor's bytes block by block, and opens a named file to read it the same way.
 */
#include "common/read_all.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/file_descriptor.hpp"

namespace canal::common {

bool readAll(int fd, std::string& content, std::size_t most) {
    content.clear();
    char block[65536];
    // The limit is tested between reads, so content can pass it by up to one block; a size above
    // it tells the caller there was more.
    while (content.size() <= most) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        content.append(block, static_cast<std::size_t>(got));
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& content, std::string& error, std::size_t most) {
    content.clear();
    const FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in || !readAll(in.get(), content, most)) {
        // Saved first, since building the message may change errno.
        const int why = errno;
        error = path + ": " + std::strerror(why);
        errno = why;
        return false;
    }
    return true;
}

}  // namespace canal::common
