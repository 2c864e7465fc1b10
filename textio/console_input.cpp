#include "textio/console_input.hpp"

#include <cstring>

#include "textio/console.hpp"
#include "textio/failure.hpp"
#include "textio/platform.hpp"

namespace canal {
namespace {

constexpr int requestSize = 132;  // one terminal line of 130 characters and CR LF
constexpr char ctrlZ = 26;

struct ConsoleInput {
    int fd = platform::standardInput;
    bool fromText = false;  // the requests take the bytes of `text` instead of reading fd
    const char* text = nullptr;
    std::size_t textLeft = 0;
    char buffer[requestSize];
    int position = 0;
    int last = -1;          // index of the last byte held: empty when position > last
    int width = 1;          // bytes of what peekInput showed: 2 for CR LF
    bool midLine = false;   // the last byte delivered was not a line feed
    long lineLength = 0;    // bytes delivered since the last line feed
};

ConsoleInput input;

// Ctrl+Z as the last character of the data of a request is the end-of-input key.
bool endsWithCtrlZ(const char* data, int n) {
    if (n < 2 || data[n - 1] != '\n') return false;
    if (data[n - 2] == ctrlZ) return true;
    return n >= 3 && data[n - 2] == '\r' && data[n - 3] == ctrlZ;
}

// A request of a text source: what a pipe holding the text would deliver.
int takeFromText(char* data, int room) {
    const int n = input.textLeft < static_cast<std::size_t>(room) ? static_cast<int>(input.textLeft) : room;
    std::memcpy(data, input.text, static_cast<std::size_t>(n));
    input.text += n;
    input.textLeft -= static_cast<std::size_t>(n);
    return n;
}

// One request into the buffer after its first `keep` bytes, which stay.
InputMark fill(int keep, bool longLines) {
    char* data = input.buffer + keep;
    const int room = requestSize - keep;
    platform::Error refusal = 0;
    const int n = input.fromText ? takeFromText(data, room) : platform::readSome(input.fd, data, room, refusal);
    input.position = 0;
    input.last = -1;
    if (n < 0) reportReadFailure(F::inputUnreadable);

    int count = n;
    int afterLastLineFeed = count;
    while (afterLastLineFeed > 0 && data[afterLastLineFeed - 1] != '\n') --afterLastLineFeed;
    input.lineLength = afterLastLineFeed > 0 ? count - afterLastLineFeed : input.lineLength + count;
    if (input.lineLength > longestAnswerLine) reportReadFailure(F::lineTooLong);
    if (count == 0) {
        if (!input.midLine) return InputMark::End;
        // A last line without a line feed gets one; the next request finds the end.
        data[count++] = '\n';
    } else if (endsWithCtrlZ(data, count)) {
        input.midLine = false;
        return InputMark::End;
    } else if (isInteractive() && data[count - 1] != '\n') {
        // A terminal delivers one line per request. A full request without its
        // line feed leaves the rest of the line in the terminal; a short one was
        // ended by the end-of-file key after some characters.
        if (count < room) {
            data[count++] = '\n';
        } else if (!longLines) {
            return InputMark::TooLong;
        }
    }
    input.midLine = data[count - 1] != '\n';
    input.last = keep + count - 1;
    return InputMark::Character;
}

}  // namespace

void attachConsoleInput(int fd) {
    input.fd = fd;
    input.fromText = false;
    input.text = nullptr;
    input.textLeft = 0;
    input.position = 0;
    input.last = -1;
    input.midLine = false;
    input.lineLength = 0;
}

InputMark peekInput(char& c, bool longLines) {
    for (;;) {
        if (input.position > input.last) {
            InputMark mark = fill(0, longLines);
            if (mark != InputMark::Character) return mark;
            continue;
        }
        c = input.buffer[input.position];
        input.width = 1;
        if (c == '\n') return InputMark::LineEnd;
        if (c == '\r') {
            if (input.position == input.last) {
                // Its line feed, if any, comes with the next request: keep the CR in front of it.
                input.buffer[0] = '\r';
                InputMark mark = fill(1, longLines);
                if (mark != InputMark::Character) return mark;
                continue;
            }
            if (input.buffer[input.position + 1] == '\n') {
                input.width = 2;
                return InputMark::LineEnd;
            }
        }
        return InputMark::Character;
    }
}

void attachConsoleText(std::string_view text) {
    attachConsoleInput(platform::standardInput);
    input.fromText = true;
    input.text = text.data();
    input.textLeft = text.size();
}

void advanceInput() { input.position += input.width; }

void dropInput() { input.position = input.last + 1; }

}  // namespace canal
