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
#include "common/printable.hpp"

namespace canal::results {
namespace {

bool writeAll(int fd, const char* bytes, std::size_t count, int& failedErrno) {
    while (count > 0) {
        ssize_t done = ::write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            failedErrno = errno;
            return false;
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

void flushBlock(OutputFile& out) {
    if (out.failedErrno == 0) writeAll(out.fd, out.block, out.fill, out.failedErrno);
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
char pendingTemp[PATH_MAX];
volatile std::sig_atomic_t hasPendingTemp = 0;
using canal::common::endingSignals;

void removePendingAndEnd(int signal) {
    if (hasPendingTemp) ::unlink(pendingTemp);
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

// Holds the ending signals for its lifetime, so that the file written aside
// and its record in pendingTemp change together.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : endingSignals) sigaddset(&held, signal);
        ::sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

void forgetPendingTemp() { hasPendingTemp = 0; }

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The stdio stream of openOutputStream: writes straight to the output's fd.
ssize_t streamWrite(void* cookie, const char* bytes, std::size_t count) {
    auto& out = *static_cast<OutputFile*>(cookie);
    if (out.failedErrno != 0 || !writeAll(out.fd, bytes, count, out.failedErrno)) {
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
    out.target.clear();
    out.tempPath.clear();
    out.stream = nullptr;
    out.streamClosed = false;
    if (isStandardOutput(path)) {
        out.fd = STDOUT_FILENO;
        out.ownsFd = false;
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
        out.fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (out.fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        out.ownsFd = true;
        return true;
    }
    // Aside, in the same folder (so that the rename stays on one file system).
    std::string folder, name;
    splitPath(target, folder, name);
    // ".NAME.XXXXXX", or a shorter name where that one would be too long for
    // the folder although NAME is not.
    std::string temp = folder + "/." + name + ".XXXXXX";
    if (name.size() + 8 > NAME_MAX) temp = folder + "/.canal-results.XXXXXX";
    handleEndingSignals();
    {
        EndingSignalsHeld held;
        out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (out.fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (temp.size() < sizeof pendingTemp) {
            std::memcpy(pendingTemp, temp.c_str(), temp.size() + 1);
            hasPendingTemp = 1;
        }
    }
    // The permissions the file would have had: those of the file it
    // replaces, or those a new file gets.
    ::fchmod(out.fd, exists ? existing.st_mode & 07777 : 0666 & ~currentUmask());
    out.ownsFd = true;
    out.target = target;
    out.tempPath = temp;
    return true;
}

void writeBytes(OutputFile& out, std::string_view bytes) {
    if (out.fill + bytes.size() > OutputFile::blockSize) {
        flushBlock(out);
        if (bytes.size() > OutputFile::blockSize) {
            if (out.failedErrno == 0) writeAll(out.fd, bytes.data(), bytes.size(), out.failedErrno);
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
    if (out.fd >= 0 && ::close(out.fd) != 0 && out.failedErrno == 0) out.failedErrno = errno;
    out.fd = -1;
    out.ownsFd = false;
    EndingSignalsHeld held;
    if (out.failedErrno == 0 && !out.tempPath.empty() && ::rename(out.tempPath.c_str(), out.target.c_str()) != 0)
        out.failedErrno = errno;
    if (out.failedErrno != 0) {
        if (!out.tempPath.empty()) ::unlink(out.tempPath.c_str());
        out.tempPath.clear();
        forgetPendingTemp();
        error = std::strerror(out.failedErrno);
        return false;
    }
    out.tempPath.clear();
    forgetPendingTemp();
    return true;
}

void abandonOutput(OutputFile& out) {
    if (out.fd >= 0 && out.ownsFd) ::close(out.fd);
    out.fd = -1;
    out.ownsFd = false;
    EndingSignalsHeld held;
    if (!out.tempPath.empty()) ::unlink(out.tempPath.c_str());
    out.tempPath.clear();
    forgetPendingTemp();
}

bool isSameFile(const std::string& input, const std::string& output) {
    struct stat a, b;
    if (::stat(input.c_str(), &a) != 0) return false;
    if (isStandardOutput(output) ? ::fstat(STDOUT_FILENO, &b) != 0 : ::stat(output.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void reportError(std::string_view message) {
    std::string line = "canal-results: ";
    line += message;
    line += lineEnd;
    int ignored = 0;
    writeAll(STDERR_FILENO, line.data(), line.size(), ignored);
}

void reportErrorText(std::string_view text) {
    int ignored = 0;
    writeAll(STDERR_FILENO, text.data(), text.size(), ignored);
}

}  // namespace canal::results
