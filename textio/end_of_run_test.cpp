#include "textio/end_of_run.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/util/process.hpp"
#include "textio/test_start.hpp"
#include "textio/failure.hpp"
#include "textio/files.hpp"
#include "textio/records.hpp"
#include "textio/stop.hpp"

namespace canal {
namespace {

using test::readFile;
using test::runInChild;
using test::TempDir;

constexpr char noSpaceReport[] = "\r\nrun-time error F6420: CLOSE(/dev/full)\r\n- no space left on the disk\r\n";

// Three files in opening order; the second refuses its block at the end.
void openThreeFiles(OutputChannel (&file)[3]) {
    openOrCreate(file[0], "DIALOG.DAT");
    emitRecord(file[0], " IN THE LOG", false);
    emitRecord(file[0], " LAST QUESTION?", true);
    openOrCreate(file[1], "/dev/full");
    emitRecord(file[1], " LOST", false);
    if (createNew(file[2], "OUT.TXT") != 0) _exit(99);
    emitRecord(file[2], " AFTER THE FAILED ONE", false);
}

TEST(EndOfRun, WritesEachBlockInOpeningOrderAndGoesOnAfterAFailedClose) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            OutputChannel file[3];
            openThreeFiles(file);
            emitRecord(consoleChannel(), " A QUESTION?", true);
            stopRun();
        },
        {}, dir.path());
    // The stop began the end, but a file could not be closed: the run did not end well.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "A QUESTION?\r\nStop - Program terminated.\r\n");
    EXPECT_EQ(result.err, noSpaceReport);
    // A prompt record is written without a line end; the channel after the
    // failed one is still written and closed.
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " IN THE LOG\r\n LAST QUESTION?");
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " AFTER THE FAILED ONE\r\n");
}

TEST(EndOfRun, AFailedCloseAfterAFailureReportKeepsStatusOne) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            OutputChannel file[3];
            openThreeFiles(file);
            // The console line is left open: the end still ends it after the failed close.
            emitRecord(consoleChannel(), " A QUESTION?", true);
            reportReadFailure(6501);
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "A QUESTION?\r\n");
    EXPECT_EQ(result.err, std::string("\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n") + noSpaceReport);
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " IN THE LOG\r\n LAST QUESTION?");
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " AFTER THE FAILED ONE\r\n");
}

TEST(EndOfRun, AFullBlockRefusedDuringTheRunIsAWriteFailure) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            OutputChannel log, full, results;
            openOrCreate(log, "DIALOG.DAT");
            emitRecord(log, " IN THE LOG", false);
            openOrCreate(full, "/dev/full");
            createNew(results, "OUT.TXT");
            emitRecord(results, " ROW", false);
            for (int i = 0; i < 100; ++i) emitRecord(full, " 0123456789012345678", false);
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    // The refused block is dropped: the end closes that file without a second
    // report and writes the others.
    EXPECT_EQ(result.err, "\r\nrun-time error F6420: WRITE(/dev/full)\r\n- no space left on the disk\r\n");
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " IN THE LOG\r\n");
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " ROW\r\n");
}

TEST(EndOfRun, ResultsWrittenBeforeAFailureReportSurvive) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            OutputChannel results;
            createNew(results, "OUT.TXT");
            for (int i = 0; i < 60; ++i) emitRecord(results, " ROW " + std::to_string(i), false);
            reportRunTimeFailure(6201, "MATH", {}, "sqrt: DOMAIN error");
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    std::string rows;
    for (int i = 0; i < 60; ++i) rows += " ROW " + std::to_string(i) + "\r\n";
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), rows);
}

TEST(EndOfRun, RunsOnceAtAPlainExit) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel results;
            createNew(results, "OUT.TXT");
            emitRecord(results, " ROW", false);
            std::exit(0);
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " ROW\r\n");
}

}  // namespace
}  // namespace canal
