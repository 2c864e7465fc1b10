// Ways a run can end badly, driven through the built program as a shell
// script or a user would: standard streams that cannot be used, signals from
// outside, a file-size limit, a log that cannot be closed, and the console
// line after the prompt for a missing file name. Nothing may be lost, nothing
// may look like success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::PtyChild;
using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;
using canal::test::writeFile;

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A short run of 4 reaches that ends normally.
const std::vector<std::string> shortRun = {
    "2", "1", "0.001", "0.02", "1", "100", "20", "6", "40", "N", "4", "1", "4", "1 3 5", "1",
};
// A run of 100 reaches and 10000 steps with a row at every step (1.3 MB of
// results, about 50 ms).
const std::vector<std::string> longRun = {
    "3", "1.5", "0.0008", "0.025", "1.2", "2000", "600", "30", "1800", "", "0.25", "2500", "1 51 101", "1",
};

std::vector<std::string> named(std::vector<std::string> answers, const std::string& name) {
    answers.push_back(name);
    return answers;
}

const std::string qB = " LARGURA DE FUNDO DO CANAL ?" + std::string(18, ' ') + "B (m) = ";

std::string report(const std::string& number, const std::string& operation, const std::string& message) {
    return "\r\nrun-time error " + number + ": " + operation + "\r\n- " + message + "\r\n";
}

// The program run by the shell with the redirections of `shell` ("$0" is the
// program), bounded in time.
canal::test::ChildResult runRedirected(const std::string& shell, const std::string& input, const std::string& cwd) {
    const std::string limit = std::to_string(static_cast<int>(canal::test::bound(20.0)));
    return runExecutable({"/bin/sh", "-c", "exec timeout " + limit + " " + shell, CANAL_EXE}, input, cwd);
}

struct StandardStreamCase {
    const char* name;
    std::string shell;
    std::string answers;
    int status;
    std::string err;       // the whole of standard error
    std::string logEnds;   // DIALOG.DAT ends with this ("" when it is empty)
};

TEST(StandardStreams, ThatCannotServeEndTheRunWithAReport) {
    const std::string wholeLog = join(named(shortRun, "out.txt"));
    const std::vector<StandardStreamCase> cases = {
        // A directory cannot be read: asking again would fail for ever.
        {"input from a directory", "\"$0\" < .", "", 1, report("F6500", "READ(CON)", "console input cannot be read"), qB},
        // A closed standard input reads as an empty one.
        {"closed input", "\"$0\" <&-", "", 1, report("F6501", "READ(CON)", "end of file"), qB},
        // Input that never ends a line is given up at the bound of a line.
        {"endless line", "\"$0\" < /dev/zero", "", 1, report("F6407", "READ(CON)", "input line too long"), qB},
        // A closed standard output refuses the first record; the log never holds console text.
        {"closed output", "\"$0\" >&-", wholeLog, 1, report("F6421", "WRITE(CON)", "access refused for writing to the file"), ""},
        // A closed standard error loses the report, but not the status, and the log stays the log.
        {"closed error output", "\"$0\" 2>&-", join(shortRun), 1, "", " NOME DO ARQUIVO DE SAIDA ? = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto run = runRedirected(c.shell, c.answers, dir.path());
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_EQ(run.err, c.err);
        bool exists = false;
        std::string log = readFile(dir.file("DIALOG.DAT"), &exists);
        EXPECT_TRUE(exists);
        ASSERT_GE(log.size(), c.logEnds.size());
        EXPECT_EQ(log.substr(log.size() - c.logEnds.size()), c.logEnds);
        EXPECT_LT(log.size(), 4096u) << "the log holds one dialogue, nothing more";
        EXPECT_EQ(log.find("run-time error"), std::string::npos);
        EXPECT_EQ(log.find("PROGRAMA DE CALCULO", 0), log.rfind("PROGRAMA DE CALCULO")) << "one title";
    }
}

// A standard stream redirected to DIALOG.DAT is that file open on the
// console: the log is not opened on it again (which would cut the answers,
// or the console text, away), and the run ends with the report.
TEST(StandardStreams, TheDialogueLogIsNeverAFileTheConsoleHasOpen) {
    const std::string answers = join(named(shortRun, "out.txt"));
    const std::string refused = report("F6413", "OPEN(DIALOG.DAT)", "file already open on another channel");
    for (const char* shell : {"\"$0\" < DIALOG.DAT", "\"$0\" > DIALOG.DAT", "\"$0\" 2>> DIALOG.DAT"}) {
        SCOPED_TRACE(shell);
        TempDir dir;
        writeFile(dir.file("DIALOG.DAT"), answers);
        auto run = runRedirected(shell, answers, dir.path());
        EXPECT_EQ(run.exitStatus, 1);
        const std::string log = readFile(dir.file("DIALOG.DAT"));
        if (std::string(shell).find("2>>") != std::string::npos) {
            EXPECT_EQ(log, answers + refused);  // the report went where standard error goes
        } else if (std::string(shell).find('<') != std::string::npos) {
            EXPECT_EQ(run.err, refused);
            EXPECT_EQ(log, answers);  // the answers are kept
        } else {
            EXPECT_EQ(run.err, refused);
            EXPECT_EQ(log, "");  // the shell emptied it for the console, which wrote nothing
        }
        bool exists = true;
        readFile(dir.file("out.txt"), &exists);
        EXPECT_FALSE(exists);
    }
}

// Starts the program on `answers`, sends `signal` after `delay` and once its
// results file `results` holds `written` bytes (at once when the run has
// ended), and returns how it ended.
int runAndSignal(const std::string& answers, const std::string& cwd, int signal, std::chrono::microseconds delay,
                 const std::string& results, off_t written) {
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(answers.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(CANAL_EXE, CANAL_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(static_cast<useconds_t>(delay.count()));
    int status = 0;
    for (struct stat file {}; written > 0 && (stat(results.c_str(), &file) != 0 || file.st_size < written);) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(200);
    }
    kill(pid, signal);
    waitpid(pid, &status, 0);
    return status;
}

#if defined(CANAL_EMULATED) || defined(__SANITIZE_ADDRESS__)
constexpr int kSignalledRuns = 15;  // of each signal: a whole run takes up to a second there
#else
constexpr int kSignalledRuns = 50;
#endif

TEST(Interrupts, LeaveEveryResultsFileOnACompleteRecord) {
    TempDir dir;
    const std::string answers = dir.file("answers.txt");
    writeFile(answers, join(named(longRun, "r.txt")));
    const auto began = std::chrono::steady_clock::now();
    auto whole = runExecutable({CANAL_EXE}, readFile(answers), dir.path());
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    ASSERT_EQ(whole.exitStatus, 0);
    const std::string complete = readFile(dir.file("r.txt"));
    ASSERT_GT(complete.size(), 1000000u);

    // A quarter of the signals come at any time of the first quarter of a
    // run as long as the whole one (about 50 ms here, more under an emulator,
    // whose start takes longer too): in the start, the dialogue or the first
    // rows. The others come once the results file has grown to a size drawn
    // at random, the whole file's at most: at any point of the rows, however
    // slowly the program goes on a busy machine.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<long> delay(0, std::max<long>(took.count(), 50000) / 4);
    std::uniform_int_distribution<off_t> size(1, static_cast<off_t>(complete.size()));
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int interruptedInTheMarch = 0;
        for (int i = 0; i < kSignalledRuns; ++i) {
            TempDir run;
            const bool early = random() % 4 == 0;
            const auto wait = std::chrono::microseconds(early ? delay(random) : 0);
            const int status = runAndSignal(answers, run.path(), signal, wait, run.file("r.txt"), early ? 0 : size(random));
            bool exists = false;
            const std::string file = readFile(run.file("r.txt"), &exists);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                EXPECT_EQ(file, complete) << "a run the signal came too late for";
                continue;
            }
            ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal << ", status " << status;
            EXPECT_EQ(WTERMSIG(status), signal);
            if (file.size() > 3192) ++interruptedInTheMarch;
            // A prefix of the uninterrupted run's file, ending on a complete record.
            EXPECT_TRUE(complete.compare(0, file.size(), file) == 0) << "signal " << signal << " size " << file.size();
            if (!file.empty()) {
                EXPECT_TRUE(file.ends_with("\r\n")) << "signal " << signal << " size " << file.size();
            }
        }
        EXPECT_GT(interruptedInTheMarch, kSignalledRuns / 5) << "signal " << signal << ": most signals came during the rows";
    }
}

// The results on standard output (the device CON) into a pipe that nobody
// reads: the mend of the first interrupt waits to write them, and a second
// one ends the program at once, by that signal.
TEST(Interrupts, ASecondInterruptEndsAMendThatWaitsForAReader) {
    TempDir dir;
    writeFile(dir.file("answers.txt"), join(named(longRun, "CON")));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(dir.file("answers.txt").c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(pipeFds[1], 1);
        dup2(null, 2);
        close(pipeFds[0]);
        execl(CANAL_EXE, CANAL_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    // Once the pipe is full but for less than a page (what a record too long
    // for the rest of it leaves), canal waits to write.
    const int room = fcntl(pipeFds[0], F_GETPIPE_SZ) - 4096;
    int held = 0;
    const auto full = std::chrono::steady_clock::now() + std::chrono::duration<double>(canal::test::bound(30.0));
    while ((ioctl(pipeFds[0], FIONREAD, &held) != 0 || held <= room) && std::chrono::steady_clock::now() < full) {
        usleep(10000);
    }
    EXPECT_GT(held, room) << "canal did not fill the pipe";
    usleep(100000);
    kill(pid, SIGINT);
    usleep(200000);
    kill(pid, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(canal::test::bound(10.0));
    while (ended == 0 && std::chrono::steady_clock::now() < end) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "canal did not end after a second interrupt";
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT)) << status;
    }
    close(pipeFds[0]);
    // The log, a file, got its complete records before the wait.
    const std::string log = readFile(dir.file("DIALOG.DAT"));
    EXPECT_GT(log.size(), 1000u);
    EXPECT_TRUE(log.ends_with("\r\n")) << log;
}

TEST(Interrupts, AClosedPipeOnStandardOutputIsAWriteFailure) {
    TempDir dir;
    // The reader of standard output has gone before the first record: the
    // write fails, and no signal kills the process.
    auto run = canal::test::runInChild(
        [] {
            int pipeFds[2];
            if (pipe(pipeFds) != 0) _exit(126);
            close(pipeFds[0]);
            dup2(pipeFds[1], 1);
            execl(CANAL_EXE, CANAL_EXE, static_cast<char*>(nullptr));
            _exit(127);
        },
        join(named(shortRun, "out.txt")), dir.path());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, report("F6422", "WRITE(CON)", "file cannot be written"));
}

TEST(Interrupts, AFileSizeLimitIsADiskFullFailure) {
    TempDir dir;
    writeFile(dir.file("answers.txt"), join(named(longRun, "r.txt")));
    auto whole = runExecutable({CANAL_EXE}, readFile(dir.file("answers.txt")), dir.path());
    ASSERT_EQ(whole.exitStatus, 0);
    const std::string complete = readFile(dir.file("r.txt"));
    std::remove(dir.file("r.txt").c_str());

    // 40 blocks of 1024 bytes fit under the limit, the 41st is refused.
    auto run = runExecutable({"/bin/bash", "-c", "ulimit -f 40; exec \"$0\" < answers.txt", CANAL_EXE}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.err, report("F6420", "WRITE(r.txt)", "no space left on the disk"));
    const std::string file = readFile(dir.file("r.txt"));
    EXPECT_EQ(file.size(), 40u * 1024u);
    EXPECT_TRUE(complete.compare(0, file.size(), file) == 0);
}

TEST(EndOfRun, ALogThatCannotBeClosedDoesNotCostTheResults) {
    TempDir dir;
    // The log holds two whole blocks and part of a third; the file-size limit
    // lets the two through and refuses the third, written only at the end.
    // The results go to standard output ("CON"), which no file-size limit touches.
    writeFile(dir.file("answers.txt"), join(named(shortRun, "CON")));
    auto free = runExecutable({CANAL_EXE}, readFile(dir.file("answers.txt")), dir.path());
    ASSERT_EQ(free.exitStatus, 0);
    const std::size_t logSize = readFile(dir.file("DIALOG.DAT")).size();
    ASSERT_GT(logSize, 2048u);
    ASSERT_LT(logSize, 3072u);

    auto run = runExecutable({"/bin/bash", "-c", "ulimit -f 2; exec \"$0\" < answers.txt", CANAL_EXE}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 1) << "the run did not end well";
    EXPECT_EQ(run.err, report("F6420", "CLOSE(DIALOG.DAT)", "no space left on the disk"));
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")).size(), 2048u);
    // The results channel was still emptied after the failed one, then the stop's line ended.
    EXPECT_EQ(run.out, free.out);
    EXPECT_TRUE(run.out.ends_with(" FIM NORMAL DO PROGRAMA\r\n")) << run.out.substr(run.out.size() - 200);
}

// After the prompt for a missing file name the console line is as the end of
// the question's line left it: with piped answers the next record continues
// the question (its first character shown), at a terminal it starts the line
// the Enter key opened.
TEST(BlankResultsName, LeavesTheConsoleLineAsTheQuestionLeftIt) {
    const std::string tail =
        " NOME DO ARQUIVO DE SAIDA ? = \r\n"
        "File name missing or blank - please enter file name\r\n"
        "UNIT 5? ";
    {
        TempDir dir;
        auto run = runExecutable({CANAL_EXE}, join(named(shortRun, "")) + "nul\n", dir.path());
        EXPECT_EQ(run.exitStatus, 0);
        const std::string expected = tail.substr(1) + " \r\n\r\nFIM NORMAL DO PROGRAMA\r\nStop - Program terminated.\r\n";
        ASSERT_GE(run.out.size(), expected.size());
        EXPECT_EQ(run.out.substr(run.out.size() - expected.size()), expected);
    }
    {
        // At a terminal the answers wait in its line buffer until they are read.
        TempDir dir;
        PtyChild child(std::vector<std::string>{CANAL_EXE}, dir.path());
        child.type(join(named(shortRun, "")));
        std::string shown = child.readUntil("UNIT 5? ");
        // The Enter of the blank name ended the question's line (the terminal echoes it).
        EXPECT_TRUE(shown.ends_with("NOME DO ARQUIVO DE SAIDA ? = File name missing or blank - please enter file name\r\nUNIT 5? "))
            << shown.substr(shown.size() > 200 ? shown.size() - 200 : 0);
        child.type("nul\n");
        auto end = child.finish();
        EXPECT_EQ(end.exitStatus, 0);
        // The Enter of the name ended the line: the first empty record of the
        // normal end writes nothing, each later record begins with a line end.
        EXPECT_TRUE(end.out.ends_with("UNIT 5? \r\n\r\nFIM NORMAL DO PROGRAMA\r\nStop - Program terminated.\r\n"))
            << end.out.substr(end.out.size() - 120);
    }
}

}  // namespace
