#include "textio/reader.hpp"

#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/conversion.hpp"
#include "textio/failure.hpp"
#include "textio/scanner.hpp"

namespace canal {
namespace {

// The console's hook before an answer; the line end it may write can be refused.
void startAnswer() {
    if (platform::Error error = beforeAnswer()) reportWriteFailure("CON", error);
}

// One free-form read of `count` values; `store(i, text)` converts the value
// text of variable i and stores it, returning the conversion status.
template <typename Store>
ReadStatus readValues(int count, ReadStatus malformed, Store store) {
    startAnswer();
    FreeFormScan scan;
    ReadStatus status = readSucceeded;
    for (int i = 0; i < count && status == readSucceeded; ++i) {
        const ScanStep step = scanNext(scan, malformed);
        if (step == ScanStep::Slash) break;
        if (step == ScanStep::Failed) status = scan.status;
        if (step == ScanStep::Value) status = store(i, scan.value);
    }
    endScan(scan, status);
    return status;
}

// What a failed line read ends the run with.
std::int32_t failureNumber(InputMark mark) {
    return mark == InputMark::TooLong ? F::lineTooLong : F::endOfInput;
}

// Takes one line, copying its first buffer.size() characters; returns the
// number copied, or the mark that stopped the line before its end.
InputMark takeLine(std::span<char> buffer, int& length, bool longLines) {
    length = 0;
    char c;
    for (;;) {
        InputMark mark = peekInput(c, longLines);
        if (mark == InputMark::LineEnd) return mark;
        if (mark != InputMark::Character) return mark;
        if (static_cast<std::size_t>(length) < buffer.size()) buffer[static_cast<std::size_t>(length++)] = c;
        advanceInput();
    }
}

}  // namespace

ReadStatus readReal(float& value) {
    return readValues(1, F::notAReal, [&](int, std::string_view text) {
        return convertReal(text, value);
    });
}

ReadStatus readInteger(std::int32_t& value) {
    return readValues(1, F::notAnInteger, [&](int, std::string_view text) {
        return convertInteger(text, value);
    });
}

ReadStatus readIntegers(std::span<std::int32_t> values) {
    return readValues(static_cast<int>(values.size()), F::notAnInteger, [&](int i, std::string_view text) {
        return convertInteger(text, values[static_cast<std::size_t>(i)]);
    });
}

void readText(std::span<char> buffer) {
    startAnswer();
    int length = 0;
    InputMark mark = takeLine(buffer, length, false);
    if (mark != InputMark::LineEnd) reportReadFailure(failureNumber(mark));
    consumeLineEnd();
    for (std::size_t i = static_cast<std::size_t>(length); i < buffer.size(); ++i) buffer[i] = ' ';
}

void waitForEnter() {
    startAnswer();
    int length = 0;
    InputMark mark = takeLine({}, length, false);
    if (mark != InputMark::LineEnd) reportReadFailure(failureNumber(mark));
    consumeLineEnd();
}

int readNameLine(std::span<char> buffer) {
    // The file-name prompt is not a dialogue answer: the console line state is not touched.
    int length = 0;
    InputMark mark = takeLine(buffer, length, true);
    if (mark == InputMark::End) return -1;
    if (mark != InputMark::LineEnd) reportReadFailure(failureNumber(mark));
    advanceInput();
    return length;
}

}  // namespace canal
