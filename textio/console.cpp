#include "textio/console.hpp"

#include <cstring>

#include "textio/failure.hpp"

namespace canal {
namespace {

OutputChannel makeConsole() {
    OutputChannel channel;
    channel.kind = ChannelKind::Console;
    channel.fd = platform::standardOutput;
    channel.isOpen = true;
    std::memcpy(channel.name, "CON", 4);
    return channel;
}

OutputChannel console = makeConsole();
bool interactive = false;
ConsoleLineState line;  // (false, false) at start

void writeOrFail(const char* bytes, int n) {
    if (int error = writeFully(console.fd, bytes, n)) {
        // A console that refused a record refuses the line end too: the end of
        // the run does not try it again.
        line.lineOpen = false;
        reportWriteFailure("CON", error);
    }
}

}  // namespace

OutputChannel& consoleChannel() { return console; }

bool isInteractive() { return interactive; }

void setInteractive(bool value) { interactive = value; }

void writeConsoleRecord(std::string_view record, bool prompt) {
    // One write per record, so that a question is on the screen before its answer.
    char bytes[maxRecordLength + 2];
    int n = 0;
    record = record.substr(0, maxRecordLength);
    if (record.empty()) record = " ";  // an empty record counts as a single blank
    if (line.continuing) {
        // After a prompt record that no answer has followed, the record continues
        // the line, its first character included.
        std::memcpy(bytes, record.data(), record.size());
        n = static_cast<int>(record.size());
    } else {
        // The first character is the line-advance control: a new line, not shown.
        if (line.lineOpen) {
            bytes[n++] = '\r';
            bytes[n++] = '\n';
        }
        std::memcpy(bytes + n, record.data() + 1, record.size() - 1);
        n += static_cast<int>(record.size()) - 1;
    }
    if (n > 0) writeOrFail(bytes, n);
    line.lineOpen = true;
    line.continuing = prompt;
}

void writeConsoleBytes(std::string_view bytes) { writeOrFail(bytes.data(), static_cast<int>(bytes.size())); }

void beforeAnswer() {
    if (!interactive) return;
    if (line.lineOpen && !line.continuing) writeOrFail(lineEnd, 2);
    line.continuing = false;
}

void afterAnswer() {
    if (interactive) line.lineOpen = false;
}

void endOpenLine() {
    if (!line.lineOpen) return;
    writeOrFail(lineEnd, 2);
    line.lineOpen = false;
}

ConsoleLineState consoleLineState() { return line; }

void setConsoleLineState(ConsoleLineState state) { line = state; }

}  // namespace canal
