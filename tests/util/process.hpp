#pragma once
// Test helpers: child processes with piped standard streams, a child on a
// pseudo-terminal, temporary working folders and their files.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace canal::test {

/// The bounds on a child's time in this suite, in seconds: `seconds` of a
/// native build, 3 times that under the sanitizers and 10 times under an
/// emulator (CANAL_EMULATED: every process starts the emulator, which runs 5
/// to 20 times slower; Wine about half a second a process). They tell a hung
/// child from a slow one on a busy machine, never how fast a program is:
/// what a test waits for ends the wait as soon as it comes.
double bound(double seconds);

/// How a child ended and what it wrote.
struct ChildResult {
    int exitStatus = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;       // the signal that ended it, or 0
    std::string out;      // standard output
    std::string err;      // standard error
};

/// Runs `body` in a forked child whose standard input is `input` (a pipe that
/// closes after it) and whose standard output and error are captured. A
/// child that writes nothing for bound(120) seconds has hung: it is killed. The
/// child runs in `cwd` when given and exits 0 if `body` returns. On Windows,
/// which has no fork, the child is the test program started again on the
/// same test: it replays the test up to this call (earlier calls give the
/// results the parent had, TempDirs the parent's folders) and runs `body`.
ChildResult runInChild(const std::function<void()>& body, const std::string& input = {},
                       const std::string& cwd = {});

/// Runs an executable with arguments (argv[0] included) the same way.
ChildResult runExecutable(const std::vector<std::string>& argv, const std::string& input = {},
                          const std::string& cwd = {});

/// A child on a pseudo-terminal (POSIX only): standard input, output and error are the
/// terminal. Output processing and echo are off unless `echo` is set, so what
/// is read back is exactly what the child wrote.
class PtyChild {
public:
    PtyChild(const std::vector<std::string>& argv, const std::string& cwd = {}, bool echo = false);
    PtyChild(const std::function<void()>& body, const std::string& cwd = {}, bool echo = false);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    /// Types text at the terminal.
    void type(const std::string& text);
    /// Reads what the child wrote until `text` appears (or bound(seconds)
    /// pass); returns everything read so far by this call.
    std::string readUntil(const std::string& text, double seconds = 30.0);
    /// Reads until the child closes the terminal (or bound(seconds) pass),
    /// then waits for it.
    ChildResult finish(double seconds = 30.0);
    /// Everything the child wrote so far.
    const std::string& transcript() const { return transcript_; }

private:
    void start(const std::function<void()>& body, const std::string& cwd, bool echo);
    bool readSome(double seconds);
    int master_ = -1;
    int pid_ = -1;
    std::string transcript_;
    std::size_t consumed_ = 0;
};

/// A pipe that the console input reads (attachConsoleInput(readDescriptor())):
/// what is written arrives as answers from a pipe. On Windows the read end
/// stands in for standard input while the pipe lives.
class InputPipe {
public:
    InputPipe();
    ~InputPipe();
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    int readDescriptor() const;
    /// Writes all of `bytes` (the pipe holds at least 64 KiB); false when it cannot.
    bool write(const std::string& bytes);
    void closeWriteEnd();

private:
    std::intptr_t read_ = -1;
    std::intptr_t write_ = -1;
    std::intptr_t saved_ = -1;  // Windows: the standard input it stands in for
};

/// A fresh temporary folder, removed with its content at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool owned_ = true;  // false in a Windows child that replays its parent's test
};

/// Whole content of a file ("" when it cannot be read); `exists` tells which.
std::string readFile(const std::string& path, bool* exists = nullptr);
void writeFile(const std::string& path, const std::string& content);

/// The CR LF lines of a text, without their line ends. A text that does not
/// end with CR LF fails the calling test (its last piece is left out).
std::vector<std::string> linesOf(const std::string& text);

}  // namespace canal::test
