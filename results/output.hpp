#pragma once
// Output of canal-results: a file or standard output written through one
// large block, and the one-line messages on standard error.

#include <cstddef>
#include <string>
#include <string_view>

namespace canal::results {

/// The line end of everything this program writes, as in the report itself.
inline constexpr std::string_view lineEnd = "\r\n";

/// A destination written through its block. Large: keep one, do not copy it.
struct OutputFile {
    static constexpr std::size_t blockSize = 1 << 16;
    int fd = -1;
    bool ownsFd = false;
    int failedErrno = 0;  // the first write failure, 0 while none
    std::size_t fill = 0;
    char block[blockSize];
};

/// Opens `path` for writing, created or emptied; an empty path or "-" is
/// standard output. Returns false with the reason in `error` when it cannot.
bool openOutput(const std::string& path, OutputFile& out, std::string& error);

/// Appends bytes; a failure to write is kept and told by closeOutput.
void writeBytes(OutputFile& out, std::string_view bytes);

/// Writes what is left, closes the file; false with the reason in `error`
/// when any write or the close failed.
bool closeOutput(OutputFile& out, std::string& error);

/// Writes "canal-results: " followed by `message` and a line end on standard
/// error, in one write.
void reportError(std::string_view message);

}  // namespace canal::results
