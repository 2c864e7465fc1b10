// The failure paths of the text I/O layer on the platform of tests: the call
// a test chooses is refused with a refusal of POSIX or of Windows, and the
// layer reports it under that system's failure number.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/console.hpp"
#include "textio/files.hpp"
#include "textio/reader.hpp"
#include "textio/records.hpp"
#include "textio/refusals.hpp"
#include "textio/stop.hpp"
#include "textio/test_platform.hpp"
#include "textio/test_start.hpp"

namespace canal {
namespace {

using test::fake::Call;
using test::fake::System;
namespace fake = test::fake;
namespace windows = platform::windows;

constexpr int windowsGenFailure = 31;  // ERROR_GEN_FAILURE, which neither table names

struct RefusalCase {
    System system;
    platform::Error refusal;
    std::string report;
};

std::string systemName(System system) { return system == System::posix ? "POSIX" : "Windows"; }

// Prints what the named files hold when the process ends, on standard output.
void printDialogueLog(int) {
    std::printf("kept %zu", fake::contents("DIALOG.DAT").size());
}

TEST(RefusedCalls, ABlockWriteRefusedMidRunEndsTheRunUnderTheSystemsNumber) {
    const std::vector<RefusalCase> cases = {
        {System::posix, ENOSPC, "\r\nrun-time error F6420: WRITE(DIALOG.DAT)\r\n- no space left on the disk\r\n"},
        {System::posix, EBADF, "\r\nrun-time error F6421: WRITE(DIALOG.DAT)\r\n- access refused for writing to the file\r\n"},
        {System::posix, EIO, "\r\nrun-time error F6422: WRITE(DIALOG.DAT)\r\n- file cannot be written\r\n"},
        {System::windows, windows::handleDiskFull, "\r\nrun-time error F6420: WRITE(DIALOG.DAT)\r\n- no space left on the disk\r\n"},
        {System::windows, windows::lockViolation, "\r\nrun-time error F6421: WRITE(DIALOG.DAT)\r\n- access refused for writing to the file\r\n"},
        {System::windows, windowsGenFailure, "\r\nrun-time error F6422: WRITE(DIALOG.DAT)\r\n- file cannot be written\r\n"},
    };
    for (const RefusalCase& c : cases) {
        const test::ChildResult result = test::runInChild([&] {
            fake::useRefusalsOf(c.system);
            test::startAsTheProgram();
            fake::atProcessEnd(printDialogueLog);
            OutputChannel log;
            openOrCreate(log, "DIALOG.DAT");
            // The second block of the log is refused; 30 records of 101 bytes fill three.
            fake::refuse(Call::write, "DIALOG.DAT", 2, c.refusal);
            const std::string record(99, 'X');
            for (int i = 0; i < 30; ++i) emitRecord(log, record, false);
        });
        EXPECT_EQ(result.exitStatus, 1) << systemName(c.system) << " " << c.refusal;
        EXPECT_EQ(result.err, c.report) << systemName(c.system) << " " << c.refusal;
        EXPECT_EQ(result.out, "kept 1024") << "the first block reached the file, nothing after the refusal";
    }
}

// A log that could be opened only for reading refuses the cut at its first
// record: the run ends under WRITE, and the old log is left as it was.
TEST(RefusedCalls, ARefusedCutOfAnExistingLogLeavesItUntouched) {
    const std::vector<RefusalCase> cases = {
        {System::posix, EINVAL, "\r\nrun-time error F6421: WRITE(DIALOG.DAT)\r\n- access refused for writing to the file\r\n"},
        {System::windows, windows::accessDenied, "\r\nrun-time error F6421: WRITE(DIALOG.DAT)\r\n- access refused for writing to the file\r\n"},
    };
    for (const RefusalCase& c : cases) {
        const test::ChildResult result = test::runInChild([&] {
            fake::useRefusalsOf(c.system);
            fake::putFile("DIALOG.DAT", "OLD DIALOGUE\r\n");
            test::startAsTheProgram();
            fake::atProcessEnd([](int) { std::printf("%s", fake::contents("DIALOG.DAT").c_str()); });
            OutputChannel log;
            openOrCreate(log, "DIALOG.DAT");
            fake::refuse(Call::cut, "DIALOG.DAT", 1, c.refusal);
            emitRecord(log, " NEW", false);
            writeBlock(log);
        });
        EXPECT_EQ(result.exitStatus, 1) << systemName(c.system);
        EXPECT_EQ(result.err, c.report) << systemName(c.system);
        EXPECT_EQ(result.out, "OLD DIALOGUE\r\n") << systemName(c.system);
    }
}

// A close refused at the end: reported under CLOSE, the other file still
// written and closed, and the stop that began the end exits 1.
TEST(RefusedCalls, ACloseRefusedAtTheEndIsReportedAndTheOtherFileStillWritten) {
    const std::vector<RefusalCase> cases = {
        {System::posix, EIO, "\r\nrun-time error F6422: CLOSE(DIALOG.DAT)\r\n- file cannot be written\r\n"},
        {System::windows, windows::diskQuotaExceeded, "\r\nrun-time error F6420: CLOSE(DIALOG.DAT)\r\n- no space left on the disk\r\n"},
    };
    for (const RefusalCase& c : cases) {
        const test::ChildResult result = test::runInChild([&] {
            fake::useRefusalsOf(c.system);
            test::startAsTheProgram();
            fake::atProcessEnd([](int) { std::printf("|%s", fake::contents("RESULT.TXT").c_str()); });
            OutputChannel log, results;
            openOrCreate(log, "DIALOG.DAT");
            if (createNew(results, "RESULT.TXT") != 0) std::_Exit(3);
            fake::refuse(Call::close, "DIALOG.DAT", 1, c.refusal);
            emitRecord(log, " QUESTION", false);
            emitRecord(results, " ROW", false);
            stopRun();
        });
        EXPECT_EQ(result.exitStatus, 1) << systemName(c.system);
        EXPECT_EQ(result.err, c.report) << systemName(c.system);
        EXPECT_EQ(result.out, "Stop - Program terminated.\r\n| ROW\r\n") << systemName(c.system);
    }
}

// The console refuses a record: WRITE(CON), and the end of the run does not
// try the line end again. It refuses only the line end that the end of the
// run writes after another failure's report: that is the console's close.
TEST(RefusedCalls, AConsoleRefusalIsReportedOnceUnderWriteOrUnderClose) {
    struct ConsoleCase {
        int refusedWrite;  // of standard output: 1 the record, 2 the line end
        std::string out;
        std::string err;
    };
    const std::vector<ConsoleCase> cases = {
        {1, "", "\r\nrun-time error F6422: WRITE(CON)\r\n- file cannot be written\r\n"},
        {2, "QUESTAO?",
         "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n"
         "\r\nrun-time error F6422: CLOSE(CON)\r\n- file cannot be written\r\n"},
    };
    for (const ConsoleCase& c : cases) {
        const test::ChildResult result = test::runInChild([&] {
            test::startAsTheProgram();
            fake::refuse(Call::write, fake::standardOutputName, c.refusedWrite, EIO);
            emitRecord(consoleChannel(), " QUESTAO?", true);
            waitForEnter();
        });
        EXPECT_EQ(result.exitStatus, 1) << c.refusedWrite;
        EXPECT_EQ(result.out, c.out) << c.refusedWrite;
        EXPECT_EQ(result.err, c.err) << c.refusedWrite;
    }
}

// Standard input refused at its second request: the reads before it have
// their values, the read that needs it ends the run.
TEST(RefusedCalls, AStandardInputRefusedAtTheNthRequestEndsTheRunThere) {
    const test::ChildResult result = test::runInChild([] {
        fake::setInput("2.5\n7\n");
        test::startAsTheProgram();
        fake::refuse(Call::read, fake::standardInputName, 2, EIO);
        float x = 0.0f;
        std::int32_t i = 0;
        if (readReal(x) != 0 || x != 2.5f) std::_Exit(3);
        if (readInteger(i) != 0 || i != 7) std::_Exit(4);
        readReal(x);
        std::_Exit(5);
    });
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "\r\nrun-time error F6500: READ(CON)\r\n- console input cannot be read\r\n");
    EXPECT_EQ(result.out, "");
}

struct CreationCase {
    System system;
    platform::Error refusal;
    std::int32_t number;
};

// createNew returns each system's number for a refused creation and leaves
// nothing open; in this process, since nothing ends it.
TEST(RefusedCalls, CreateNewReturnsTheSystemsNumberForARefusedCreation) {
    const std::vector<CreationCase> cases = {
        {System::posix, EACCES, F::accessRefused},
        {System::posix, EROFS, F::accessRefused},
        {System::posix, ENAMETOOLONG, F::invalidName},
        {System::posix, EMFILE, F::tooManyFiles},
        {System::posix, EIO, F::otherOpenFailure},
        {System::windows, windows::sharingViolation, F::accessRefused},
        {System::windows, windows::pathNotFound, F::notFound},
        {System::windows, windows::invalidName, F::invalidName},
        {System::windows, windows::tooManyOpenFiles, F::tooManyFiles},
        {System::windows, windowsGenFailure, F::otherOpenFailure},
    };
    for (const CreationCase& c : cases) {
        fake::useRefusalsOf(c.system);
        fake::refuse(Call::create, "REFUSED.TXT", 1, c.refusal);
        OutputChannel results;
        EXPECT_EQ(createNew(results, "REFUSED.TXT"), c.number) << systemName(c.system) << " " << c.refusal;
        EXPECT_FALSE(results.isOpen);
        EXPECT_FALSE(fake::exists("REFUSED.TXT"));
    }
    // The platform's own refusal of a name that exists, under each system.
    for (System system : {System::posix, System::windows}) {
        fake::useRefusalsOf(system);
        fake::putFile("THERE.TXT", "KEPT");
        OutputChannel results;
        EXPECT_EQ(createNew(results, "THERE.TXT"), F::exists) << systemName(system);
        EXPECT_EQ(fake::contents("THERE.TXT"), "KEPT");
    }
}

}  // namespace
}  // namespace canal
