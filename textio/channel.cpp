#include "textio/channel.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/failure.hpp"

namespace canal {
namespace {

OutputChannel console{.kind = ChannelKind::Console, .fd = STDOUT_FILENO, .isOpen = true};
bool interactive = false;

// Writes all n bytes, retrying after interruptions; returns 0 or the errno.
int writeAll(int fd, const char* bytes, int n) {
    while (n > 0) {
        ssize_t k = write(fd, bytes, static_cast<std::size_t>(n));
        if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += k;
        n -= static_cast<int>(k);
    }
    return 0;
}

}  // namespace

OutputChannel& consoleChannel() { return console; }

bool isInteractive() { return interactive; }

void setInteractive(bool value) { interactive = value; }

void writeConsoleBytes(OutputChannel& channel, const char* bytes, int n) {
    if (int error = writeAll(channel.fd, bytes, n)) reportWriteFailure("CON", error);
}

void appendToBlock(OutputChannel& file, const char* bytes, int n) {
    // An existing file loses its former content when the first record is written.
    if (!file.writingBegun) {
        if (file.cutAtFirstWrite && ftruncate(file.fd, 0) != 0) reportWriteFailure(file.name, errno);
        file.writingBegun = true;
    }
    while (n > 0) {
        int room = blockSize - file.fill;
        int take = n < room ? n : room;
        std::memcpy(file.block + file.fill, bytes, static_cast<std::size_t>(take));
        file.fill += take;
        bytes += take;
        n -= take;
        if (file.fill == blockSize) writeBlock(file);
    }
}

void writeBlock(OutputChannel& file) {
    if (int error = writeAll(file.fd, file.block, file.fill)) reportWriteFailure(file.name, error);
    file.fill = 0;
}

}  // namespace canal
