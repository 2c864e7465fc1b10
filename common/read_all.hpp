#pragma once
// Reading a file to its end: a descriptor, or one of the user's files by
// its name (a link followed, a pipe read to its end).

#include <cstddef>
#include <string>

namespace canal::common {

/// Reads `fd` to its end, or until more than `most` bytes are read, into
/// `content`; false with errno set when a read fails.
bool readAll(int fd, std::string& content, std::size_t most = std::string::npos);

/// The content of the file at `path`, read as readAll does. False with
/// "PATH: reason" in `error` and errno set when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content, std::string& error,
                   std::size_t most = std::string::npos);

}  // namespace canal::common
