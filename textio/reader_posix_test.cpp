// Reads that fail or are interrupted on POSIX: a pipe's write end, a device
// of zeros, a signal during a request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/console_input.hpp"
#include "textio/test_reader.hpp"

namespace canal {
namespace {

constexpr float keptReal = -7.25f;

// Input that cannot be read would fail the same way at every question: each
// kind of read ends the run with the failure report instead.
TEST_F(ReaderTest, UnreadableInputEndsTheRun) {
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"readReal", [] { float x; readReal(x); }},
        {"readInteger", [] { std::int32_t i; readInteger(i); }},
        {"readIntegers", [] { std::int32_t v[3]; readIntegers(v); }},
        {"readText", [] { char t[1]; readText(t); }},
        {"waitForEnter", [] { waitForEnter(); }},
    };
    for (const auto& [name, readOnce] : reads) {
        const std::function<void()>& read = readOnce;  // a lambda cannot capture a structured binding
        auto result = test::runInChild([&] {
            int fds[2];
            if (pipe(fds) != 0) _exit(99);
            attachConsoleInput(fds[1]);  // the write end cannot be read
            read();
            _exit(0);
        });
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_EQ(result.err, "\r\nrun-time error F6500: READ(CON)\r\n- console input cannot be read\r\n") << name;
    }
}

// A file or a pipe that never ends a line is read by requests up to a bound,
// then the run ends; a line just within the bound is an answer like any other.
TEST_F(ReaderTest, AnEndlessLineEndsTheRun) {
    auto endless = test::runInChild([] {
        int zero = open("/dev/zero", O_RDONLY);
        attachConsoleInput(zero);
        float x;
        readReal(x);
        _exit(0);
    });
    EXPECT_EQ(endless.exitStatus, 1);
    EXPECT_EQ(endless.err, "\r\nrun-time error F6407: READ(CON)\r\n- input line too long\r\n");

    auto longest = test::runInChild(
        [] {
            attachConsoleInput(STDIN_FILENO);
            char line[1];
            readText(line);
            std::int32_t i = 0;
            if (readInteger(i) != 0 || i != 7) _exit(98);
            _exit(line[0] == 'x' ? 0 : 97);
        },
        std::string(longestAnswerLine, 'x') + "\n7\n");
    EXPECT_EQ(longest.exitStatus, 0) << longest.err;
}

void onAlarm(int) {}

TEST_F(ReaderTest, AnInterruptedRequestIsRepeated) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        usleep(300000);
        (void)!::write(fds[1], "5\n", 2);
        _exit(0);
    }
    close(fds[1]);
    struct sigaction action {};
    action.sa_handler = onAlarm;  // no SA_RESTART: the request returns EINTR
    sigaction(SIGALRM, &action, nullptr);
    itimerval timer{};
    timer.it_value.tv_usec = 50000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    attachConsoleInput(fds[0]);
    float x = keptReal;
    EXPECT_EQ(readReal(x), 0);
    EXPECT_EQ(x, 5.0f);
    signal(SIGALRM, SIG_DFL);
    waitpid(writer, nullptr, 0);
    close(fds[0]);
}

TEST(ReaderFailure, LineReadsEndTheRunWhenInputCannotBeRead) {
    test::ChildResult r = test::runInChild([] {
        attachConsoleInput(STDOUT_FILENO);  // a pipe's write end
        waitForEnter();
    });
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("run-time error F6500: READ(CON)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace canal
