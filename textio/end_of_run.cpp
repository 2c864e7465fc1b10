#include "textio/end_of_run.hpp"

#include <csignal>

#include "textio/channel.hpp"
#include "textio/failure.hpp"
#include "textio/interrupts.hpp"
#include "textio/platform.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

volatile std::sig_atomic_t begun = 0;
volatile std::sig_atomic_t endingStatus = 0;

// Each file channel in opening order: its filled block, then its close. A
// channel that fails is reported under CLOSE and the others are still
// written and closed; returns false when one failed.
bool closeChannels() {
    bool allClosed = true;
    for (int i = 0; i < channelTableSize(); ++i) {
        OutputChannel& file = channelTableEntry(i);
        if (!file.isOpen) continue;
        int error = file.fill > 0 ? flushBlock(file) : 0;
        file.isOpen = false;
        if (file.ownsDescriptor) {
            platform::Error refusal = platform::closeFile(file.fd);
            if (error == 0) error = refusal;
        }
        if (error != 0) {
            const std::int32_t number = platform::writeFailureNumber(error);
            writeFailureReport(number, "CLOSE", file.name, failureMessage(number));
            allClosed = false;
        }
    }
    return allClosed;
}

// Interrupts are held first: their handlers must not write a block the end is writing.
bool beginEnd(int status) {
    holdInterrupts();
    if (begun) return false;
    endingStatus = status;
    begun = 1;
    return true;
}

// A run whose files could not all be closed did not end well, whatever ended it.
void endChannels() {
    if (!closeChannels()) endingStatus = 1;
    // Last, since it may fail too: a failure report then ends the process with status 1.
    endOpenLine();
}

}  // namespace

void endRun(int status) {
    if (beginEnd(status)) {
        endChannels();
    } else if (status != 0) {
        // A failure reported during the end: the report has been made.
        endingStatus = status;
    }
    platform::exitProcess(endingStatus);
}

bool endOfRunBegun() { return begun != 0; }

void endRunAtExit() {
    if (!beginEnd(0)) return;
    endChannels();
    if (endingStatus != 0) platform::exitProcess(endingStatus);
}

}  // namespace canal
