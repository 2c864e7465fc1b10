// The platform of tests (textio/test_platform.hpp), in place of the system's.
#include "textio/test_platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "textio/refusals.hpp"

namespace canal {
namespace test::fake {
namespace {

// The index serves as the file's identity; 0 means none has been given yet, which is why numbering
// starts at 1.
struct File {
    std::string bytes;
    std::uint64_t index = 0;
};

enum class Kind : std::uint8_t { closed, standard, file, null };

// A descriptor refers to its file by name, so two descriptors opened on one name share its bytes
// while each keeps its own offset.
struct Descriptor {
    Kind kind = Kind::closed;
    std::string name;
    std::int64_t offset = 0;
};

// One refusal belongs to one kind of call on one name. Since the count it waits for is passed
// once, it strikes a single time.
struct Refusal {
    Call call;
    std::string name;
    int at;  // the count of calls at which it comes
    platform::Error error;
};

struct Disk {
    System system = System::posix;
    std::map<std::string, File, std::less<>> files;
    std::uint64_t nextIndex = 1;
    // The position in this vector is the descriptor number, so the three standard streams must
    // stay first, in the order 0, 1, 2.
    std::vector<Descriptor> descriptors{{Kind::standard, std::string(standardInputName)},
                                        {Kind::standard, std::string(standardOutputName)},
                                        {Kind::standard, std::string(standardErrorName)}};
    // Calls are counted separately for each pair of call and name, from the start of the process,
    // whether or not a refusal is set.
    std::map<std::pair<Call, std::string>, int> calls;
    std::vector<Refusal> refusals;
    std::string input;
    std::size_t inputRead = 0;
    void (*report)(int) = nullptr;
};

// The one state shared by the test controls and the platform functions, built on first use.
Disk& disk() {
    static Disk theDisk;
    return theDisk;
}

// The code is chosen at each call, so a change of system takes effect at once, also for files
// already on the disk.
platform::Error existsRefusal() { return disk().system == System::windows ? platform::windows::fileExists : EEXIST; }
platform::Error missingRefusal() { return disk().system == System::windows ? platform::windows::fileNotFound : ENOENT; }
platform::Error badDescriptorRefusal() {
    return disk().system == System::windows ? platform::windows::invalidHandle : EBADF;
}

// Counts the call; its refusal when one was set for this count.
platform::Error refusalOf(Call call, const std::string& name) {
    // The count rises before the comparison, so the first call is number 1, and a refused call
    // counts like one that succeeds.
    const int count = ++disk().calls[{call, name}];
    for (const Refusal& r : disk().refusals) {
        if (r.call == call && r.name == name && r.at == count) return r.error;
    }
    return 0;
}

// Gives null for a number out of range and for a closed descriptor alike, so callers answer both
// as a bad descriptor. The pointer goes into the vector: it must not be kept across enter(), whose
// push_back may move the elements.
Descriptor* descriptorOf(int fd) {
    if (fd < 0 || fd >= static_cast<int>(disk().descriptors.size())) return nullptr;
    Descriptor& d = disk().descriptors[static_cast<std::size_t>(fd)];
    return d.kind == Kind::closed ? nullptr : &d;
}

// Numbers are handed out upwards and closed ones are not reused, so a stale descriptor keeps being
// refused instead of reaching another file.
int enter(Kind kind, const std::string& name) {
    disk().descriptors.push_back({kind, name, 0});
    return static_cast<int>(disk().descriptors.size()) - 1;
}

}  // namespace

void useRefusalsOf(System system) { disk().system = system; }

void refuse(Call call, std::string_view name, int nth, platform::Error refusal) {
    const std::string key(name);
    // The relative nth becomes an absolute count: after two writes to a name, nth = 1 is stored as
    // 3 and meets the next write. An nth of 0 would never match, because that count has already
    // passed.
    disk().refusals.push_back({call, key, disk().calls[{call, key}] + nth, refusal});
}

void putFile(std::string_view name, std::string_view bytes) {
    File& file = disk().files[std::string(name)];
    // Replacing a file keeps its index, so its identity survives new contents; only a name new to
    // the disk draws the next number.
    if (file.index == 0) file.index = disk().nextIndex++;
    file.bytes = bytes;
}

std::string contents(std::string_view name) {
    auto at = disk().files.find(name);
    return at == disk().files.end() ? std::string() : at->second.bytes;
}

bool exists(std::string_view name) { return disk().files.find(name) != disk().files.end(); }

// Replaces the whole input and starts again at its first byte; anything unread of the former text
// is lost.
void setInput(std::string_view bytes) {
    disk().input = bytes;
    disk().inputRead = 0;
}

void atProcessEnd(void (*report)(int status)) { disk().report = report; }

}  // namespace test::fake

namespace platform {

using test::fake::Call;
using test::fake::Kind;
using test::fake::System;
using namespace test::fake;

// The table follows the system the test chose, not the one the test runs on.
std::int32_t openFailureNumber(Error error) {
    return disk().system == System::windows ? windows::openFailureNumber(error) : posix::openFailureNumber(error);
}

std::int32_t writeFailureNumber(Error error) {
    return disk().system == System::windows ? windows::writeFailureNumber(error) : posix::writeFailureNumber(error);
}

void prepareStandardStreams() {}

char** argumentsInUtf8(int&, char** argv) { return argv; }

bool isConsole(int) { return false; }

// The descriptor is checked before the refusal is looked up, so a call on a bad descriptor is not
// counted. A refused write leaves bytes and offset as they were.
Error writeAll(int fd, const char* bytes, int n) {
    Descriptor* d = descriptorOf(fd);
    if (d == nullptr) return badDescriptorRefusal();
    if (Error refusal = refusalOf(Call::write, d->name)) return refusal;
    switch (d->kind) {
        case Kind::standard:
            // Standard output and error are the process's own.
            while (n > 0) {
                // The system may take fewer bytes than asked, so the loop goes on with the
                // remainder until none is left.
                const ssize_t k = ::write(fd, bytes, static_cast<std::size_t>(n));
                if (k < 0) return errno;
                bytes += k;
                n -= static_cast<int>(k);
            }
            return 0;
        case Kind::file: {
            std::string& file = disk().files[d->name].bytes;
            const auto at = static_cast<std::size_t>(d->offset);
            // The file grows only when the write passes its end: with 10 bytes, offset 8 and n = 5
            // it becomes 13 long. If a cut has left the offset beyond the end, the gap is filled
            // with zero bytes.
            if (file.size() < at + static_cast<std::size_t>(n)) file.resize(at + static_cast<std::size_t>(n));
            std::memcpy(file.data() + at, bytes, static_cast<std::size_t>(n));
            d->offset += n;
            return 0;
        }
        // The null device accepts the bytes and drops them, though the call has been counted and
        // could have been refused.
        default: return 0;
    }
}

// Returns the number of bytes delivered, 0 once the input is used up, and -1 with `error` set on
// failure. Only standard input can be read here.
int readSome(int fd, char* bytes, int n, Error& error) {
    error = 0;
    Descriptor* d = descriptorOf(fd);
    if (d == nullptr || fd != standardInput) {
        error = badDescriptorRefusal();
        return -1;
    }
    if ((error = refusalOf(Call::read, d->name)) != 0) return -1;
    const std::size_t left = disk().input.size() - disk().inputRead;
    const std::size_t k = left < static_cast<std::size_t>(n) ? left : static_cast<std::size_t>(n);
    std::memcpy(bytes, disk().input.data() + disk().inputRead, k);
    disk().inputRead += k;
    return static_cast<int>(k);
}

// The offset stays where it was, so a later write through this descriptor continues from the old
// position, not from the new end.
Error cutFile(int fd, std::int64_t length) {
    Descriptor* d = descriptorOf(fd);
    if (d == nullptr || d->kind != Kind::file) return badDescriptorRefusal();
    if (Error refusal = refusalOf(Call::cut, d->name)) return refusal;
    disk().files[d->name].bytes.resize(static_cast<std::size_t>(length));
    return 0;
}

std::int64_t fileOffset(int fd) {
    Descriptor* d = descriptorOf(fd);
    return d != nullptr && d->kind == Kind::file ? d->offset : -1;
}

Error closeFile(int fd) {
    Descriptor* d = descriptorOf(fd);
    if (d == nullptr) return badDescriptorRefusal();
    // A refused close closes the descriptor all the same, as on both systems.
    const Error refusal = refusalOf(Call::close, d->name);
    // The slot stays in the vector, marked closed, which makes a second close a bad descriptor.
    d->kind = Kind::closed;
    return refusal;
}

// A refusal set by the test comes before the check for an existing file, and `fd` is assigned only
// on success.
Error createExclusive(const char* name, int& fd) {
    if (Error refusal = refusalOf(Call::create, name)) return refusal;
    if (test::fake::exists(name)) return existsRefusal();
    putFile(name, {});
    fd = enter(Kind::file, name);
    return 0;
}

// The contents are kept and the offset starts at 0, so writing overwrites from the beginning.
Error openExisting(const char* name, int& fd) {
    if (Error refusal = refusalOf(Call::open, name)) return refusal;
    if (!test::fake::exists(name)) return missingRefusal();
    fd = enter(Kind::file, name);
    return 0;
}

Error openDevice(const char* systemName, int& fd) {
    if (Error refusal = refusalOf(Call::open, systemName)) return refusal;
    // Only the null device is on the test machine.
    if (std::strcmp(systemName, "NUL") != 0) {
        return disk().system == System::windows ? windows::deviceNotExist : ENODEV;
    }
    fd = enter(Kind::null, systemName);
    return 0;
}

bool isExistsRefusal(Error error) { return error == existsRefusal(); }

bool isDirectory(const char*) { return false; }

// All files share the first number, 1; the index alone tells them apart.
bool identityOfName(const char* name, FileIdentity& identity) {
    auto at = disk().files.find(std::string_view(name));
    if (at == disk().files.end()) return false;
    identity = {1, at->second.index};
    return true;
}

// Standard streams and the null device are described too, but keep the default identity and are
// not marked regular.
bool describeOpenFile(int fd, OpenFile& file) {
    Descriptor* d = descriptorOf(fd);
    if (d == nullptr) return false;
    file = {};
    if (d->kind == Kind::file) {
        file.identity = {1, disk().files[d->name].index};
        file.regular = true;
    }
    return true;
}

void installInterruptHandler(void (*)()) {}

void letNextInterruptEnd() {}

void holdInterrupts() {}

void maskFloatingPointTraps() {}

// The report runs while the disk is still intact. std::_Exit runs no atexit handlers and no static
// destructors.
void exitProcess(int status) {
    if (disk().report != nullptr) disk().report(status);
    // What the report printed goes out before the end.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace platform
}  // namespace canal
