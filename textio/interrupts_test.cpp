#include "textio/interrupts.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/util/process.hpp"
#include "textio/test_start.hpp"
#include "textio/files.hpp"
#include "textio/records.hpp"
#include "textio/stop.hpp"

namespace canal {
namespace {

using test::readFile;
using test::runInChild;
using test::TempDir;

// Records of varying length without end, until the signal comes from outside
// at some point of a record or of a block write: once the file holds more
// than a few blocks, however slowly the writer goes.
[[noreturn]] void writeRowsUntilSignalled(int signal) {
    test::startAsTheProgram();
    OutputChannel log, results;
    openOrCreate(log, "DIALOG.DAT");
    emitRecord(log, " QUESTION?", true);
    if (createNew(results, "OUT.TXT") != 0) _exit(99);
    pid_t self = getpid();
    if (fork() == 0) {
        struct stat written {};
        while (getppid() == self && stat("OUT.TXT", &written) == 0 && written.st_size < 4 * 1024) usleep(1000);
        usleep(1000);
        kill(self, signal);
        _exit(0);
    }
    for (long i = 0;; ++i) {
        std::string row = " ROW " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.');
        emitRecord(results, row, false);
    }
}

TEST(InterruptMend, CompleteRecordsReachTheFileAndTheSignalEndsTheProcess) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        auto result = runInChild([&] { writeRowsUntilSignalled(signal); }, {}, dir.path());
        EXPECT_EQ(result.signal, signal);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");

        // Every record from the first, in order, and the file ends after a whole
        // record, also when the last block written ended inside one. Compared
        // without gtest's diff: the file is megabytes long.
        std::string file = readFile(dir.file("OUT.TXT"));
        std::string expected;
        for (long i = 0; expected.size() < file.size(); ++i) {
            expected += " ROW " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.') + "\r\n";
        }
        EXPECT_GT(file.size(), 1024u) << "the run went on for more than a block";
        EXPECT_TRUE(expected.compare(0, file.size(), file) == 0) << "signal " << signal;
        EXPECT_TRUE(file.ends_with("\r\n")) << "signal " << signal << " size " << file.size();
        // A prompt record's text may be left in its block.
        EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), "");
    }
}

TEST(InterruptMend, WritesTheRecordsHeldButNotAnOpenPromptRecord) {
    TempDir dir;
    auto result = runInChild(
        [] {
            test::startAsTheProgram();
            OutputChannel log, results;
            openOrCreate(log, "DIALOG.DAT");
            emitRecord(log, " FIRST QUESTION?", true);
            emitRecord(log, " MESSAGE", false);
            emitRecord(log, " SECOND QUESTION?", true);
            createNew(results, "OUT.TXT");
            for (int i = 0; i < 100; ++i) emitRecord(results, " ROW " + std::to_string(i), false);
            emitRecord(results, " UNFINISHED", true);
            raise(SIGINT);
            if (write(STDOUT_FILENO, "went on", 7) != 7) _exit(98);
        },
        {}, dir.path());
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(dir.file("DIALOG.DAT")), " FIRST QUESTION? MESSAGE\r\n");
    std::string rows;
    for (int i = 0; i < 100; ++i) rows += " ROW " + std::to_string(i) + "\r\n";
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), rows);
}

TEST(InterruptMend, ASignalInheritedAsIgnoredStaysIgnored) {
    auto result = runInChild([] {
        signal(SIGINT, SIG_IGN);
        test::startAsTheProgram();
        raise(SIGINT);
        if (write(STDOUT_FILENO, "alive", 5) != 5) _exit(98);
    });
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.out, "alive");
}

TEST(InterruptMend, AnInterruptHeldByTheEndDoesNotCutIt) {
    TempDir dir;
    auto result = runInChild(
        [] {
            test::startAsTheProgram();
            OutputChannel results;
            createNew(results, "OUT.TXT");
            emitRecord(results, " ROW", false);
            emitRecord(results, " HALF", true);
            holdInterrupts();
            raise(SIGINT);
            stopRun();
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " ROW\r\n HALF");
}

}  // namespace
}  // namespace canal
