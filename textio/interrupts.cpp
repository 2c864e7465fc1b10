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

// Writes each block up to its last line end; the text of a prompt record may stay behind.
void writeCompleteRecords() {
    for (int i = 0; i < channelTableSize(); ++i) {
        OutputChannel& file = channelTableEntry(i);
        if (!file.isOpen) continue;
        int end = file.fill;
        while (end > 0 && file.block[end - 1] != '\n') --end;
        // An interrupted block write has already put the head of the block in the
        // file; the file offset tells how much. A device or a standard stream has
        // no offset of its own, so there the whole held part goes.
        int done = 0;
        if (file.hasIdentity) {
            off_t at = lseek(file.fd, 0, SEEK_CUR);
            if (at > file.blockStart) done = at - file.blockStart < end ? static_cast<int>(at - file.blockStart) : end;
        }
        if (end > done) writeFully(file.fd, file.block + done, end - done);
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
