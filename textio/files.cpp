#include "textio/files.hpp"

#include <cfenv>
#include <cstdlib>
#include <cstring>

#include "textio/devices.hpp"
#include "textio/end_of_run.hpp"
#include "textio/failure.hpp"
#include "textio/fpmath.hpp"
#include "textio/interrupts.hpp"
#include "textio/platform.hpp"
#include "textio/console_input.hpp"
#include "textio/reader.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

// The command-line arguments after the program name stand in, one each, for
// blank file names.
int argumentCount = 0;
char** arguments = nullptr;
int argumentCursor = 1;

constexpr std::string_view blankNamePrompt = "File name missing or blank - please enter file name\r\nUNIT 5? ";
constexpr int nameLineCapacity = 260;

// A file name after the name rules, terminated for the platform.
struct FileName {
    char text[maxNameLength + 1] = {};
    int length = 0;

    std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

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

// The name to open: the one given, else the next command-line argument, else
// one asked for on standard output. Returns 0, or endOfInput when standard
// input ends while a name is asked for.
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

// The same file reached by any name: compare the file's identity with the
// open channels', the console's included: standard input, output or error
// redirected to a file (`canal < DIALOG.DAT`) is that file open on the
// console, and opening it again would cut it.
bool isOpenOnAnotherChannel(const char* path) {
    platform::FileIdentity identity;
    if (!platform::identityOfName(path, identity)) return false;
    for (int fd = 0; fd <= 2; ++fd) {
        platform::OpenFile console;
        if (platform::describeOpenFile(fd, console) && console.regular && console.identity == identity) return true;
    }
    for (int i = 0; i < channelTableSize(); ++i) {
        const OutputChannel& open = channelTableEntry(i);
        if (open.isOpen && open.hasIdentity && open.identity == identity) return true;
    }
    return false;
}

enum class Creation : std::uint8_t { New, NewOrExisting };

// Opens the named file or device on the channel and enters it in the channel
// table. Returns 0, or the failure number with nothing left open.
std::int32_t openChannel(OutputChannel& channel, const FileName& name, Creation creation) {
    if (std::memchr(name.text, '\0', static_cast<std::size_t>(name.length))) return F::invalidName;

    Device device = findDevice(name.view());
    int fd = -1;
    bool owns = true;
    bool existing = false;
    platform::OpenFile opened;
    switch (device.kind) {
        case DeviceKind::StandardOutput: fd = platform::standardOutput; owns = false; break;
        case DeviceKind::StandardError: fd = platform::standardError; owns = false; break;
        case DeviceKind::System:
            if (platform::Error error = platform::openDevice(device.systemName, fd)) return platform::openFailureNumber(error);
            break;
        case DeviceKind::None: {
            if (isOpenOnAnotherChannel(name.text)) return F::alreadyOpen;
            platform::Error error = platform::createExclusive(name.text, fd);
            if (platform::isExistsRefusal(error)) {
                if (platform::isDirectory(name.text)) return F::accessRefused;
                if (creation == Creation::New) return F::exists;
                existing = true;
                error = platform::openExisting(name.text, fd);
            }
            if (error != 0) return platform::openFailureNumber(error);
            if (!platform::describeOpenFile(fd, opened) || opened.directory) {
                platform::closeFile(fd);
                return F::accessRefused;
            }
            break;
        }
    }

    channel.kind = ChannelKind::File;
    channel.fd = fd;
    channel.ownsDescriptor = owns;
    std::string_view reported = device.isUser ? std::string_view("CON") : name.view();
    std::memcpy(channel.name, reported.data(), reported.size());
    channel.name[reported.size()] = '\0';
    channel.hasIdentity = device.kind == DeviceKind::None && opened.regular;
    channel.identity = opened.identity;
    channel.cutAtFirstWrite = existing && channel.hasIdentity;
    channel.writingBegun = false;
    channel.fill = 0;
    channel.blockStart = 0;
    channel.recordsEnd = 0;
    channel.isOpen = true;
    if (!addToChannelTable(channel)) {
        channel.isOpen = false;
        if (owns) platform::closeFile(fd);
        return F::tooManyFiles;
    }
    return 0;
}

}  // namespace

void startTextIo(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would otherwise
    // be taken by the dialogue log. A closed pipe on standard output and a
    // file-size limit make the write fail instead of ending the process: the
    // failure is reported, the files are closed, and the exit status tells.
    platform::prepareStandardStreams();
    // The console channel "CON" exists from the start; it writes standard output.
    startFloatingPoint();
    setInteractive(platform::isConsole(platform::standardInput) && platform::isConsole(platform::standardOutput));
    attachConsoleInput(platform::standardInput);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::atexit(endRunAtExit);
    installInterruptMend();
    arguments = platform::argumentsInUtf8(argc, argv);
    argumentCount = argc;
    argumentCursor = 1;
}

void openOrCreate(OutputChannel& channel, std::string_view name) {
    FileName fileName;
    if (applyNameRules(name, fileName) == endOfInput) reportReadFailure(F::endOfInput);
    if (std::int32_t number = openChannel(channel, fileName, Creation::NewOrExisting)) {
        reportRunTimeFailure(number, "OPEN", fileName.view(), failureMessage(number).view());
    }
}

std::int32_t createNew(OutputChannel& channel, std::string_view name) {
    FileName fileName;
    if (applyNameRules(name, fileName) == endOfInput) return endOfInput;
    return openChannel(channel, fileName, Creation::New);
}

void stopRun(ExitStatus exitStatus) {
    static constexpr std::string_view stopMessage = "Stop - Program terminated.\r\n";
    platform::Error error = endOpenLine();
    if (error == 0) error = writeConsoleBytes(stopMessage);
    if (error != 0) reportWriteFailure("CON", error);
    endRun(exitStatus);
}

}  // namespace canal
