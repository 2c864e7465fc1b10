#include "textio/channel.hpp"

#include <atomic>
#include <cstring>


namespace canal {
namespace {

// The file channels in the order they were opened; the end-of-run processing
// and the interrupt handlers walk it, so it never moves or grows.
OutputChannel* channelTable[maxOpenChannels];
int openChannels = 0;

}  // namespace

int writeFully(int fd, const char* bytes, int n) { return platform::writeAll(fd, bytes, n); }

platform::Error appendToBlock(OutputChannel& file, const char* bytes, int n) {
    // An existing file loses its former content when the first record is written.
    if (!file.writingBegun) {
        if (file.cutAtFirstWrite) {
            if (platform::Error error = platform::cutFile(file.fd, 0)) return error;
        }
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
        if (file.fill == blockSize) {
            if (platform::Error error = flushBlock(file)) return error;
        }
    }
    return 0;
}

platform::Error flushBlock(OutputChannel& file) {
    const int n = file.fill;
    const int error = writeFully(file.fd, file.block, n);
    // Where the last complete record ends in the file: an interrupt cuts the
    // file back there when a record straddles the blocks.
    std::int64_t recordsEnd = file.recordsEnd;
    if (error == 0) {
        int end = n;
        while (end > 0 && file.block[end - 1] != '\n') --end;
        if (end > 0) recordsEnd = file.blockStart + end;
    }
    // An interrupt between the stores must see a state it can mend: the new
    // end of the records before the block is emptied (an empty block with the
    // old end would cut the records just written away), and the emptied
    // block before the new offset (the old fill at the new offset would write
    // the block a second time). What the file refused cannot be written later
    // either: the block is dropped all the same.
    file.recordsEnd = recordsEnd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    file.fill = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    file.blockStart += n;
    return error;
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
