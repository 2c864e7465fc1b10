#include "textio/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cfenv>
#include <cstdlib>
#include <cstring>

#include "textio/devices.hpp"
#include "textio/end_of_run.hpp"
#include "textio/failure.hpp"
#include "textio/fpmath.hpp"
#include "textio/interrupts.hpp"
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
    endOpenLine();
    char line[nameLineCapacity];
    do {
        writeConsoleBytes(blankNamePrompt);
        int n = readNameLine(line);
        if (n < 0) return endOfInput;
        name = takeName({line, static_cast<std::size_t>(n)});
    } while (name.length == 0);
    return 0;
}

// Opens with read-write access, else read-only, else write-only; errno is the
// refusal of the first attempt when all three fail.
int openTryingAccess(const char* path, int flags) {
    int refusal = 0;
    for (int access : {O_RDWR, O_RDONLY, O_WRONLY}) {
        int fd = open(path, flags | access, 0666);
        if (fd >= 0) return fd;
        if (refusal == 0) refusal = errno;
    }
    errno = refusal;
    return -1;
}

bool isDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The same file reached by any name: compare the file's identity with the open channels'.
bool isOpenOnAnotherChannel(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    for (int i = 0; i < channelTableSize(); ++i) {
        const OutputChannel& open = channelTableEntry(i);
        if (open.isOpen && open.hasIdentity && open.device == st.st_dev && open.inode == st.st_ino) return true;
    }
    return false;
}

// A standard descriptor that is closed gets /dev/null, opened so that using it
// fails as a closed one would: reading finds the end of input, writing is
// refused. Open picks the lowest free descriptor, so they are taken in order.
void occupyClosedStandardDescriptors() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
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
    struct stat st {};
    switch (device.kind) {
        case DeviceKind::StandardOutput: fd = STDOUT_FILENO; owns = false; break;
        case DeviceKind::StandardError: fd = STDERR_FILENO; owns = false; break;
        case DeviceKind::Path:
            // A port with no peer must not hold the run: never wait on the line.
            fd = open(device.path, O_WRONLY | O_NONBLOCK | O_NOCTTY);
            if (fd < 0) return openFailureNumber(errno);
            break;
        case DeviceKind::None:
            if (isOpenOnAnotherChannel(name.text)) return F::alreadyOpen;
            fd = openTryingAccess(name.text, O_CREAT | O_EXCL);
            if (fd < 0 && errno == EEXIST) {
                if (isDirectory(name.text)) return F::accessRefused;
                if (creation == Creation::New) return F::exists;
                existing = true;
                fd = openTryingAccess(name.text, 0);
            }
            if (fd < 0) return openFailureNumber(errno);
            if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
                close(fd);
                return F::accessRefused;
            }
            break;
    }

    channel.kind = ChannelKind::File;
    channel.fd = fd;
    channel.ownsDescriptor = owns;
    std::string_view reported = device.isUser ? std::string_view("CON") : name.view();
    std::memcpy(channel.name, reported.data(), reported.size());
    channel.name[reported.size()] = '\0';
    channel.hasIdentity = device.kind == DeviceKind::None && S_ISREG(st.st_mode);
    channel.device = st.st_dev;
    channel.inode = st.st_ino;
    channel.cutAtFirstWrite = existing && channel.hasIdentity;
    channel.writingBegun = false;
    channel.fill = 0;
    channel.blockStart = 0;
    channel.recordsEnd = 0;
    channel.isOpen = true;
    if (!addToChannelTable(channel)) {
        channel.isOpen = false;
        if (owns) close(fd);
        return F::tooManyFiles;
    }
    return 0;
}

}  // namespace

void startTextIo(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would otherwise
    // be taken by the dialogue log.
    occupyClosedStandardDescriptors();
    // The console channel "CON" exists from the start; it writes standard output.
    armFloatingPointTraps();
    setInteractive(isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1);
    attachConsoleInput(STDIN_FILENO);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::atexit(endRunAtExit);
    installInterruptMend();
    // A closed pipe on standard output and a file-size limit make the write
    // fail instead of killing the process: the failure is reported, the files
    // are closed, and the exit status tells.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    argumentCount = argc;
    arguments = argv;
    argumentCursor = 1;
}

void openOrCreate(OutputChannel& channel, std::string_view name) {
    FileName fileName;
    if (applyNameRules(name, fileName) == endOfInput) reportReadFailure(F::endOfInput);
    if (std::int32_t number = openChannel(channel, fileName, Creation::NewOrExisting)) {
        reportRunTimeFailure(number, "OPEN", fileName.view(), failureMessage(number));
    }
}

std::int32_t createNew(OutputChannel& channel, std::string_view name) {
    FileName fileName;
    if (applyNameRules(name, fileName) == endOfInput) return endOfInput;
    return openChannel(channel, fileName, Creation::New);
}

void stopRun(int exitStatus) {
    static constexpr std::string_view stopMessage = "Stop - Program terminated.\r\n";
    endOpenLine();
    writeConsoleBytes(stopMessage);
    endRun(exitStatus);
}

}  // namespace canal
