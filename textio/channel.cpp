#include "textio/channel.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "textio/failure.hpp"

namespace canal {
namespace {

OutputChannel makeConsole() {
    OutputChannel channel;
    channel.kind = ChannelKind::Console;
    channel.fd = STDOUT_FILENO;
    channel.isOpen = true;
    std::memcpy(channel.name, "CON", 4);
    return channel;
}

OutputChannel console = makeConsole();
bool interactive = false;

// The file channels in the order they were opened; the end-of-run processing
// and the interrupt handlers walk it, so it never moves or grows.
OutputChannel* channelTable[maxOpenChannels];
int openChannels = 0;

}  // namespace

int writeFully(int fd, const char* bytes, int n) {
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

OutputChannel& consoleChannel() { return console; }

bool isInteractive() { return interactive; }

void setInteractive(bool value) { interactive = value; }

void writeConsoleBytes(OutputChannel& channel, const char* bytes, int n) {
    if (int error = writeFully(channel.fd, bytes, n)) reportWriteFailure("CON", error);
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
        // The interrupt handlers trust every byte below fill: count the bytes once copied.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        file.fill += take;
        bytes += take;
        n -= take;
        if (file.fill == blockSize) writeBlock(file);
    }
}

void writeBlock(OutputChannel& file) {
    int n = file.fill;
    if (int error = writeFully(file.fd, file.block, n)) {
        // What the file refused cannot be written later either; the end-of-run
        // processing then only closes this channel.
        file.fill = 0;
        reportWriteFailure(file.name, error);
    }
    // An interrupt between the two stores must not see the old fill at the new
    // offset: that would write the block a second time.
    file.fill = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    file.blockStart += n;
}

bool addToChannelTable(OutputChannel& file) {
    if (openChannels == maxOpenChannels) return false;
    channelTable[openChannels] = &file;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ++openChannels;
    return true;
}

int channelTableSize() { return openChannels; }

OutputChannel& channelTableEntry(int i) { return *channelTable[i]; }

}  // namespace canal
