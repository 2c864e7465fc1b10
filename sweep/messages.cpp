#include "sweep/messages.hpp"

#include <string>
#include <unistd.h>

#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

void tell(std::string_view lead, std::string_view message) {
    std::string line = "canal-sweep: ";
    line += lead;
    line += message;
    line += '\n';
    writeAll(STDERR_FILENO, line);  // nowhere left to tell a failure of this write
}

}  // namespace

void reportError(std::string_view message) { tell("", message); }
void reportWarning(std::string_view message) { tell("warning: ", message); }
void reportNote(std::string_view message) { tell("", message); }

}  // namespace canal::sweep
