/*
 * Turns a requested name into an open channel entered in the channel table. Both public functions
 * first pass the name through applyNameRules, then hand the result to openChannel, which chooses
 * between a device and a disk file, obtains a descriptor, fills in the channel and registers it
 * last. They part on two points: whether an existing file is acceptable, and whether a failure
 * ends the run or goes back to the caller as a number.
 */
#include "textio/files.hpp"

#include <cstring>

#include "textio/devices.hpp"
#include "textio/failure.hpp"
#include "textio/file_names.hpp"
#include "textio/platform.hpp"
#include "textio/read_status.hpp"

namespace canal {
namespace {

// The same file reached by any name: compare the file's identity with the
// open channels', the console's included: standard input, output or error
// redirected to a file (`canal < DIALOG.DAT`) is that file open on the
// console, and opening it again would cut it.
bool isOpenOnAnotherChannel(const char* path) {
    platform::FileIdentity identity;
    // A name without an identity, such as that of a file yet to be created, matches nothing and
    // goes on to creation.
    if (!platform::identityOfName(path, identity)) return false;
    for (int fd = 0; fd <= 2; ++fd) {
        platform::OpenFile console;
        if (platform::describeOpenFile(fd, console) && console.regular && console.identity == identity) return true;
    }
    for (int i = 0; i < channelTableSize(); ++i) {
        const OutputChannel& open = channelTableEntry(i);
        // Device channels carry no identity, so two of them on one device do not collide.
        if (open.isOpen && open.hasIdentity && open.identity == identity) return true;
    }
    return false;
}

enum class Creation : std::uint8_t { New, NewOrExisting };

// Opens the named file or device on the channel and enters it in the channel
// table. Returns 0, or the failure number with nothing left open.
std::int32_t openChannel(OutputChannel& channel, const FileName& name, Creation creation) {
    // The platform reads a name up to its first NUL, so without this test a name with one inside
    // would open a shorter name.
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
            // Asked before creation, so a DIALOG.DAT already open gives alreadyOpen even to
            // createNew, not exists.
            if (isOpenOnAnotherChannel(name.text)) return F::alreadyOpen;
            // Exclusive creation tells a new file from an old one in a single step; the answer
            // later decides cutAtFirstWrite.
            platform::Error error = platform::createExclusive(name.text, fd);
            if (platform::isExistsRefusal(error)) {
                if (platform::isDirectory(name.text)) return F::accessRefused;
                if (creation == Creation::New) return F::exists;
                existing = true;
                error = platform::openExisting(name.text, fd);
            }
            if (error != 0) return platform::openFailureNumber(error);
            if (!platform::describeOpenFile(fd, opened) || opened.directory) {
                // The channel does not hold the descriptor yet, so it has to be closed here.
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
    // Opening leaves old content alone; a file just created has none to cut.
    channel.cutAtFirstWrite = existing && channel.hasIdentity;
    channel.writingBegun = false;
    channel.fill = 0;
    channel.blockStart = 0;
    channel.recordsEnd = 0;
    channel.isOpen = true;
    // Descriptors 1 and 2 belong to the process, so when the table is full just a descriptor
    // opened here is closed.
    if (!addToChannelTable(channel)) {
        channel.isOpen = false;
        if (owns) platform::closeFile(fd);
        return F::tooManyFiles;
    }
    return 0;
}

}  // namespace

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

}  // namespace canal
