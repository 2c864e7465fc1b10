#include "textio/start.hpp"

#include <cfenv>
#include <cstdlib>

#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/end_of_run.hpp"
#include "textio/file_names.hpp"
#include "textio/fpmath.hpp"
#include "textio/interrupts.hpp"
#include "textio/platform.hpp"

namespace canal {

void startTextIo(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would otherwise
    // be taken by the dialogue log. A closed pipe on standard output and a
    // file-size limit make the write fail instead of ending the process: the
    // failure is reported, the files are closed, and the exit status tells.
    platform::prepareStandardStreams();
    // The console channel "CON" exists from the start; it writes standard output.
    startFloatingPoint();
    consoleChannel().interactive =
        platform::isConsole(platform::standardInput) && platform::isConsole(platform::standardOutput);
    attachConsoleInput(platform::standardInput);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::atexit(endRunAtExit);
    installInterruptMend();
    argv = platform::argumentsInUtf8(argc, argv);
    keepNameArguments(argc, argv);
}

}  // namespace canal
