/*
 * Builds one-line messages and sends them to standard error through write, which reads the
 * process-wide stop descriptor and time limit anew at each call. Errors, warnings and steps are
 * always passed on; notes and progress only while no QuietSweeps is counted.
 */
#include "sweep/messages.hpp"

#include <atomic>
#include <string>
#include <unistd.h>

#include "common/message_line.hpp"
#include "common/printable.hpp"
#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

std::atomic<int> stopFd{-1};
std::atomic<int> stopAfter{-1};
// A count rather than a flag, so that overlapping objects keep the quiet until the last one ends.
std::atomic<int> quiet{0};  // the QuietSweeps alive

void write(std::string_view bytes) {
    // Nowhere left to tell a failure of this write.
    writeUnlessStopped(STDERR_FILENO, bytes, stopFd.load(), stopAfter.load());
}

void tell(std::string_view lead, std::string_view message) {
    write(common::messageLine("canal-sweep", std::string(lead) + common::printable(message), "\n"));
}

}  // namespace

void reportError(std::string_view message) { tell("", message); }
void reportWarning(std::string_view message) { tell("warning: ", message); }
void reportNote(std::string_view message) {
    if (quiet == 0) tell("", message);
}
void reportProgress(std::string_view bytes) {
    if (!bytes.empty() && quiet == 0) write(bytes);
}

QuietSweeps::QuietSweeps() { ++quiet; }
QuietSweeps::~QuietSweeps() { --quiet; }

bool sweepsQuiet() { return quiet > 0; }

void reportStep(std::string_view line) { write(common::printable(line) + "\n"); }

void stopMessagesOn(int stop, int timeoutMs) {
    stopAfter = timeoutMs;
    stopFd = stop;
}

}  // namespace canal::sweep
