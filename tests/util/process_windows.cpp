// Child processes on Windows: CreateProcessW with piped standard handles.
// Windows cannot fork, so runInChild starts the test program again on the
// current test and lets it replay the test up to the call (see process.hpp).
#include "tests/util/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <float.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <stdexcept>

namespace canal::test {
namespace {

// Runs programs and test bodies in child processes through CreateProcessW, with threads that feed
// and drain the pipes. For a body, runInChild numbers its calls within the test, passes the call
// number, earlier results, folders and pipe handles through the environment, and starts this
// program again on that one test. The child takes the same path: it answers earlier calls from the
// saved results, reuses the parent's folders, and at the numbered call connects the pipes, runs
// the body and exits. Both sides count in the shared replay state, which starts afresh when the
// current test changes.
std::wstring wide(const std::string& text) {
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call only measures and the second fills. Given an explicit length, neither counts
    // a terminator: the two UTF-8 bytes of "é" give n = 1.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A path given the POSIX way ("/work/..."), as the build names its files,
// made absolute for the drive this process runs on.
std::wstring systemPath(const std::string& path) {
    std::wstring given = wide(path);
    wchar_t full[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(std::size(full)), full, nullptr);
    // When the buffer is too small, n is the size needed, not a length, so it must be below the
    // buffer size before full is used. Otherwise the path goes on as given. On drive C, "/work/a"
    // becomes "C:\work\a".
    return n > 0 && n < std::size(full) ? std::wstring(full, n) : given;
}

// One argument as the C runtime of the child will split it again.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    // An empty argument has to be quoted as "", or it would vanish from the child's list. Without
    // blanks or quotes, backslashes are taken literally and need no care.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: each is doubled there and one more escapes
        // the quote, so \" becomes \\\". Before other characters they stay as they are.
        if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// What one feeding thread works on. The bytes are borrowed and must outlive the thread; the pipe
// handle passes to the thread, which closes it.
struct Feed {
    HANDLE pipe;
    const std::string* bytes;
};

DWORD WINAPI feedInput(void* argument) {
    Feed* feed = static_cast<Feed*>(argument);
    std::size_t done = 0;
    while (done < feed->bytes->size()) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(feed->bytes->size() - done, 65536));
        // The write fails once the child has closed its input or ended; the rest is then dropped.
        if (!WriteFile(feed->pipe, feed->bytes->data() + done, chunk, &written, nullptr)) break;
        done += written;
    }
    // Closing the only write end is what gives the child its end of file; with empty input this
    // happens at once.
    CloseHandle(feed->pipe);
    return 0;
}

struct Drain {
    HANDLE pipe;
    std::string* bytes;
};

// Collects one output until ReadFile fails, which happens when the last write end is closed. The
// string belongs to this thread until runProcess has waited for it.
DWORD WINAPI drainOutput(void* argument) {
    Drain* drain = static_cast<Drain*>(argument);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(drain->pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) drain->bytes->append(buffer, got);
    CloseHandle(drain->pipe);
    return 0;
}

// A pipe whose `inherited` end the child gets; the other end stays here.
void makePipe(HANDLE& read, HANDLE& write, bool childReads) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inheritable, 0)) throw std::runtime_error("CreatePipe");
    // Both ends are created inheritable, then ours is withdrawn. A child that inherited the write
    // end of its own input would never see that input end.
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// Starts `application` with `commandLine`, the three handles as its standard
// ones, in `cwd`; feeds `input` and collects what it writes on `out` and `err`.
ChildResult runProcess(const std::wstring& application, std::wstring commandLine, const std::string& input,
                       const std::string& cwd, bool piped) {
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    makePipe(inRead, inWrite, true);
    makePipe(outRead, outWrite, false);
    makePipe(errRead, errWrite, false);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE null = INVALID_HANDLE_VALUE;
    if (piped) {
        startup.hStdInput = inRead;
        startup.hStdOutput = outWrite;
        startup.hStdError = errWrite;
    } else {
        // The replaying test program talks to the null device; the pipes reach
        // the body through the environment.
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);
        startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
        char handles[64];
        // An inherited handle has the same value in the child, so the numbers can be passed as
        // text: handles 120, 136 and 152 give "120,136,152".
        std::snprintf(handles, sizeof handles, "%llu,%llu,%llu",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(inRead)),
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(outWrite)),
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(errWrite)));
        // Has to come before CreateProcessW, which is given no environment block and so copies the
        // parent's variables as they stand at that moment.
        SetEnvironmentVariableA("CANAL_TEST_CHILD_HANDLES", handles);
    }
    std::wstring directory = cwd.empty() ? std::wstring() : systemPath(cwd);
    PROCESS_INFORMATION process{};
    // Handle inheritance is switched on for the pipes. The command line is this function's own
    // copy because CreateProcessW may write into the buffer.
    BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    // The parent drops the child's ends even if the start failed: while it held a write end, a
    // draining thread would never finish.
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (null != INVALID_HANDLE_VALUE) CloseHandle(null);

    ChildResult result;
    Feed feed{inWrite, &input};
    Drain drainOut{outRead, &result.out};
    Drain drainErr{errRead, &result.err};
    // One thread for each pipe, so that a child filling one of them is not stuck while the parent
    // is busy with another.
    HANDLE threads[3] = {CreateThread(nullptr, 0, feedInput, &feed, 0, nullptr),
                         CreateThread(nullptr, 0, drainOutput, &drainOut, 0, nullptr),
                         CreateThread(nullptr, 0, drainOutput, &drainErr, 0, nullptr)};
    if (!started) {
        // With no child, all the far ends are closed, so the threads end by themselves. The status
        // 127 matches a failed exec on POSIX.
        WaitForMultipleObjects(3, threads, TRUE, INFINITE);
        for (HANDLE t : threads) CloseHandle(t);
        result.exitStatus = 127;
        return result;
    }
    // A child that has not ended after bound(120) seconds has hung.
    WaitForSingleObject(process.hProcess, static_cast<DWORD>(bound(120.0) * 1000));
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE) {
        TerminateProcess(process.hProcess, 124);
        // Termination is only requested by the call above; the exit code is final once the process
        // handle is signalled. A child ended this way reports 124.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
    }
    // The threads hold pointers to feed, drainOut, drainErr and result, all locals here, so they
    // must finish before the results are read or the function returns.
    WaitForMultipleObjects(3, threads, TRUE, INFINITE);
    for (HANDLE t : threads) CloseHandle(t);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.exitStatus = static_cast<int>(code);
    return result;
}

// The replay of a test in a child: which call runs the body, the results of
// the calls before it, and the parent's temporary folders.
struct Replay {
    std::string test;              // the test the calls and folders below belong to
    // In the parent, one result for each finished runInChild call, in call order; in the child,
    // the same list loaded from the results file.
    std::vector<ChildResult> results;
    std::vector<std::string> folders;
    // The next call's number, from 0. It means the same in parent and child only if the test takes
    // the same path up to that call.
    int calls = 0;
    int foldersMade = 0;
};

// Shared by runInChild and TempDir without a lock, so a test uses them from one thread.
Replay replay;

std::string currentTest() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no info and the name is empty.
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// Counts start again for each test.
void followTest() {
    std::string test = currentTest();
    if (test == replay.test) return;
    replay = {};
    replay.test = test;
}

bool isReplayingChild() { return std::getenv("CANAL_TEST_CHILD_CALL") != nullptr; }

// Results are stored as: exit status, size of out, size of err, then the bytes.
void saveResults(const std::string& path, const std::vector<ChildResult>& results) {
    // Exit status 3 with out "ab" and err "c" is stored as "3 2 1", a newline, then "abc".
    std::string bytes;
    for (const ChildResult& r : results) {
        bytes += std::to_string(r.exitStatus) + " " + std::to_string(r.out.size()) + " " +
                 std::to_string(r.err.size()) + "\n" + r.out + r.err;
    }
    writeFile(path, bytes);
}

std::vector<ChildResult> loadResults(const std::string& path) {
    std::string bytes = readFile(path);
    std::vector<ChildResult> results;
    std::size_t at = 0;
    while (at < bytes.size()) {
        ChildResult r;
        std::size_t outSize = 0, errSize = 0;
        int consumed = 0;
        if (std::sscanf(bytes.c_str() + at, "%d %zu %zu\n%n", &r.exitStatus, &outSize, &errSize, &consumed) != 3) break;
        at += static_cast<std::size_t>(consumed);
        r.out = bytes.substr(at, outSize);
        at += outSize;
        r.err = bytes.substr(at, errSize);
        at += errSize;
        results.push_back(r);
    }
    return results;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing separator yields a last empty part: "x|" gives "x"
    // and "". Empty text gives no parts at all.
    while (start <= text.size() && !text.empty()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// In the replaying child, at the call whose body is to run: the standard
// handles become the parent's pipes, at the system and at the C runtime.
void takeParentPipes() {
    unsigned long long in = 0, out = 0, err = 0;
    std::sscanf(std::getenv("CANAL_TEST_CHILD_HANDLES"), "%llu,%llu,%llu", &in, &out, &err);
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const unsigned long long handles[] = {in, out, err};
    // What the test program printed during the replay is still meant for the null device; flushed
    // later, it would turn up in the body's output.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) {
        HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handles[fd]));
        // System calls look up the standard handle while C and C++ streams use descriptors 0 to 2,
        // so both have to be switched.
        SetStdHandle(which[fd], handle);
        int crt = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY | (fd == 0 ? _O_RDONLY : 0));
        if (crt >= 0 && crt != fd) _dup2(crt, fd);
        // In text mode "\n" would leave as "\r\n" and input would be translated too; the parent
        // compares plain bytes.
        _setmode(fd, _O_BINARY);
    }
}

std::wstring ownPath() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::wstring(path, n);
}

}  // namespace

// Everything in the test before the call runs again in the child, so it has to be repeatable and
// reach the same calls in the same order. For the third call the parent passes 2: the child
// answers calls 0 and 1 from the saved results and runs the body at call 2.
ChildResult runInChild(const std::function<void()>& body, const std::string& input, const std::string& cwd) {
    followTest();
    const int call = replay.calls++;
    if (isReplayingChild()) {
        const int target = std::atoi(std::getenv("CANAL_TEST_CHILD_CALL"));
        if (call < target) {
            // Loaded at the first earlier call and kept for the others. A call without a saved
            // result gets an empty one.
            if (replay.results.empty()) replay.results = loadResults(std::getenv("CANAL_TEST_CHILD_RESULTS"));
            return call < static_cast<int>(replay.results.size()) ? replay.results[static_cast<std::size_t>(call)]
                                                                  : ChildResult{};
        }
        takeParentPipes();
        if (!cwd.empty()) SetCurrentDirectoryW(systemPath(cwd).c_str());
        body();
        // Ends the child here, so the rest of the test and the test program's own report do not
        // run a second time.
        _exit(0);
    }

    char resultsPath[MAX_PATH];
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // With 0 as the number, the system picks an unused name and creates the file, which reserves
    // it until the results are written.
    GetTempFileNameA(folder, "cnl", 0, resultsPath);
    saveResults(resultsPath, replay.results);
    std::string folders;
    // The separator cannot occur in a Windows file name, so split restores the same list: two
    // folders a and b travel as "a|b".
    for (const std::string& f : replay.folders) folders += (folders.empty() ? "" : "|") + f;
    SetEnvironmentVariableA("CANAL_TEST_CHILD_CALL", std::to_string(call).c_str());
    SetEnvironmentVariableA("CANAL_TEST_CHILD_RESULTS", resultsPath);
    SetEnvironmentVariableA("CANAL_TEST_CHILD_FOLDERS", folders.c_str());

    std::wstring self = ownPath();
    std::wstring line;
    appendQuoted(line, self);
    appendQuoted(line, wide("--gtest_filter=" + replay.test));
    // Lets the child run a test that is marked disabled, when the parent was told to run it; the
    // filter alone would select nothing.
    appendQuoted(line, L"--gtest_also_run_disabled_tests");
    // No directory is passed: the child replays from the parent's own, so relative paths mean the
    // same, and changes to cwd just before the body.
    ChildResult result = runProcess(self, line, input, {}, false);

    // The presence of the first variable is what marks a replaying child. Left set, the parent's
    // next call would take itself for one and run the body in place.
    SetEnvironmentVariableA("CANAL_TEST_CHILD_CALL", nullptr);
    SetEnvironmentVariableA("CANAL_TEST_CHILD_RESULTS", nullptr);
    SetEnvironmentVariableA("CANAL_TEST_CHILD_FOLDERS", nullptr);
    SetEnvironmentVariableA("CANAL_TEST_CHILD_HANDLES", nullptr);
    DeleteFileA(resultsPath);
    // Kept at the index of its call, so that the child of the next call can answer this one
    // without running it.
    replay.results.push_back(result);
    return result;
}

ChildResult runExecutable(const std::vector<std::string>& argv, const std::string& input, const std::string& cwd) {
    // An empty argv throws here, before any pipe is made.
    std::wstring application = systemPath(argv.at(0));
    std::wstring line;
    appendQuoted(line, application);
    for (std::size_t i = 1; i < argv.size(); ++i) appendQuoted(line, wide(argv[i]));
    return runProcess(application, line, input, cwd, true);
}

InputPipe::InputPipe() {
    HANDLE read, write;
    // Asks for a buffer of 1 << 20 = 1048576 bytes, so that a test can write its input first and
    // read it afterwards in the same thread.
    if (!CreatePipe(&read, &write, nullptr, 1 << 20)) throw std::runtime_error("CreatePipe");
    read_ = reinterpret_cast<std::intptr_t>(read);
    write_ = reinterpret_cast<std::intptr_t>(write);
    // Two pipes alive at once must be destroyed in reverse order: the second saves the first's
    // handle as the one to restore.
    saved_ = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
    SetStdHandle(STD_INPUT_HANDLE, read);
}

InputPipe::~InputPipe() {
    closeWriteEnd();
    // Standard input is restored before the read end closes, so it never names a closed handle.
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(saved_));
    CloseHandle(reinterpret_cast<HANDLE>(read_));
}

int InputPipe::readDescriptor() const { return 0; }

bool InputPipe::write(const std::string& bytes) {
    std::size_t done = 0;
    // Repeats until all the bytes are taken; empty input makes no call and succeeds.
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(write_), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr)) {
            return false;
        }
        done += written;
    }
    return true;
}

void InputPipe::closeWriteEnd() {
    if (write_ != -1) CloseHandle(reinterpret_cast<HANDLE>(write_));
    write_ = -1;
}

TempDir::TempDir() {
    followTest();
    const int index = replay.foldersMade++;
    if (isReplayingChild()) {
        std::vector<std::string> folders = split(std::getenv("CANAL_TEST_CHILD_FOLDERS"), '|');
        if (index < static_cast<int>(folders.size())) {
            path_ = folders[static_cast<std::size_t>(index)];
            // The folder belongs to the parent, which goes on using it after the child has ended.
            owned_ = false;
            return;
        }
    }
    // Reached by the parent, and by a child that makes more folders than it was handed, as a body
    // with its own TempDir does.
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    for (unsigned attempt = 0;; ++attempt) {
        std::wstring candidate = std::wstring(base) + L"canal-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = narrow(candidate);
            break;
        }
        // Only a name already taken is worth another try, and the next attempt number changes it.
        // Attempts 0 to 1000 may collide; a failure at 1001 throws.
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) throw std::runtime_error("CreateDirectory");
    }
    // Recorded in order of creation, so that position i here is the folder the child takes for its
    // own index i.
    if (!isReplayingChild()) replay.folders.push_back(path_);
}

}  // namespace canal::test
