#include "textio/end_of_run.hpp"

#include <csignal>

#include "textio/channel.hpp"
#include "textio/console.hpp"
#include "textio/failure_report.hpp"
#include "textio/interrupts.hpp"
#include "textio/platform.hpp"

namespace canal {
namespace {

volatile std::sig_atomic_t begun = 0;
volatile std::sig_atomic_t endingStatus = static_cast<int>(ExitStatus::normalEnd);

// A channel that could not be closed, under CLOSE and the channel's name.
void reportCloseFailure(platform::Error error, const char* channelName) {
    const std::int32_t number = platform::writeFailureNumber(error);
    writeFailureReport(number, "CLOSE", channelName, failureMessage(number).view());
}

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
            reportCloseFailure(error, file.name);
            allClosed = false;
        }
    }
    return allClosed;
}

// Interrupts are held first: their handlers must not write a block the end is writing.
bool beginEnd(ExitStatus status) {
    holdInterrupts();
    if (begun) return false;
    endingStatus = static_cast<int>(status);
    begun = 1;
    return true;
}

// A run whose files could not all be closed did not end well, whatever ended
// it; nor one whose console refused the line end that ends it, which comes
// last and counts as the console's close.
void endChannels() {
    if (!closeChannels()) endingStatus = static_cast<int>(ExitStatus::failure);
    if (platform::Error error = endOpenLine()) {
        reportCloseFailure(error, "CON");
        endingStatus = static_cast<int>(ExitStatus::failure);
    }
}

}  // namespace

void endRun(ExitStatus status) {
    if (beginEnd(status)) {
        endChannels();
    } else if (status != ExitStatus::normalEnd) {
        // A failure reported during the end: the report has been made.
        endingStatus = static_cast<int>(status);
    }
    platform::exitProcess(endingStatus);
}

bool endOfRunBegun() { return begun != 0; }

void endRunAtExit() {
    if (!beginEnd(ExitStatus::normalEnd)) return;
    endChannels();
    if (endingStatus != 0) platform::exitProcess(endingStatus);
}

}  // namespace canal
