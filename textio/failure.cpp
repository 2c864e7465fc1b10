#include "textio/failure.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

#include "textio/channel.hpp"
#include "textio/end_of_run.hpp"
#include "textio/interrupts.hpp"

namespace canal {
namespace {

// One message per failure number of reading, writing and opening. The texts
// are packed below into a table of distinct words and, per number, the
// indexes of its words.
struct MessageText {
    std::int32_t number;
    std::string_view text;
};

constexpr MessageText messageTexts[] = {
    {6100, "integer value out of range"},
    {6101, "character not allowed in an integer"},
    {6102, "real value out of double-precision range"},
    {6103, "character not allowed in a real number"},
    {6104, "real value out of single-precision range"},
    {6302, "second radix mark in an integer"},
    {6303, "radix not between 2 and 36"},
    {6407, "input line longer than 130 characters"},
    {6412, "file name not valid"},
    {6413, "file already open on another channel"},
    {6414, "access to the file refused"},
    {6415, "file already exists"},
    {6416, "file or path not found"},
    {6417, "too many files open"},
    {otherOpenFailure, "file cannot be opened"},
    {diskFull, "no space left on the disk"},
    {writeRefused, "access refused for writing to the file"},
    {otherWriteFailure, "file cannot be written"},
    {6500, "console input cannot be read"},
    {6501, "end of file"},
    {6502, "repeat count of zero"},
    {6503, "repeat count inside a repeated value"},
    {6504, "quoted value given for a number"},
};

constexpr std::string_view unknownFailure = "failure not described";

constexpr int messageCount = static_cast<int>(std::size(messageTexts));
constexpr int maxWordsPerMessage = 8;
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
    PackedMessages packed;
    int used = 0;
    for (int m = 0; m < messageCount; ++m) {
        PackedMessages::Entry& entry = packed.entry[m];
        entry.number = static_cast<std::int16_t>(messageTexts[m].number);
        std::string_view rest = messageTexts[m].text;
        while (!rest.empty()) {
            std::size_t blank = rest.find(' ');
            std::string_view word = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
            int k = 0;
            while (k < packed.words && packed.wordAt(k) != word) ++k;
            if (k == packed.words) {
                packed.wordStart[k] = static_cast<std::uint16_t>(used);
                packed.wordLength[k] = static_cast<std::uint8_t>(word.size());
                for (char c : word) packed.wordBytes[used++] = c;
                ++packed.words;
            }
            entry.word[entry.count++] = static_cast<std::uint8_t>(k);
        }
        int length = static_cast<int>(messageTexts[m].text.size());
        if (length > packed.longest) packed.longest = length;
    }
    return packed;
}

constexpr PackedMessages packed = packMessages();

// The last message unpacked; one thread, and a report reads it at once.
char unpacked[64];
static_assert(packed.longest <= static_cast<int>(sizeof unpacked));

// Appends text to a report being built, cut at its capacity.
struct ReportBuffer {
    char bytes[768];
    int length = 0;

    void append(std::string_view text) {
        for (char c : text) {
            if (length < static_cast<int>(sizeof bytes)) bytes[length++] = c;
        }
    }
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

std::string_view failureMessage(std::int32_t number) {
    for (const PackedMessages::Entry& entry : packed.entry) {
        if (entry.number != number) continue;
        int length = 0;
        for (int i = 0; i < entry.count; ++i) {
            if (i > 0) unpacked[length++] = ' ';
            for (char c : packed.wordAt(entry.word[i])) unpacked[length++] = c;
        }
        return {unpacked, static_cast<std::size_t>(length)};
    }
    return unknownFailure;
}

std::int32_t openFailureNumber(int error) {
    switch (error) {
        case EINVAL: case ENAMETOOLONG: case EILSEQ:
            return 6412;
        case EISDIR: case EACCES: case EPERM: case EROFS: case ETXTBSY: case EBUSY:
            return 6414;
        case EEXIST:
            return 6415;
        case ENOENT: case ENOTDIR: case ELOOP: case ENXIO: case ENODEV:
            return 6416;
        case EMFILE: case ENFILE:
            return 6417;
        default:
            return otherOpenFailure;
    }
}

std::int32_t writeFailureNumber(int error) {
    switch (error) {
        case ENOSPC: case EDQUOT: case EFBIG:
            return diskFull;
        // A descriptor opened read-only refuses writing and cutting with EBADF or EINVAL.
        case EACCES: case EPERM: case EROFS: case EBADF: case EINVAL:
            return writeRefused;
        default:
            return otherWriteFailure;
    }
}

void reportRunTimeFailure(std::int32_t number, std::string_view operation,
                          std::string_view channelName, std::string_view message) {
    holdInterrupts();
    // A block that cannot be written while the files are being closed fails the close.
    if (endOfRunBegun() && operation == "WRITE") operation = "CLOSE";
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
    writeFully(STDERR_FILENO, report.bytes, report.length);
    endRun(1);
}

void reportReadFailure(std::int32_t number) {
    reportRunTimeFailure(number, "READ", "CON", failureMessage(number));
}

void reportWriteFailure(std::string_view channelName, int error) {
    std::int32_t number = writeFailureNumber(error);
    reportRunTimeFailure(number, "WRITE", channelName, failureMessage(number));
}

}  // namespace canal
