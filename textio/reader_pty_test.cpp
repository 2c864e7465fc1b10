// The console line state of interactive reads, on a real pseudo-terminal.
// The terminal does not echo, so what is read back is exactly what the
// program wrote; each child reports its statuses and values on a pipe.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/channel.hpp"
#include "textio/console_input.hpp"
#include "textio/reader.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

constexpr const char* question = " QUESTION ? = ";

// A child on a terminal in interactive mode. Its reads must leave none of the
// floating-point failure flags raised (the dialogue's arithmetic is checked
// by them): one that does ends the child with status 97.
class Session {
public:
    explicit Session(const std::function<void(int report)>& body) {
        if (pipe(report_) != 0) throw std::runtime_error("pipe");
        child_ = std::make_unique<test::PtyChild>([this, body] {
            close(report_[0]);
            std::feclearexcept(FE_ALL_EXCEPT);
            consoleChannel().interactive = true;
            attachConsoleInput(STDIN_FILENO);
            body(report_[1]);
            if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) _exit(97);
        });
        close(report_[1]);
    }
    ~Session() { close(report_[0]); }

    test::PtyChild& terminal() { return *child_; }

    // Everything the child wrote on the terminal, and its reports.
    std::string finish(std::string& reports) {
        test::ChildResult r = child_->finish(10.0);
        EXPECT_EQ(r.exitStatus, 0);
        char buffer[4096];
        ssize_t n;
        while ((n = read(report_[0], buffer, sizeof buffer)) > 0) {
            reports.append(buffer, static_cast<std::size_t>(n));
        }
        return r.out;
    }

private:
    int report_[2] = {-1, -1};
    std::unique_ptr<test::PtyChild> child_;
};

void report(int fd, const std::string& text) { (void)!write(fd, text.data(), text.size()); }

// The dialogue's way: ask, read, ask again while the status is not zero; each
// status and the final value are reported.
void askUntilRead(int fd) {
    float x = -1.0f;
    ReadStatus status;
    do {
        emitRecord(consoleChannel(), question, true);
        status = readReal(x);
        report(fd, std::to_string(status) + " ");
    } while (status != 0);
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(x));
    report(fd, value);
}

struct Dialogue {
    const char* name;
    std::vector<std::string> typed;  // one entry per question shown
    std::string screen;              // the bytes the program writes
    std::string reports;
};

// Input of one line at a time, each typed after the question it answers.
void run(const Dialogue& d) {
    SCOPED_TRACE(d.name);
    Session session(askUntilRead);
    for (const std::string& line : d.typed) {
        session.terminal().readUntil("QUESTION ? = ");
        session.terminal().type(line);
    }
    std::string reports;
    EXPECT_EQ(session.finish(reports), d.screen);
    EXPECT_EQ(reports, d.reports);
}

TEST(ReaderOnTerminal, RepeatedQuestionsFollowTheLineState) {
    const Dialogue dialogues[] = {
        // More text after the bad value: its line end was not consumed, so the
        // question asked again begins with a line end (an empty line on the screen).
        {"abc def", {"abc def\n", "5\n"}, "QUESTION ? = \r\nQUESTION ? = ", "6103 0 5"},
        // The bad value alone on its line: the question follows on the next line.
        {"abc", {"abc\n", "5\n"}, "QUESTION ? = QUESTION ? = ", "6103 0 5"},
        {"abc and blank", {"abc \n", "5\n"}, "QUESTION ? = \r\nQUESTION ? = ", "6103 0 5"},
        // Ctrl+D on an empty line is the end of input; the next read waits again.
        {"Ctrl+D", {"\x04", "7\n"}, "QUESTION ? = \r\nQUESTION ? = ", "-1 0 7"},
        {"Ctrl+Z", {"\x1a\n", "7\n"}, "QUESTION ? = \r\nQUESTION ? = ", "-1 0 7"},
        {"text before Ctrl+Z", {"12\x1a\n", "7\n"}, "QUESTION ? = \r\nQUESTION ? = ", "-1 0 7"},
        // Ctrl+D after some characters ends the line without its line feed.
        {"Ctrl+D after a value", {"42\x04"}, "QUESTION ? = ", "0 42"},
        {"quoted", {"'1' 2\n", "3\n"}, "QUESTION ? = \r\nQUESTION ? = ", "6504 0 3"},
        {"repeat of zero", {"0*1\n", "3\n"}, "QUESTION ? = QUESTION ? = ", "6502 0 3"},
        // In interactive mode the rest of a line is gone after a failure.
        {"value after the bad one", {"x 8\n", "9\n"}, "QUESTION ? = \r\nQUESTION ? = ", "6103 0 9"},
    };
    for (const Dialogue& d : dialogues) run(d);
}

TEST(ReaderOnTerminal, AnEmptyLineAnswersNothingAndTheQuestionIsNotRepeated) {
    Session session([](int fd) {
        emitRecord(consoleChannel(), question, true);
        float x = 0;
        const ReadStatus status = readReal(x);
        report(fd, std::to_string(status) + " " + std::to_string(static_cast<int>(x)));
        // Both typed lines have been ended by Enter: nothing goes before the next record.
        emitRecord(consoleChannel(), " DONE", false);
    });
    session.terminal().readUntil("QUESTION ? = ");
    session.terminal().type("\n");
    session.terminal().type("   \n");
    session.terminal().type("3\n");
    std::string reports;
    EXPECT_EQ(session.finish(reports), "QUESTION ? = DONE");
    EXPECT_EQ(reports, "0 3");
}

TEST(ReaderOnTerminal, ALineLongerThanARequestIsRejectedAndItsRestReadNext) {
    Session session([](int fd) {
        float x = 0;
        for (int k = 0; k < 2; ++k) {
            emitRecord(consoleChannel(), question, true);
            report(fd, std::to_string(readReal(x)) + " ");
        }
        report(fd, std::to_string(static_cast<int>(x)));
    });
    session.terminal().readUntil("QUESTION ? = ");
    // 200 characters: the first 132 bytes hold no line feed; the other 68 stay in the terminal.
    session.terminal().type("12345" + std::string(194, ' ') + "9\n");
    std::string reports;
    EXPECT_EQ(session.finish(reports), "QUESTION ? = \r\nQUESTION ? = ");
    EXPECT_EQ(reports, "6407 0 9");
}

TEST(ReaderOnTerminal, ALineOf131CharactersFitsOneRequest) {
    Session session([](int fd) {
        emitRecord(consoleChannel(), question, true);
        float x = 0;
        const ReadStatus status = readReal(x);
        report(fd, std::to_string(status) + " " + std::to_string(static_cast<int>(x)));
    });
    session.terminal().readUntil("QUESTION ? = ");
    session.terminal().type(std::string(130, ' ') + "8\n");
    std::string reports;
    EXPECT_EQ(session.finish(reports), "QUESTION ? = ");
    EXPECT_EQ(reports, "0 8");
}

TEST(ReaderOnTerminal, AReadAfterACompleteRecordStartsANewLine) {
    Session session([](int fd) {
        emitRecord(consoleChannel(), " TAPER RETURN POUR TERMINER LE PROGRAMME.", false);
        waitForEnter();
        emitRecord(consoleChannel(), " AFTER", false);
        report(fd, "done");
    });
    session.terminal().readUntil("PROGRAMME.");
    session.terminal().type("\n");
    std::string reports;
    EXPECT_EQ(session.finish(reports), "TAPER RETURN POUR TERMINER LE PROGRAMME.\r\nAFTER");
    EXPECT_EQ(reports, "done");
}

TEST(ReaderOnTerminal, SeveralValuesOverSeveralLines) {
    Session session([](int fd) {
        emitRecord(consoleChannel(), question, true);
        std::int32_t values[3] = {0, 0, 0};
        ReadStatus status = readIntegers(values);
        emitRecord(consoleChannel(), " NEXT", false);
        report(fd, std::to_string(status) + " " + std::to_string(values[0]) + " " +
                       std::to_string(values[1]) + " " + std::to_string(values[2]));
    });
    session.terminal().readUntil("QUESTION ? = ");
    session.terminal().type("1\n");
    session.terminal().type("2 3 4\n");
    std::string reports;
    EXPECT_EQ(session.finish(reports), "QUESTION ? = NEXT");
    EXPECT_EQ(reports, "0 1 2 3");
}

TEST(ReaderOnTerminal, TextAndNameLines) {
    Session session([](int fd) {
        emitRecord(consoleChannel(), question, true);
        char answer[1];
        readText(answer);
        char name[259];
        int length = readNameLine(name);
        report(fd, std::string("[") + answer[0] + "] " + std::to_string(length));
    });
    session.terminal().readUntil("QUESTION ? = ");
    session.terminal().type("  N\n");
    // A name line is not held to one request.
    session.terminal().type(std::string(200, 'f') + "\n");
    std::string reports;
    EXPECT_EQ(session.finish(reports), "QUESTION ? = ");
    EXPECT_EQ(reports, "[ ] 200");
}

TEST(ReaderOnTerminal, ALineTooLongForReadTextEndsTheRun) {
    Session session([](int) {
        char text[50];
        readText(text);
    });
    session.terminal().type(std::string(140, 't') + "\n");
    test::ChildResult r = session.terminal().finish(10.0);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.out.find("run-time error F6407: READ(CON)"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace canal
