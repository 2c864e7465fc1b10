// A sweep interrupted: every ending signal is an interruption, a run that
// ignores SIGTERM is killed once a second interruption or the grace period
// comes, a standard error nobody reads stops neither the sweep nor its
// interruption, and a second canal-sweep on the same folder is refused
// while the first works in it. Each waits on events, with generous bounds.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/ending_signals.hpp"
#include "common/file_descriptor.hpp"
#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

namespace fs = std::filesystem;
using namespace test;
using Clock = std::chrono::steady_clock;

constexpr auto bound = std::chrono::seconds(60);  // for what takes well under a second on a quiet machine

int millisecondsLeft(Clock::time_point deadline) {
    return static_cast<int>(
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

// canal-sweep in the background, its standard error on a pipe of
// `pipeSize` bytes (0: the system's), its output on /dev/null.
class Background {
public:
    explicit Background(const std::vector<std::string>& args, int pipeSize = 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        if (pipeSize > 0) ::fcntl(fds[0], F_SETPIPE_SZ, pipeSize);
        err_.reset(fds[0]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDERR_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(CANAL_SWEEP_EXE));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(CANAL_SWEEP_EXE, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
    }
    ~Background() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    int errors() const { return err_.get(); }
    const std::string& err() const { return text_; }

    // Reads standard error until it holds `text` (or, for "", to its end);
    // false at the bound.
    bool readUntil(const std::string& text) {
        const auto deadline = Clock::now() + bound;
        char block[4096];
        while (text.empty() || text_.find(text) == std::string::npos) {
            pollfd ready{err_.get(), POLLIN, 0};
            if (::poll(&ready, 1, millisecondsLeft(deadline)) <= 0) return false;
            const ssize_t got = ::read(err_.get(), block, sizeof block);
            if (got <= 0) return text.empty();
            text_.append(block, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Waits for the end: the exit status, or -1 (killed at the bound, or
    // ended by a signal).
    int wait() {
        const auto deadline = Clock::now() + bound;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) return -1;
            ::poll(nullptr, 0, 10);
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    common::FileDescriptor err_;
    int status_ = -1;
    std::string text_;
};

// The variants of DIR that finished; each has its whole report.
std::size_t finishedVariants(const std::string& dir) {
    std::size_t finished = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!fs::exists(entry.path() / "status.txt")) continue;
        ++finished;
        const std::string report = readFile(entry.path() / "r.txt");
        EXPECT_TRUE(report.find("FIM NORMAL DO PROGRAMA") != std::string::npos ||
                    report.find("FIN ANORMALE DU PROGRAMME") != std::string::npos)
            << entry.path();
    }
    return finished;
}

// Plants DIR/case.toml (one variant) and a --canal DIR/canal, the shell
// script `script`, in which STARTED names a FIFO it writes to once it runs;
// returns the FIFO's reading end (none on a failure).
common::FileDescriptor plantCanal(const TempDir& dir, std::string script) {
    writeFile(dir.file("case.toml"), smallCase(""));
    const std::string started = dir.file("started");
    if (::mkfifo(started.c_str(), 0600) != 0) return common::FileDescriptor();
    for (std::size_t at; (at = script.find("STARTED")) != std::string::npos;) script.replace(at, 7, "'" + started + "'");
    writeFile(dir.file("canal"), "#!/bin/sh\n" + script);
    fs::permissions(dir.file("canal"), fs::perms::owner_all);
    return common::FileDescriptor(::open(started.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// Whether the planted canal said it runs, within the bound.
bool runStarted(common::FileDescriptor& events) {
    pollfd ready{events.get(), POLLIN, 0};
    const bool started = ::poll(&ready, 1, millisecondsLeft(Clock::now() + bound)) == 1;
    events.reset();
    return started;
}

// Each signal that would end the sweep is an interruption: the runs stop,
// the finished variants stay, no table is written, and the exit status is 1,
// even where variants that did not end normally (3) finished before it.
TEST(SweepInterrupt, EveryEndingSignalIsAnInterruption) {
    for (int signal : common::endingSignals) {
        TempDir dir;
        writeFile(dir.file("case.toml"), smallCase(peakList(200) + "step = [1, 5]\n"));
        Background sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "-j", "2", "--canal", CANAL_EXE});
        const bool started = sweep.readUntil("6/400 ");
        if (started) ::kill(sweep.pid(), signal);
        const bool ended = started && sweep.readUntil("");
        const int status = sweep.wait();
        ASSERT_TRUE(started) << signal << ": no 6th variant within the bound: " << sweep.err();
        ASSERT_TRUE(ended) << signal << ": the sweep did not end: " << sweep.err();
        EXPECT_EQ(status, 1) << signal << " " << sweep.err();
        EXPECT_NE(sweep.err().find("canal-sweep: interrupted: "), std::string::npos) << signal << sweep.err();
        EXPECT_NE(sweep.err().find("Courant stop"), std::string::npos) << signal << sweep.err();
        EXPECT_FALSE(fs::exists(dir.file("out/summary.csv"))) << signal;
        const std::size_t finished = finishedVariants(dir.file("out"));
        EXPECT_GE(finished, 6u) << signal;
        EXPECT_LT(finished, 400u) << signal;
    }
}

// A --canal that ignores SIGTERM, SIGINT, SIGHUP and SIGQUIT, and has a
// child of its own: while it runs, a second canal-sweep on the folder is
// refused (collect as --resume); the interruptions end it with all it
// started, at the second one or at the end of the grace period, and a third
// changes nothing: exit 1.
TEST(SweepInterrupt, ARunThatIgnoresTheInterruptionIsKilled) {
    const std::vector<std::vector<int>> sequences = {{SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGQUIT, SIGUSR1}};
    for (const auto& signals : sequences) {
        TempDir dir;
        common::FileDescriptor events =
            plantCanal(dir, "trap '' TERM INT HUP QUIT\nsleep 1000 &\necho $! > child.pid\necho started > STARTED\n"
                            "wait\nwait\n");
        ASSERT_TRUE(events);
        Background sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "--canal", dir.file("canal")});
        ASSERT_TRUE(runStarted(events)) << "the run did not start";

        // Two real processes: the second is refused, whichever command.
        for (const std::vector<std::string>& second :
             {std::vector<std::string>{"collect", dir.file("out")},
              std::vector<std::string>{"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"}}) {
            auto refused = test::sweep(second);
            EXPECT_EQ(refused.exitStatus, 2) << second[0] << refused.err;
            EXPECT_EQ(refused.err, "canal-sweep: " + dir.file("out") + ": another canal-sweep is working in this folder\n");
        }
        const std::string childPid = readFile(dir.file("out/case/child.pid"));
        for (int signal : signals) ::kill(sweep.pid(), signal);
        EXPECT_TRUE(sweep.readUntil("")) << sweep.err();
        EXPECT_EQ(sweep.wait(), 1) << sweep.err();
        EXPECT_EQ(sweep.err(), "canal-sweep: interrupted: 0 of 1 variants finished and kept in " + dir.file("out") +
                                   "; run again with --resume to finish the rest\n");
        EXPECT_FALSE(fs::exists(dir.file("out/case/status.txt")));
        EXPECT_FALSE(fs::exists(dir.file("out/summary.csv")));
        // The run's own child goes with it (SIGKILL reaches it a moment
        // later): gone, or a zombie nobody reaped yet.
        ASSERT_FALSE(childPid.empty());
        const std::string statPath = "/proc/" + childPid.substr(0, childPid.find('\n')) + "/stat";
        auto ended = [&] {
            const std::string stat = readFile(statPath);
            return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
        };
        const auto deadline = Clock::now() + bound;
        while (!ended() && Clock::now() < deadline) ::poll(nullptr, 0, 10);
        EXPECT_TRUE(ended()) << signals.size() << " " << readFile(statPath);
    }
}

// The first interruption gives the runs SIGTERM, a signal they can take:
// a run that ends on it, even with a status of its own (1 or 2, as a failed
// or stopped run would), was stopped by the sweep, not finished, so --resume runs it.
TEST(SweepInterrupt, TheFirstInterruptionIsATerminationTheRunCanTake) {
    for (const char* status : {"1", "2"}) {
        TempDir dir;
        common::FileDescriptor events = plantCanal(dir, "trap 'echo TERM > \"" + dir.file("taken") + "\"; exit " +
                                                            status + "' TERM\necho started > STARTED\n"
                                                            "while :; do sleep 0.01; done\n");
        ASSERT_TRUE(events);
        Background sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "--canal", dir.file("canal")});
        ASSERT_TRUE(runStarted(events)) << "the run did not start";
        ::kill(sweep.pid(), SIGINT);
        EXPECT_TRUE(sweep.readUntil("")) << sweep.err();
        EXPECT_EQ(sweep.wait(), 1) << sweep.err();
        EXPECT_EQ(readFile(dir.file("taken")), "TERM\n") << status;
        EXPECT_FALSE(fs::exists(dir.file("out/case/status.txt"))) << status;
        EXPECT_FALSE(fs::exists(dir.file("out/summary.csv"))) << status;
    }
}

// A standard error nobody reads fills and blocks the progress lines; the
// sweep still takes its interruption, stops its runs and ends, exit 1, with
// the finished variants whole.
TEST(SweepInterrupt, AFullStandardErrorStopsNoInterruption) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase(peakList(3000)));
    Background sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "-j", "4", "--canal", CANAL_EXE}, 8192);
    const int size = ::fcntl(sweep.errors(), F_GETPIPE_SZ);
    ASSERT_GT(size, 0);
    // Full: a pipe of two pages takes more once its first page is full only
    // when the line fits in what the second has left.
    const auto deadline = Clock::now() + bound;
    int held = 0;
    while ((::ioctl(sweep.errors(), FIONREAD, &held) != 0 || held <= size / 2) && Clock::now() < deadline)
        ::poll(nullptr, 0, 10);
    ASSERT_GT(held, size / 2) << "standard error did not fill";
    ::kill(sweep.pid(), SIGINT);
    EXPECT_EQ(sweep.wait(), 1) << "the sweep did not end on its interruption";
    EXPECT_TRUE(sweep.readUntil(""));
    // The warnings before the runs (the largest peaks are above the Courant
    // limit of this step), then the progress.
    std::string err = sweep.err();
    while (err.rfind("canal-sweep: warning: ", 0) == 0 && err.find('\n') != std::string::npos)
        err.erase(0, err.find('\n') + 1);
    EXPECT_EQ(err.rfind("1/3000 peak-", 0), 0u) << err.substr(0, 100);
    EXPECT_FALSE(fs::exists(dir.file("out/summary.csv")));
    EXPECT_LT(finishedVariants(dir.file("out")), 3000u);
}

}  // namespace
}  // namespace canal::sweep
