/*
 * Turns a failure number into its message text and writes the run-time failure report. The texts
 * are packed while compiling, so that at run time failureMessage only finds the entry of a number
 * and joins its words again. writeFailureReport does not consult that table: it prints the message
 * its caller passes, which may come from failureMessage or be a text of the caller's own. Both
 * build their text in fixed buffers on the stack, without allocation, as their use from a signal
 * handler demands.
 */
#include "textio/failure_report.hpp"

#include <cstddef>
#include <iterator>

#include "textio/channel.hpp"
#include "textio/platform.hpp"

namespace canal {
namespace {

// One message per failure number of reading, writing and opening. The texts
// are packed below into a table of distinct words and, per number, the
// indexes of its words.
struct MessageText {
    std::int32_t number;
    std::string_view text;
};

// A number may appear once only: failureMessage stops at the first match. Words must be separated
// by single blanks with none at the end, since a trailing blank would be lost in the packing.
constexpr MessageText messageTexts[] = {
    {F::integerOutOfRange, "integer value out of range"},
    {F::notAnInteger, "character not allowed in an integer"},
    {F::realBeyondDouble, "real value out of double-precision range"},
    {F::notAReal, "character not allowed in a real number"},
    {F::realBeyondSingle, "real value out of single-precision range"},
    {F::secondRadixMark, "second radix mark in an integer"},
    {F::radixOutOfRange, "radix not between 2 and 36"},
    {F::lineTooLong, "input line too long"},
    {F::invalidName, "file name not valid"},
    {F::alreadyOpen, "file already open on another channel"},
    {F::accessRefused, "access to the file refused"},
    {F::exists, "file already exists"},
    {F::notFound, "file or path not found"},
    {F::tooManyFiles, "too many files open"},
    {F::otherOpenFailure, "file cannot be opened"},
    {F::diskFull, "no space left on the disk"},
    {F::writeRefused, "access refused for writing to the file"},
    {F::otherWriteFailure, "file cannot be written"},
    {F::inputUnreadable, "console input cannot be read"},
    {F::endOfInput, "end of file"},
    {F::repeatCountZero, "repeat count of zero"},
    {F::repeatInsideRepeat, "repeat count inside a repeated value"},
    {F::quotedForNumber, "quoted value given for a number"},
};

constexpr std::string_view unknownFailure = "failure not described";

constexpr int messageCount = static_cast<int>(std::size(messageTexts));
constexpr int maxWordsPerMessage = 8;
// Word indexes are stored in 8 bits and byte offsets in 16, so raising this above 256 also needs a
// wider Entry::word.
constexpr int maxWords = 96;
constexpr int maxWordBytes = 640;

struct PackedMessages {
    char wordBytes[maxWordBytes] = {};  // every distinct word once, back to back
    std::uint16_t wordStart[maxWords] = {};
    std::uint8_t wordLength[maxWords] = {};
    int words = 0;
    int longest = 0;  // characters of the longest message, blanks included
    struct Entry {
        std::int16_t number = 0;
        std::uint8_t count = 0;
        std::uint8_t word[maxWordsPerMessage] = {};
    } entry[messageCount];

    constexpr std::string_view wordAt(int k) const { return {wordBytes + wordStart[k], wordLength[k]}; }
};

// Exceeding a capacity above stops the compilation here.
consteval PackedMessages packMessages() {
    // For example, "integer value out of range" takes words 0 to 4; "character not allowed in an
    // integer" then adds words 5 to 9 and reuses word 0, giving the indexes 5 6 7 8 9 0.
    PackedMessages packed;
    int used = 0;
    for (int m = 0; m < messageCount; ++m) {
        PackedMessages::Entry& entry = packed.entry[m];
        entry.number = static_cast<std::int16_t>(messageTexts[m].number);
        std::string_view rest = messageTexts[m].text;
        while (!rest.empty()) {
            std::size_t blank = rest.find(' ');
            // For the last word blank is npos, and substr then takes all that is left.
            std::string_view word = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
            int k = 0;
            while (k < packed.words && packed.wordAt(k) != word) ++k;
            // The search ran past the last known word, so this one is new and its bytes start at
            // the current end of wordBytes.
            if (k == packed.words) {
                packed.wordStart[k] = static_cast<std::uint16_t>(used);
                packed.wordLength[k] = static_cast<std::uint8_t>(word.size());
                for (char c : word) packed.wordBytes[used++] = c;
                ++packed.words;
            }
            entry.word[entry.count++] = static_cast<std::uint8_t>(k);
        }
        // Joining the words with single blanks gives back the length of the source text, so this
        // also measures the unpacked message.
        int length = static_cast<int>(messageTexts[m].text.size());
        if (length > packed.longest) packed.longest = length;
    }
    return packed;
}

constexpr PackedMessages packed = packMessages();

// failureMessage copies without a bounds check; these two assertions are what keep it inside its
// buffer.
static_assert(packed.longest <= FailureMessage::capacity);
static_assert(unknownFailure.size() <= FailureMessage::capacity);

// Appends text to a report being built, cut at its capacity.
struct ReportBuffer {
    char bytes[768];
    int length = 0;

    // Characters past the capacity are dropped silently, so a very long channel name can cost the
    // report its message and last line end.
    void append(std::string_view text) {
        for (char c : text) {
            if (length < static_cast<int>(sizeof bytes)) bytes[length++] = c;
        }
    }
    // Writes at least four digits, collected from the last to the first: 42 gives 2, 4, 0, 0 and
    // is shown as 0042. The unsigned negation also holds for INT32_MIN, which has no positive
    // counterpart.
    void appendNumber(std::int32_t number) {
        char digits[12];
        int n = 0;
        std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number)
                                             : static_cast<std::uint32_t>(number);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 || n < 4);
        if (number < 0) append("-");
        while (n > 0) append({&digits[--n], 1});
    }
};

}  // namespace

// Knows the F series only: 6101 gives the text for a malformed integer even if the caller means
// M6101, so a MATH report needs its own message. The text is not null-terminated and must be read
// through view().
FailureMessage failureMessage(std::int32_t number) {
    FailureMessage message;
    for (const PackedMessages::Entry& entry : packed.entry) {
        if (entry.number != number) continue;
        for (int i = 0; i < entry.count; ++i) {
            if (i > 0) message.text[message.length++] = ' ';
            for (char c : packed.wordAt(entry.word[i])) message.text[message.length++] = c;
        }
        return message;
    }
    for (char c : unknownFailure) message.text[message.length++] = c;
    return message;
}

void writeFailureReport(std::int32_t number, std::string_view operation,
                        std::string_view channelName, std::string_view message) {
    // The operation alone selects the series: MATH gives the letter M and leaves out the channel
    // name, as in "M6103: MATH", and any other word gives F, as in "F6501: READ(CON)".
    bool math = operation == "MATH";

    ReportBuffer report;
    report.append(lineEnd);
    report.append("run-time error ");
    report.append(math ? "M" : "F");
    report.appendNumber(number);
    report.append(": ");
    report.append(operation);
    if (!math) {
        report.append("(");
        report.append(channelName);
        report.append(")");
    }
    report.append(lineEnd);
    report.append("- ");
    report.append(message);
    report.append(lineEnd);
    // Nothing is left to tell if standard error refuses the report.
    writeFully(platform::standardError, report.bytes, report.length);
}

}  // namespace canal
