#include "results/output.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/ending_signals.hpp"
#include "common/ending_signals_held.hpp"
#include "common/message_line.hpp"
#include "common/printable.hpp"
#include "common/write_all.hpp"

namespace canal::results {
namespace {

// Writes all of the bytes unless a write failed before; the first failure is kept.
bool writeAll(int fd, const char* bytes, std::size_t count, int& failedErrno) {
    if (failedErrno != 0) return false;
    if (common::writeAll(fd, {bytes, count})) return true;
    failedErrno = errno;
    return false;
}

void flushBlock(OutputFile& out) {
    writeAll(out.fd, out.block, out.fill, out.failedErrno);
    out.fill = 0;
}

bool isStandardOutput(const std::string& path) { return path.empty() || path == "-"; }

// The file a name stands for: the target of a symbolic link (followed to
// its end), else the name itself. A link that leads to no file (dangling, a
// loop) is refused: writing aside and renaming onto the name would replace
// the link itself, where the user named a link so that its target is
// written, and a target made up by following it could be anywhere.
bool resolvedName(const std::string& path, std::string& target, std::string& error) {
    target = path;
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        const int reason = errno;
        if (reason != ENOENT) {
            error = std::strerror(reason);
            return false;
        }
        char pointed[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), pointed, sizeof pointed);
        error = "a symbolic link to a file that does not exist";
        if (length > 0) error += " (" + canal::common::printable({pointed, static_cast<std::size_t>(length)}) + ")";
        error += ": nothing written";
        return false;
    }
    target = real;
    std::free(real);
    return true;
}

// The folder and the last component of a path.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// The file written aside while it is being written, for the signals that
// end the program (Ctrl+C, a hang-up, kill, a quit, a CPU limit, a timer,
// the user signals): their handler removes it, then
// ends the program by the same signal, so that an interrupted conversion
// leaves no partial file behind. One output at a time is written aside.
int pendingFolder = -1;
char pendingTemp[NAME_MAX + 1];
volatile std::sig_atomic_t hasPendingTemp = 0;
using canal::common::endingSignals;

void removePendingAndEnd(int signal) {
    if (hasPendingTemp) ::unlinkat(pendingFolder, pendingTemp, 0);
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // held until the handler returns, then ends the program
}

// Installs the handler once, for each ending signal that is not ignored (a
// program started with a signal ignored keeps it so).
void handleEndingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : endingSignals) {
        struct sigaction action{}, old{};
        action.sa_handler = removePendingAndEnd;
        // One handler at a time: a second signal waits until the first has
        // removed the file and ended the program.
        sigemptyset(&action.sa_mask);
        for (int other : endingSignals) sigaddset(&action.sa_mask, other);
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
    }
}

void forgetPendingTemp() { hasPendingTemp = 0; }

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The stdio stream of openOutputStream: writes straight to the output's fd.
ssize_t streamWrite(void* cookie, const char* bytes, std::size_t count) {
    auto& out = *static_cast<OutputFile*>(cookie);
    if (!writeAll(out.fd, bytes, count, out.failedErrno)) {
        errno = out.failedErrno;
        return -1;
    }
    return static_cast<ssize_t>(count);
}

int streamClose(void* cookie) {
    static_cast<OutputFile*>(cookie)->streamClosed = true;
    return 0;
}

void closeStream(OutputFile& out) {
    if (out.stream != nullptr && !out.streamClosed && std::fclose(out.stream) != 0 && out.failedErrno == 0)
        out.failedErrno = errno != 0 ? errno : EIO;
    out.stream = nullptr;
}

}  // namespace

bool openOutput(const std::string& path, OutputFile& out, std::string& error) {
    out.fill = 0;
    out.failedErrno = 0;
    out.fd = -1;
    out.device.reset();
    out.aside.abandon();
    out.folder.reset();
    out.stream = nullptr;
    out.streamClosed = false;
    if (isStandardOutput(path)) {
        out.fd = STDOUT_FILENO;
        return true;
    }
    std::string target;
    if (!resolvedName(path, target, error)) return false;
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe: written in place, nothing to rename onto it.
        out.device.reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (!out.device) {
            error = std::strerror(errno);
            return false;
        }
        out.fd = out.device.get();
        return true;
    }
    // Aside, in the same folder (so that the rename stays on one file system).
    std::string folder, name;
    splitPath(target, folder, name);
    out.folder.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out.folder) {
        error = std::strerror(errno);
        return false;
    }
    // ".NAME.XXXXXX", or a shorter name where that one would be too long for
    // the folder although NAME is not.
    const std::string pattern = name.size() + 8 > NAME_MAX ? ".canal-results.XXXXXX" : "." + name + ".XXXXXX";
    handleEndingSignals();
    {
        common::EndingSignalsHeld held;
        if (!out.aside.createUnique(out.folder.get(), pattern, name, 0600)) {
            error = std::strerror(errno);
            out.folder.reset();
            return false;
        }
        const std::string& temp = out.aside.asideName();
        if (temp.size() < sizeof pendingTemp) {
            std::memcpy(pendingTemp, temp.c_str(), temp.size() + 1);
            pendingFolder = out.folder.get();
            hasPendingTemp = 1;
        }
    }
    out.fd = out.aside.descriptor();
    // The permissions the file would have had: those of the file it
    // replaces, or those a new file gets.
    ::fchmod(out.fd, exists ? existing.st_mode & 07777 : 0666 & ~currentUmask());
    return true;
}

void writeBytes(OutputFile& out, std::string_view bytes) {
    if (out.fill + bytes.size() > OutputFile::blockSize) {
        flushBlock(out);
        if (bytes.size() > OutputFile::blockSize) {
            writeAll(out.fd, bytes.data(), bytes.size(), out.failedErrno);
            return;
        }
    }
    std::memcpy(out.block + out.fill, bytes.data(), bytes.size());
    out.fill += bytes.size();
}

FILE* openOutputStream(OutputFile& out) {
    flushBlock(out);
    cookie_io_functions_t functions{};
    functions.write = streamWrite;
    functions.close = streamClose;
    out.stream = ::fopencookie(&out, "w", functions);
    out.streamClosed = false;
    return out.stream;
}

bool closeOutput(OutputFile& out, std::string& error) {
    closeStream(out);
    flushBlock(out);
    if (out.fd == STDOUT_FILENO && ::close(STDOUT_FILENO) != 0 && out.failedErrno == 0) out.failedErrno = errno;
    if (!out.device.close() && out.failedErrno == 0) out.failedErrno = errno;
    out.fd = -1;
    {
        common::EndingSignalsHeld held;
        if (out.failedErrno != 0) {
            out.aside.abandon();
        } else if (!out.aside.commit()) {
            out.failedErrno = errno;
        }
        forgetPendingTemp();
    }
    out.folder.reset();
    if (out.failedErrno != 0) {
        error = std::strerror(out.failedErrno);
        return false;
    }
    return true;
}

void abandonOutput(OutputFile& out) {
    out.device.reset();
    out.fd = -1;
    {
        common::EndingSignalsHeld held;
        out.aside.abandon();
        forgetPendingTemp();
    }
    out.folder.reset();
}

bool isSameFile(const std::string& input, const std::string& output) {
    struct stat a, b;
    if (::stat(input.c_str(), &a) != 0) return false;
    if (isStandardOutput(output) ? ::fstat(STDOUT_FILENO, &b) != 0 : ::stat(output.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void reportError(std::string_view message) {
    common::writeAll(STDERR_FILENO, common::messageLine("canal-results", message, lineEnd));
}

void reportErrorText(std::string_view text) {
    common::writeAll(STDERR_FILENO, text);
}

}  // namespace canal::results
