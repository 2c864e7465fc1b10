#include "textio/failure.hpp"

#include "textio/end_of_run.hpp"
#include "textio/interrupts.hpp"
#include "textio/platform.hpp"

namespace canal {

void reportRunTimeFailure(std::int32_t number, std::string_view operation,
                          std::string_view channelName, std::string_view message) {
    holdInterrupts();
    // A block that cannot be written while the files are being closed fails the close.
    if (endOfRunBegun() && operation == "WRITE") operation = "CLOSE";
    writeFailureReport(number, operation, channelName, message);
    endRun(ExitStatus::failure);
}

void reportReadFailure(std::int32_t number) {
    reportRunTimeFailure(number, "READ", "CON", failureMessage(number).view());
}

void reportWriteFailure(std::string_view channelName, int error) {
    std::int32_t number = platform::writeFailureNumber(error);
    reportRunTimeFailure(number, "WRITE", channelName, failureMessage(number).view());
}

}  // namespace canal
