#include "textio/file_names.hpp"

#include <cstring>

#include "textio/console.hpp"
#include "textio/failure.hpp"
#include "textio/reader.hpp"

namespace canal {
namespace {

// The command-line arguments after the program name stand in, one each, for
// blank file names.
int argumentCount = 0;
char** arguments = nullptr;
int argumentCursor = 1;

constexpr std::string_view blankNamePrompt = "File name missing or blank - please enter file name\r\nUNIT 5? ";
constexpr int nameLineCapacity = 260;

// At most maxNameLength characters are taken; blanks at both ends go.
FileName takeName(std::string_view given) {
    given = given.substr(0, maxNameLength);
    std::size_t first = given.find_first_not_of(' ');
    FileName name;
    if (first == std::string_view::npos) return name;
    given = given.substr(first, given.find_last_not_of(' ') - first + 1);
    std::memcpy(name.text, given.data(), given.size());
    name.length = static_cast<int>(given.size());
    return name;
}

}  // namespace

void keepNameArguments(int argc, char** argv) {
    argumentCount = argc;
    arguments = argv;
    argumentCursor = 1;
}

std::int32_t applyNameRules(std::string_view given, FileName& name) {
    name = takeName(given);
    while (name.length == 0 && argumentCursor < argumentCount) name = takeName(arguments[argumentCursor++]);
    if (name.length > 0) return 0;

    // The exchange goes straight to standard output and comes straight from
    // standard input: the console line state stays as endOpenLine leaves it.
    if (platform::Error error = endOpenLine()) reportWriteFailure("CON", error);
    char line[nameLineCapacity];
    do {
        if (platform::Error error = writeConsoleBytes(blankNamePrompt)) reportWriteFailure("CON", error);
        int n = readNameLine(line);
        if (n < 0) return endOfInput;
        name = takeName({line, static_cast<std::size_t>(n)});
    } while (name.length == 0);
    return 0;
}

}  // namespace canal
