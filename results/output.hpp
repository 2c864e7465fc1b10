#pragma once
// Output of canal-results: a file or standard output written through one
// large block, every write checked; a file written aside and renamed into
// place only once complete; and the one-line messages on standard error.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/aside_file.hpp"
#include "common/file_descriptor.hpp"
#include "common/line_end.hpp"

namespace canal::results {

/// The line end of everything this program writes: the platform's.
using canal::common::lineEnd;

/// A destination written through its block. Large: keep one, do not copy it.
///
/// A regular file (or a name not yet taken) is written to a temporary file in
/// the same folder, which closeOutput renames onto the name only when every
/// write and the close succeeded: a failure never leaves a partial or empty
/// file and never replaces a good one. A name that is a symbolic link writes
/// its target; a link that leads to no file (dangling, a loop) is refused.
/// A device or a pipe (/dev/null, /dev/full, a FIFO) is written
/// directly.
struct OutputFile {
    static constexpr std::size_t blockSize = 1 << 16;
    int fd = -1;          // the descriptor written: standard output, `device` or `aside`'s
    int failedErrno = 0;  // the first write failure, 0 while none
    std::size_t fill = 0;
    common::FileDescriptor device;  // a device or a pipe written directly
    common::FileDescriptor folder;  // the folder of the file written aside
    common::AsideFile aside;        // the file written aside, renamed onto the name
    FILE* stream = nullptr;   // the stdio stream of openOutputStream, if any
    bool streamClosed = false;
    char block[blockSize];
};

/// Opens `path` for writing; an empty path or "-" is standard output.
/// Returns false with the reason in `error` when it cannot.
bool openOutput(const std::string& path, OutputFile& out, std::string& error);

/// Appends bytes; a failure to write is kept and told by closeOutput.
void writeBytes(OutputFile& out, std::string_view bytes);

/// A stdio stream onto `out` for a library that writes through one (PLplot):
/// its writes go to the output unbuffered by the block, failures kept as for
/// writeBytes. The library may close it; closeOutput closes it otherwise.
FILE* openOutputStream(OutputFile& out);

/// Writes what is left and closes the file, then renames it into place;
/// false with the reason in `error` when any write, the close or the rename
/// failed, the file written aside removed then. Standard output is closed
/// too, so that a failure of its close is told.
bool closeOutput(OutputFile& out, std::string& error);

/// Gives up an output: closes it and removes the file written aside, leaving
/// whatever the name held before. Safe to call from a failure handler.
void abandonOutput(OutputFile& out);

/// Whether `output` names the same file (device and inode) as `input`,
/// whatever the names; false when either cannot be looked up. An empty
/// output or "-" is standard output.
bool isSameFile(const std::string& input, const std::string& output);

/// Writes "canal-results: " followed by `message` and a line end on standard
/// error, in one write.
void reportError(std::string_view message);

/// Writes `text` as it is on standard error.
void reportErrorText(std::string_view text);

}  // namespace canal::results
