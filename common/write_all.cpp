/*
 * Repeats write on the bytes still left, so a failure may come after part of them has already gone
 * out.
 */
#include "common/write_all.hpp"

#include <cerrno>
#include <unistd.h>

namespace canal::common {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = EIO;
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

}  // namespace canal::common
