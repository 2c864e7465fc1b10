#include "textio/interrupts.hpp"

#include <signal.h>
#include <unistd.h>

#include "textio/channel.hpp"

namespace canal {
namespace {

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : interruptSignals) sigaddset(&set, s);
    return set;
}

// Every file ends on a complete record: each block is written up to its last
// line end, and a file whose last block ended inside a record that no later
// line end has completed is cut back to the end of its last complete record.
// The text of a prompt record may stay behind.
void writeCompleteRecords() {
    for (int i = 0; i < channelTableSize(); ++i) {
        OutputChannel& file = channelTableEntry(i);
        if (!file.isOpen) continue;
        int end = file.fill;
        while (end > 0 && file.block[end - 1] != '\n') --end;
        // A device or a standard stream has no offset of its own and cannot be
        // cut: there the whole held part goes.
        if (!file.hasIdentity) {
            if (end > 0) writeFully(file.fd, file.block, end);
            continue;
        }
        // An interrupted block write has already put the head of the block in
        // the file; the file offset tells how much.
        off_t at = lseek(file.fd, 0, SEEK_CUR);
        int done = at > file.blockStart ? static_cast<int>(at - file.blockStart) : 0;
        if (done > file.fill) done = file.fill;
        if (end > done && writeFully(file.fd, file.block + done, end - done) == 0) at = file.blockStart + end;
        const off_t complete = end > 0 ? file.blockStart + end : file.recordsEnd;
        // A file that cannot be cut keeps its torn tail: nothing more can be
        // done from the handler, and the run ends by the signal either way.
        if (at > complete && ftruncate(file.fd, complete) != 0) continue;
    }
}

void onInterrupt(int signal) {
    writeCompleteRecords();
    struct sigaction platformDefault {};
    platformDefault.sa_handler = SIG_DFL;
    sigemptyset(&platformDefault.sa_mask);
    sigaction(signal, &platformDefault, nullptr);
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

}  // namespace

void installInterruptMend() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_mask = interruptSet();
    for (int s : interruptSignals) {
        struct sigaction inherited {};
        sigaction(s, nullptr, &inherited);
        if (inherited.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

void holdInterrupts() {
    sigset_t set = interruptSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace canal
