#include "textio/end_of_run.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "textio/channel.hpp"
#include "textio/failure.hpp"
#include "textio/interrupts.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

volatile std::sig_atomic_t begun = 0;
volatile std::sig_atomic_t endingStatus = 0;

// Each file channel in opening order: its filled block, then its close. A
// failure reports under CLOSE and ends the process on the spot, leaving the
// later channels unwritten.
void closeChannels() {
    for (int i = 0; i < channelTableSize(); ++i) {
        OutputChannel& file = channelTableEntry(i);
        if (!file.isOpen) continue;
        if (file.fill > 0) writeBlock(file);
        file.isOpen = false;
        if (file.ownsDescriptor && close(file.fd) != 0 && errno != EINTR) {
            reportWriteFailure(file.name, errno);
        }
    }
    endOpenLine();
}

// Interrupts are held first: their handlers must not write a block the end is writing.
bool beginEnd(int status) {
    holdInterrupts();
    if (begun) return false;
    endingStatus = status;
    begun = 1;
    return true;
}

}  // namespace

void endRun(int status) {
    if (beginEnd(status)) closeChannels();
    _exit(endingStatus);
}

bool endOfRunBegun() { return begun != 0; }

void endRunAtExit() {
    if (beginEnd(0)) closeChannels();
}

}  // namespace canal
