/*
 * Runs the report functions in child processes, as they end the process instead of returning, and
 * compares the exit status and the exact bytes of the output.
 */
#include "textio/failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/records.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace canal {
namespace {

using test::runInChild;

// The system's refusal for a full disk.
#ifdef _WIN32
constexpr int diskFull = ERROR_DISK_FULL;
#else
// reportWriteFailure takes the system's own error code, so the constant differs by platform while
// the expected F6420 stays the same.
constexpr int diskFull = ENOSPC;
#endif

struct ReportCase {
    std::int32_t number;
    const char* operation;
    const char* channel;
    const char* message;
    std::string report;
};

TEST(ReportRunTimeFailure, WritesTheReportOnStandardErrorAndExitsOne) {
    // The MATH case must lose its channel and its parentheses, and 42 must be padded to four
    // digits.
    const std::vector<ReportCase> cases = {
        {6501, "READ", "CON", "end of file", "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n"},
        {6416, "OPEN", "a b/c.txt", "file or path not found",
         "\r\nrun-time error F6416: OPEN(a b/c.txt)\r\n- file or path not found\r\n"},
        {6103, "MATH", "", "floating-point error: divide by zero",
         "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        {42, "CLOSE", "X", "m", "\r\nrun-time error F0042: CLOSE(X)\r\n- m\r\n"},
    };
    for (const ReportCase& c : cases) {
        auto result = runInChild([&] { reportRunTimeFailure(c.number, c.operation, c.channel, c.message); });
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.err, c.report);
        EXPECT_EQ(result.out, "");
    }
}

TEST(ReportRunTimeFailure, EndsAConsoleLineLeftOpen) {
    auto result = runInChild([] {
        // The last argument leaves the line without its end; the line end expected on standard
        // output is added by the end-of-run processing, apart from the report on standard error.
        emitRecord(consoleChannel(), " QUESTAO?", true);
        reportReadFailure(6501);
    });
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "QUESTAO?\r\n");
    EXPECT_EQ(result.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n");
}

// The operation stays WRITE because the end-of-run processing has not begun when the failure is
// reported.
TEST(ReportWriteFailure, NamesTheChannelAndTheKindOfRefusal) {
    auto result = runInChild([] { reportWriteFailure("OUT.TXT", diskFull); });
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "\r\nrun-time error F6420: WRITE(OUT.TXT)\r\n- no space left on the disk\r\n");
}

}  // namespace
}  // namespace canal
