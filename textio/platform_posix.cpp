// The text I/O layer on a POSIX system: descriptors are the system's own,
// refusals are errno values, the interrupts are signals.
#include "textio/platform.hpp"

#include <fcntl.h>
#include <fenv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "textio/refusals.hpp"

namespace canal::platform {

std::int32_t openFailureNumber(Error error) { return posix::openFailureNumber(error); }

std::int32_t writeFailureNumber(Error error) { return posix::writeFailureNumber(error); }

namespace {

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void (*interruptMend)() = nullptr;

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : interruptSignals) sigaddset(&set, s);
    return set;
}

// The mend, then the end by the same signal, as a shell expects.
void onInterrupt(int signal) {
    if (interruptMend) interruptMend();
    struct sigaction platformDefault {};
    platformDefault.sa_handler = SIG_DFL;
    sigemptyset(&platformDefault.sa_mask);
    sigaction(signal, &platformDefault, nullptr);
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

// Opens with read-write access, else read-only, else write-only; the refusal
// is the one of the first attempt when all three fail.
Error openTryingAccess(const char* path, int flags, int& fd) {
    Error refusal = 0;
    for (int access : {O_RDWR, O_RDONLY, O_WRONLY}) {
        fd = open(path, flags | access, 0666);
        if (fd >= 0) return 0;
        if (refusal == 0) refusal = errno;
    }
    return refusal;
}

}  // namespace

void prepareStandardStreams() {
    // Open picks the lowest free descriptor, so they are taken in order.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

char** argumentsInUtf8(int&, char** argv) { return argv; }

bool isConsole(int fd) { return isatty(fd) == 1; }

Error writeAll(int fd, const char* bytes, int n) {
    while (n > 0) {
        ssize_t k = write(fd, bytes, static_cast<std::size_t>(n));
        if (k < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += k;
        n -= static_cast<int>(k);
    }
    return 0;
}

int readSome(int fd, char* bytes, int n, Error& error) {
    ssize_t k;
    do k = read(fd, bytes, static_cast<std::size_t>(n));
    while (k < 0 && errno == EINTR);
    error = k < 0 ? errno : 0;
    return k < 0 ? -1 : static_cast<int>(k);
}

Error cutFile(int fd, std::int64_t length) { return ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno; }

std::int64_t fileOffset(int fd) { return lseek(fd, 0, SEEK_CUR); }

Error closeFile(int fd) {
    // After an interruption the descriptor is closed all the same.
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

Error createExclusive(const char* name, int& fd) { return openTryingAccess(name, O_CREAT | O_EXCL, fd); }

Error openExisting(const char* name, int& fd) { return openTryingAccess(name, 0, fd); }

Error openDevice(const char* systemName, int& fd) {
    // The serial ports are the system's first four, the parallel ports its
    // line printers; the printer is the first of them.
    struct SystemDevice {
        const char* name;
        const char* path;
    };
    static constexpr SystemDevice devices[] = {
        {"NUL", "/dev/null"},   {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"COM3", "/dev/ttyS2"},
        {"COM4", "/dev/ttyS3"}, {"LPT1", "/dev/lp0"},   {"LPT2", "/dev/lp1"},   {"LPT3", "/dev/lp2"},
        {"LPT4", "/dev/lp3"},   {"PRN", "/dev/lp0"},
    };
    for (const SystemDevice& device : devices) {
        if (std::strcmp(device.name, systemName) != 0) continue;
        // A port with no peer must not hold the run: never wait on the line.
        fd = open(device.path, O_WRONLY | O_NONBLOCK | O_NOCTTY);
        return fd >= 0 ? 0 : errno;
    }
    return ENODEV;
}

bool isExistsRefusal(Error error) { return error == EEXIST; }

bool isDirectory(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool identityOfName(const char* name, FileIdentity& identity) {
    struct stat st;
    if (stat(name, &st) != 0) return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool describeOpenFile(int fd, OpenFile& file) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    file.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    file.regular = S_ISREG(st.st_mode);
    file.directory = S_ISDIR(st.st_mode);
    return true;
}

void installInterruptHandler(void (*mend)()) {
    interruptMend = mend;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_mask = interruptSet();
    for (int s : interruptSignals) {
        struct sigaction inherited {};
        sigaction(s, nullptr, &inherited);
        if (inherited.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

void letNextInterruptEnd() {
    struct sigaction platformDefault {};
    platformDefault.sa_handler = SIG_DFL;
    sigemptyset(&platformDefault.sa_mask);
    for (int s : interruptSignals) {
        struct sigaction current {};
        // Only those the mend took: an inherited ignore stays.
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == onInterrupt)
            sigaction(s, &platformDefault, nullptr);
    }
    sigset_t set = interruptSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void holdInterrupts() {
    sigset_t set = interruptSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

#if defined(__wasm__)
// WebAssembly has no traps, and no flags: textio/fpmath.hpp replays instead.
void maskFloatingPointTraps() {}
#else
void maskFloatingPointTraps() { fedisableexcept(FE_ALL_EXCEPT); }
#endif

void exitProcess(int status) { _exit(status); }

}  // namespace canal::platform
