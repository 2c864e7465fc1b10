// Child processes on POSIX: fork, exec and pseudo-terminals.
#include "tests/util/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace canal::test {
namespace {

// Runs a function or program in a forked child and reports its output and how it ended. For piped
// children, runForked makes three pipes, pump moves input and output until both outputs close, and
// waitpid's status goes through fillResult. A PtyChild instead sits on a pseudo-terminal: start
// forks it, type and readUntil hold the dialogue, and finish collects the rest and the exit
// status. Its methods share the transcript of everything read and a mark of how much readUntil has
// already returned. Pipes and folders for use within the test process itself complete the set.
void fillResult(ChildResult& result, int status) {
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

// Replaces the forked child with the program at argv[0], a path that execv takes as it is, without
// searching PATH. argv must hold at least that path. The pointers borrow the strings of argv,
// which stay alive because a successful execv never returns. After a failed one, _exit ends the
// child, so it cannot run on as a second copy of the test program; the parent sees exit status
// 127.
[[noreturn]] void execOrDie(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Feeds `input` to fd `in` and drains `out` and `err` until both close;
// false when the child wrote nothing for bound(120) seconds.
bool pump(int in, const std::string& input, int out, int err, ChildResult& result) {
    std::size_t written = 0;
    bool alive = true;
    const int silence = static_cast<int>(bound(120.0) * 1000);
    // With nothing to send, the write end closes at once, so a child that reads its input meets
    // end of file instead of waiting.
    if (input.empty()) { close(in); in = -1; }
    while (out >= 0 || err >= 0) {
        pollfd fds[3];
        int n = 0;
        // Closed descriptors are left out of fds, so positions shift: with the input closed, out
        // is entry 0 and err entry 1. An index of -1 means not polled this round.
        int iin = -1, iout = -1, ierr = -1;
        if (in >= 0) { fds[n] = {in, POLLOUT, 0}; iin = n++; }
        if (out >= 0) { fds[n] = {out, POLLIN, 0}; iout = n++; }
        if (err >= 0) { fds[n] = {err, POLLIN, 0}; ierr = n++; }
        // The timeout starts afresh with each poll, so it limits a pause and not the whole run: a
        // child that keeps writing may run for longer.
        const int ready = poll(fds, n, silence);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) { alive = false; break; }
        // Any event counts, not just POLLOUT: when the child has closed its input, poll reports an
        // error, the write fails, and the rest of the input is dropped.
        if (iin >= 0 && fds[iin].revents) {
            ssize_t k = write(in, input.data() + written, input.size() - written);
            if (k > 0) written += static_cast<std::size_t>(k);
            if (k <= 0 || written == input.size()) { close(in); in = -1; }
        }
        char buf[65536];
        // A hangup also leads to read, which first hands over the bytes still in the pipe and then
        // returns 0, and that closes this end.
        if (iout >= 0 && fds[iout].revents) {
            ssize_t k = read(out, buf, sizeof buf);
            if (k > 0) result.out.append(buf, static_cast<std::size_t>(k)); else { close(out); out = -1; }
        }
        if (ierr >= 0 && fds[ierr].revents) {
            ssize_t k = read(err, buf, sizeof buf);
            if (k > 0) result.err.append(buf, static_cast<std::size_t>(k)); else { close(err); err = -1; }
        }
    }
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    return alive;
}

ChildResult runForked(const std::function<void()>& body, const std::string& input,
                      const std::string& cwd) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
    // Writing to a child that has closed its input must give an error in pump, not kill the test
    // process. An ignored signal stays ignored across exec, so the child sets the default again.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(in[0], 0); dup2(out[1], 1); dup2(err[1], 2);
        // Once copied to 0, 1 and 2, the originals must go: a child holding in[1] would never see
        // the end of its own input.
        close(in[0]); close(in[1]); close(out[0]); close(out[1]); close(err[0]); close(err[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        body();
        // _exit skips exit handlers and stdio flushing, so output the parent had buffered before
        // the fork is not written twice. A body that uses stdio has to flush it itself.
        _exit(0);
    }
    // The parent gives up the child's ends; while it held out[1] or err[1], reading would never
    // reach end of file.
    close(in[0]); close(out[1]); close(err[1]);
    ChildResult result;
    // A hung child is ended, so that the test fails instead of waiting for it.
    if (!pump(in[1], input, out[0], err[0], result)) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    fillResult(result, status);
    return result;
}

}  // namespace

ChildResult runInChild(const std::function<void()>& body, const std::string& input,
                       const std::string& cwd) {
    return runForked(body, input, cwd);
}

ChildResult runExecutable(const std::vector<std::string>& argv, const std::string& input,
                          const std::string& cwd) {
    return runForked([&] { execOrDie(argv); }, input, cwd);
}

PtyChild::PtyChild(const std::vector<std::string>& argv, const std::string& cwd, bool echo) {
    start([argv] { execOrDie(argv); }, cwd, echo);
}

PtyChild::PtyChild(const std::function<void()>& body, const std::string& cwd, bool echo) {
    start(body, cwd, echo);
}

void PtyChild::start(const std::function<void()>& body, const std::string& cwd, bool echo) {
    termios settings{};
    cfmakeraw(&settings);
    // Canonical input like a real terminal, but output bytes untranslated.
    settings.c_iflag = ICRNL;
    // Without output processing "\n" arrives as "\n", not "\r\n", so the transcript holds the
    // bytes the child wrote.
    settings.c_oflag = 0;
    // Input reaches the child by whole lines, and since ICRNL is set, "\r" ends a line too. ISIG
    // is absent, so typed control characters raise no signals.
    settings.c_lflag = ICANON | (echo ? (ECHO | ECHOE | ECHOK) : 0);
    settings.c_cflag = CS8 | CREAD;
    settings.c_cc[VEOF] = 4;
    settings.c_cc[VERASE] = 127;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    winsize size{24, 132, 0, 0};
    pid_ = forkpty(&master_, nullptr, &settings, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        body();
        _exit(0);
    }
}

PtyChild::~PtyChild() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyChild::type(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t k = write(master_, text.data() + done, text.size() - done);
        if (k <= 0) break;
        done += static_cast<std::size_t>(k);
    }
}

// Waits once for output and appends what one read gives; false means a timeout, an error or the
// end of the terminal, and callers stop reading on it.
bool PtyChild::readSome(double seconds) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    char buf[4096];
    ssize_t k = read(master_, buf, sizeof buf);
    if (k <= 0) return false;  // EIO once the child has closed the terminal
    transcript_.append(buf, static_cast<std::size_t>(k));
    return true;
}

std::string PtyChild::readUntil(const std::string& text, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound(seconds));
    // The search starts at consumed_ over the whole transcript, so a text split between two reads
    // is still found.
    while (transcript_.find(text, consumed_) == std::string::npos) {
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readSome(left)) break;
    }
    std::size_t end = transcript_.find(text, consumed_);
    // With "ab> cd" unread and "> " wanted, the result is "ab> " and "cd" stays for the next call.
    // If the text never came, everything received is returned and counted as consumed.
    end = end == std::string::npos ? transcript_.size() : end + text.size();
    std::string got = transcript_.substr(consumed_, end - consumed_);
    consumed_ = end;
    return got;
}

ChildResult PtyChild::finish(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound(seconds));
    for (;;) {
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readSome(left)) break;
    }
    ChildResult result;
    int status = 0;
    if (pid_ > 0) {
        // The child closed the terminal on its way out: collect it once it has ended.
        const auto ended = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound(10.0));
        while (std::chrono::steady_clock::now() < ended) {
            // Clearing pid_ once the child is collected keeps the destructor from killing and
            // waiting for a process number that is no longer ours.
            if (waitpid(pid_, &status, WNOHANG) == pid_) { fillResult(result, status); pid_ = -1; break; }
            usleep(20000);
        }
    }
    result.out = transcript_;
    return result;
}

InputPipe::InputPipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    read_ = fds[0];
    write_ = fds[1];
}

InputPipe::~InputPipe() {
    closeWriteEnd();
    close(static_cast<int>(read_));
}

int InputPipe::readDescriptor() const { return static_cast<int>(read_); }

// One blocking call: bytes beyond what the pipe can hold wait for a reader, so a test that writes
// and then reads in the same thread must keep them small.
bool InputPipe::write(const std::string& bytes) {
    return ::write(static_cast<int>(write_), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void InputPipe::closeWriteEnd() {
    if (write_ >= 0) close(static_cast<int>(write_));
    // The -1 makes a second call harmless, so a test may close early to signal end of input and
    // the destructor may call this again.
    write_ = -1;
}

TempDir::TempDir() {
    // mkdtemp writes the unique name over the X characters, hence a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/canal-test-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp");
    path_ = templ;
}

}  // namespace canal::test
