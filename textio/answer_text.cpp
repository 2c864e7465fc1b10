#include "textio/answer_text.hpp"

#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/platform.hpp"
#include "textio/reader.hpp"

namespace canal {
namespace {

// Reads `answer` with `read` as canal reads a file or a pipe: outside
// interactive mode, so that nothing is written on the console.
template <typename Read>
ReadStatus readAnswer(std::string_view answer, Read read) {
    // Longer than the console input takes in one line: canal's run would end there.
    if (answer.size() > static_cast<std::size_t>(longestAnswerLine)) return F::lineTooLong;
    OutputChannel& console = consoleChannel();
    const bool interactive = console.interactive;
    console.interactive = false;
    attachConsoleText(answer);
    const ReadStatus status = read();
    attachConsoleInput(platform::standardInput);
    console.interactive = interactive;
    return status;
}

}  // namespace

ReadStatus readRealAnswer(std::string_view answer, float& value) {
    return readAnswer(answer, [&] { return readReal(value); });
}

ReadStatus readIntegerAnswer(std::string_view answer, std::int32_t& value) {
    return readAnswer(answer, [&] { return readInteger(value); });
}

ReadStatus readIntegersAnswer(std::string_view answer, std::span<std::int32_t> values) {
    return readAnswer(answer, [&] { return readIntegers(values); });
}

}  // namespace canal
