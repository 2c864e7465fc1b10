/*
 * Checks opening, name rules and the end of a run from the outside, by what a child process
 * prints, how it exits and which files it leaves. The body of a test runs in the child, inside a
 * temporary directory, because failures and stopRun end the process and open channels would
 * otherwise reach the next case. The child reports through say, and the parent compares that text,
 * mixed with the console output in the order written, with the exact bytes expected.
 */
#include "textio/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/test_start.hpp"
#include "textio/records.hpp"
#include "textio/stop.hpp"

namespace canal {
namespace {

using test::readFile;
using test::runInChild;
using test::TempDir;
using test::writeFile;

// Writes straight to the descriptor, past the console channel, so the text leaves the console line
// state alone and appears at once. A short write exits with 98, which no test expects.
void say(const std::string& text) {
    if (write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(98);
}

struct CreateCase {
    std::string name;
    std::int32_t code;
};

// The lowest free descriptor: the same before and after a call that leaves nothing open.
int lowestFreeDescriptor() {
    int fd = dup(STDIN_FILENO);
    close(fd);
    return fd;
}

TEST(CreateNew, ReturnsTheCodeOfEachRefusal) {
    TempDir dir;
    writeFile(dir.file("OLD.TXT"), "keep me\r\n");
    mkdir(dir.file("FOLDER").c_str(), 0755);
    // The refusals cover a name too long (6412), a file already open (6413), a directory (6414),
    // an existing file (6415) and a path that leads nowhere (6416). The open log is tried by its
    // plain name, by a "./" path and by a hard link, since identity and not spelling must decide.
    const std::vector<CreateCase> cases = {
        {"NEW.TXT", 0},
        {"  SPACED.TXT   ", 0},
        {"OLD.TXT", 6415},
        {"FOLDER", 6414},
        {"FOLDER/", 6414},
        {"NOWHERE/NEW.TXT", 6416},
        {"OLD.TXT/NEW.TXT", 6416},
        {"DIALOG.DAT", 6413},
        {"./DIALOG.DAT", 6413},
        {"..", 6414},
        {"LOGLINK", 6413},
        {std::string(300, 'x'), 6412},
    };
    for (const CreateCase& c : cases) {
        const std::string& name = c.name;
        auto result = runInChild(
            [&] {
                test::startAsTheProgram();
                OutputChannel log, results;
                openOrCreate(log, "DIALOG.DAT");
                // The link needs the log to exist, so it is made after the open. The parent
                // removes it after each case, or the next link call would fail and add "no link "
                // to the output.
                if (link("DIALOG.DAT", "LOGLINK") != 0) say("no link ");
                // Taken with the log already open, so a difference afterwards can come from
                // createNew alone.
                int before = lowestFreeDescriptor();
                std::int32_t code = createNew(results, name);
                if (code != 0 && (lowestFreeDescriptor() != before || results.isOpen)) say("left open ");
                say(std::to_string(code));
            },
            {}, dir.path());
        // Equality also catches the "no link " and "left open " remarks, which would stand before
        // the code.
        EXPECT_EQ(result.out, std::to_string(c.code)) << name;
        EXPECT_EQ(result.exitStatus, 0) << name << result.err;
        unlink(dir.file("LOGLINK").c_str());
    }
    // The refusal with 6415 must not have touched the content.
    EXPECT_EQ(readFile(dir.file("OLD.TXT")), "keep me\r\n");
    bool exists = false;
    EXPECT_EQ(readFile(dir.file("NEW.TXT"), &exists), "");
    EXPECT_TRUE(exists);
    readFile(dir.file("SPACED.TXT"), &exists);
    EXPECT_TRUE(exists) << "blanks around a name are not part of it";
}

TEST(CreateNew, ReportsTooManyFilesWhenNoDescriptorIsLeft) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            int fd = lowestFreeDescriptor();
            // The limit is one above the highest number allowed: with 0 to 2 in use, fd is 3 and a
            // limit of 3 leaves no number for the new file.
            rlimit limit{static_cast<rlim_t>(fd), static_cast<rlim_t>(fd)};
            setrlimit(RLIMIT_NOFILE, &limit);
            OutputChannel results;
            say(std::to_string(createNew(results, "NEW.TXT")));
        },
        {}, dir.path());
    EXPECT_EQ(result.out, "6417");
}

// Spelled out again because the constant in file_names.cpp has internal linkage.
constexpr char blankNamePrompt[] = "File name missing or blank - please enter file name\r\nUNIT 5? ";

TEST(CreateNew, BlankNameTakesTheArgumentOnceThenAsks) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram({"  FROMARG.TXT ", "SECOND.TXT"});
            OutputChannel first, second, third;
            // Three forms of blank: fifty blanks, an empty name and five blanks. The first two use
            // up the arguments, so the third has to ask.
            say(std::to_string(createNew(first, std::string(50, ' '))) + ";");
            say(std::to_string(createNew(second, "")) + ";");
            say(std::to_string(createNew(third, "     ")) + ";");
        },
        "\n   \n  TYPED.TXT  \n", dir.path());
    // Each argument stands in for one blank name; then the name is asked for
    // until one that is not blank is typed.
    EXPECT_EQ(result.out, std::string("0;0;") + blankNamePrompt + blankNamePrompt + blankNamePrompt + "0;");
    for (const char* name : {"FROMARG.TXT", "SECOND.TXT", "TYPED.TXT"}) {
        bool exists = false;
        readFile(dir.file(name), &exists);
        EXPECT_TRUE(exists) << name;
    }
}

TEST(CreateNew, AtATerminalTheTypedNameEndsThePromptLine) {
    TempDir dir;
    test::PtyChild child(
        [] {
            test::startAsTheProgram();
            say(isInteractive() ? "interactive;" : "not interactive;");
            OutputChannel results;
            createNew(results, " ");
            emitRecord(consoleChannel(), " NEXT", false);
            stopRun();
        },
        dir.path());
    // Waiting for the prompt ensures that the name is typed as an answer to it.
    child.readUntil("UNIT 5? ");
    child.type("NAME.TXT\n");
    auto result = child.finish();
    EXPECT_EQ(result.exitStatus, 0);
    // NEXT follows the prompt with no line end from the program, since the user's Enter has
    // already ended that line. The console also drops the first character of a record, so " NEXT"
    // shows as "NEXT".
    EXPECT_EQ(result.out, std::string("interactive;") + blankNamePrompt + "NEXT\r\nStop - Program terminated.\r\n");
    bool exists = false;
    readFile(dir.file("NAME.TXT"), &exists);
    EXPECT_TRUE(exists);
}

TEST(CreateNew, BlankNameAtTheEndOfInputReturnsMinusOne) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            // No arguments are given and standard input is empty, so the blank name leads to one
            // prompt and then to the end of input.
            test::startAsTheProgram();
            OutputChannel log, results;
            openOrCreate(log, "DIALOG.DAT");
            // A question left open on the console is ended before the prompt.
            emitRecord(consoleChannel(), " NOME?", true);
            emitRecord(log, " NOME?", true);
            const std::int32_t code = createNew(results, " ");
            // Marks the point where createNew has returned: the prompt must stand before the
            // semicolon and the code after it.
            say(";");
            say(std::to_string(code));
            stopRun();
        },
        {}, dir.path());
    // The exchange leaves the line state as the end of the question's line
    // left it: closed, so the stop adds no line end.
    EXPECT_EQ(result.out, std::string("NOME?\r\n") + blankNamePrompt + ";-1Stop - Program terminated.\r\n");
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " NOME?") << "the exchange is not copied to the log";
}

TEST(CreateNew, DeviceNamesConnectDevicesAndExtensionsMakeSomeOrdinary) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel channel[6];
            // The first two are the null device, with or without an extension; user.txt and
            // lpt1.txt are ordinary files; CON and err are standard output and standard error.
            const char* names[] = {"nul", "NUL.TXT", "user.txt", "lpt1.txt", "CON", "err"};
            for (int i = 0; i < 6; ++i) {
                if (createNew(channel[i], names[i]) != 0) say("refused ");
                emitRecord(channel[i], std::string(" to ") + names[i], false);
            }
            stopRun();
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    // The file channel on standard output keeps every character and ends records
    // with CR LF; its block is written as the run ends, after the stop message.
    EXPECT_EQ(result.out, "Stop - Program terminated.\r\n to CON\r\n");
    EXPECT_EQ(result.err, " to err\r\n");
    EXPECT_EQ(readFile(dir.file("user.txt")), " to user.txt\r\n");
    EXPECT_EQ(readFile(dir.file("lpt1.txt")), " to lpt1.txt\r\n");
    // Starts as true, so the check passes only if readFile reports the file missing.
    bool exists = true;
    readFile(dir.file("nul"), &exists);
    EXPECT_FALSE(exists);
    readFile(dir.file("NUL.TXT"), &exists);
    EXPECT_FALSE(exists);
}

TEST(CreateNew, AMissingDeviceIsAnOrdinaryFailure) {
    // With a printer port present the open could succeed, and the expected refusal would not
    // occur.
    if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this machine has a printer port";
    TempDir dir;
    auto result = runInChild(
        [&] {
            OutputChannel printer;
            say(std::to_string(createNew(printer, "PRN")));
        },
        {}, dir.path());
    // The same number as for a path that leads nowhere.
    EXPECT_EQ(result.out, "6416");
}

TEST(OpenOrCreate, ReplacesAnExistingLongerLogAtItsFirstRecord) {
    TempDir dir;
    // Far longer than the 21 bytes written later, so a log that was overwritten but not cut would
    // still end in # characters.
    writeFile(dir.file("DIALOG.DAT"), std::string(5000, '#'));
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel log;
            openOrCreate(log, "DIALOG.DAT");
            // Read between the open and the first record: the old 5000 bytes must still be there.
            say(std::to_string(readFile("DIALOG.DAT").size()) + ";");
            emitRecord(log, " PRIMEIRA", false);
            // The true flag leaves the line open, so the file ends at the question mark without CR
            // LF.
            emitRecord(log, " PERGUNTA?", true);
            stopRun();
        },
        {}, dir.path());
    EXPECT_EQ(result.out, "5000;Stop - Program terminated.\r\n") << "cut only when the first record is written";
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " PRIMEIRA\r\n PERGUNTA?");
}

TEST(OpenOrCreate, CreatesAMissingLog) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel log;
            openOrCreate(log, "DIALOG.DAT");
            emitRecord(log, " A", false);
            stopRun();
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " A\r\n");
}

TEST(OpenOrCreate, AFailureEndsTheRunWithTheOpenReport) {
    TempDir dir;
    // A directory under the log's name makes the exclusive creation fail, and the directory test
    // turns that into 6414.
    mkdir(dir.file("DIALOG.DAT").c_str(), 0755);
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel log;
            openOrCreate(log, "DIALOG.DAT");
            // Reached only if openOrCreate returned; the empty standard output expected below
            // shows that it did not.
            say("returned");
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "\r\nrun-time error F6414: OPEN(DIALOG.DAT)\r\n- access to the file refused\r\n");
}

TEST(OpenOrCreate, AReadOnlyLogFailsWhenItIsCut) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
    TempDir dir;
    writeFile(dir.file("DIALOG.DAT"), "old");
    chmod(dir.file("DIALOG.DAT").c_str(), 0444);
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel log;
            openOrCreate(log, "DIALOG.DAT");
            // The open itself passes; the refusal comes with the cut, so the report names WRITE
            // and 6421 and not OPEN.
            emitRecord(log, " A", false);
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "\r\nrun-time error F6421: WRITE(DIALOG.DAT)\r\n- access refused for writing to the file\r\n");
    // The failed cut must leave the old content whole.
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), "old");
}

TEST(StopRun, EndsTheConsoleLineWritesTheStopAndExitsZero) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel results;
            createNew(results, "OUT.TXT");
            // An empty record prints a bare line end, the CR LF that begins the expected output.
            emitRecord(consoleChannel(), "", false);
            emitRecord(consoleChannel(), " FIM NORMAL DO PROGRAMA", false);
            emitRecord(results, " FIM NORMAL DO PROGRAMA", false);
            stopRun();
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "\r\nFIM NORMAL DO PROGRAMA\r\nStop - Program terminated.\r\n");
    EXPECT_EQ(result.err, "");
    // A file keeps the leading blank that the console drops, and the stop message does not go to
    // it.
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " FIM NORMAL DO PROGRAMA\r\n");
}

}  // namespace
}  // namespace canal
