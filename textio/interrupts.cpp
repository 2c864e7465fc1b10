#include "textio/interrupts.hpp"

#include "textio/channel.hpp"
#include "textio/platform.hpp"

namespace canal {
namespace {

// The held part of a block up to its last line end.
int completeRecordsHeld(const OutputChannel& file) {
    int end = file.fill;
    while (end > 0 && file.block[end - 1] != '\n') --end;
    return end;
}

// Every file ends on a complete record: each block is written up to its last
// line end, and a file whose last block ended inside a record that no later
// line end has completed is cut back to the end of its last complete record.
// The text of a prompt record may stay behind. Files first; then the devices
// and standard streams, whose writes may wait for a reader that does not
// read: while they wait, a further interrupt ends the program at once.
void writeCompleteRecords() {
    for (int i = 0; i < channelTableSize(); ++i) {
        OutputChannel& file = channelTableEntry(i);
        if (!file.isOpen || !file.hasIdentity) continue;
        const int end = completeRecordsHeld(file);
        // An interrupted block write has already put the head of the block in
        // the file; the file offset tells how much.
        std::int64_t at = platform::fileOffset(file.fd);
        int done = at > file.blockStart ? static_cast<int>(at - file.blockStart) : 0;
        if (done > file.fill) done = file.fill;
        if (end > done && writeFully(file.fd, file.block + done, end - done) == 0) at = file.blockStart + end;
        const std::int64_t complete = end > 0 ? file.blockStart + end : file.recordsEnd;
        // A file that cannot be cut keeps its torn tail: nothing more can be
        // done from the handler, and the run ends by the signal either way.
        if (at > complete) (void)platform::cutFile(file.fd, complete);
    }
    platform::letNextInterruptEnd();
    // A device or a standard stream has no offset of its own and cannot be
    // cut: there the whole held part goes.
    for (int i = 0; i < channelTableSize(); ++i) {
        OutputChannel& file = channelTableEntry(i);
        if (!file.isOpen || file.hasIdentity) continue;
        if (const int end = completeRecordsHeld(file); end > 0) writeFully(file.fd, file.block, end);
    }
}

}  // namespace

void installInterruptMend() { platform::installInterruptHandler(writeCompleteRecords); }

void holdInterrupts() { platform::holdInterrupts(); }

}  // namespace canal
