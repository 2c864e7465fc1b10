/*
 * Closes any open console line before writing the stop message, skips the message if that fails,
 * and reports either error before ending the run.
 */
#include "textio/stop.hpp"

#include <string_view>

#include "textio/console.hpp"
#include "textio/end_of_run.hpp"
#include "textio/failure.hpp"

namespace canal {

void stopRun(ExitStatus exitStatus) {
    static constexpr std::string_view stopMessage = "Stop - Program terminated.\r\n";
    platform::Error error = endOpenLine();
    if (error == 0) error = writeConsoleBytes(stopMessage);
    if (error != 0) reportWriteFailure("CON", error);
    endRun(exitStatus);
}

}  // namespace canal
