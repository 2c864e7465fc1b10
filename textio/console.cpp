#include "textio/console.hpp"

#include <cstring>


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

OutputChannel console = makeConsole();  // line state (false, false) at start

platform::Error writeOrEndLine(const char* bytes, int n) {
    const platform::Error error = writeFully(console.fd, bytes, n);
    // A console that refused a record refuses the line end too: the end of
    // the run does not try it again.
    if (error != 0) console.lineOpen = false;
    return error;
}

}  // namespace

OutputChannel& consoleChannel() { return console; }

bool isInteractive() { return console.interactive; }

platform::Error writeConsoleRecord(std::string_view record, bool prompt) {
    // One write per record, so that a question is on the screen before its answer.
    char bytes[maxRecordLength + 2];
    int n = 0;
    record = record.substr(0, maxRecordLength);
    if (record.empty()) record = " ";  // an empty record counts as a single blank
    if (console.continuing) {
        // After a prompt record that no answer has followed, the record continues
        // the line, its first character included.
        std::memcpy(bytes, record.data(), record.size());
        n = static_cast<int>(record.size());
    } else {
        // The first character is the line-advance control: a new line, not shown.
        if (console.lineOpen) {
            bytes[n++] = '\r';
            bytes[n++] = '\n';
        }
        std::memcpy(bytes + n, record.data() + 1, record.size() - 1);
        n += static_cast<int>(record.size()) - 1;
    }
    if (n > 0) {
        if (platform::Error error = writeOrEndLine(bytes, n)) return error;
    }
    console.lineOpen = true;
    console.continuing = prompt;
    return 0;
}

platform::Error writeConsoleBytes(std::string_view bytes) {
    return writeOrEndLine(bytes.data(), static_cast<int>(bytes.size()));
}

platform::Error beforeAnswer() {
    if (!console.interactive) return 0;
    if (console.lineOpen && !console.continuing) {
        if (platform::Error error = writeOrEndLine(lineEnd, 2)) return error;
    }
    console.continuing = false;
    return 0;
}

void afterAnswer() {
    if (console.interactive) console.lineOpen = false;
}

platform::Error endOpenLine() {
    if (!console.lineOpen) return 0;
    const platform::Error error = writeOrEndLine(lineEnd, 2);
    console.lineOpen = false;
    return error;
}

}  // namespace canal
