#include "textio/failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

using test::runInChild;

struct ReportCase {
    std::int32_t number;
    const char* operation;
    const char* channel;
    const char* message;
    std::string report;
};

TEST(ReportRunTimeFailure, WritesTheReportOnStandardErrorAndExitsOne) {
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
        emitRecord(consoleChannel(), " QUESTAO?", true);
        reportReadFailure(6501);
    });
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "QUESTAO?\r\n");
    EXPECT_EQ(result.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n");
}

TEST(ReportWriteFailure, NamesTheChannelAndTheKindOfRefusal) {
    auto result = runInChild([] { reportWriteFailure("OUT.TXT", ENOSPC); });
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "\r\nrun-time error F6420: WRITE(OUT.TXT)\r\n- no space left on the disk\r\n");
}

TEST(FailureMessage, EachNumberHasItsOwnMessage) {
    const std::int32_t numbers[] = {6100, 6101, 6102, 6103, 6104, 6302, 6303, 6407, 6412, 6413, 6414, 6415,
                                    6416, 6417, 6418, 6420, 6421, 6422,
                                    6500, 6501, 6502, 6503, 6504};
    std::set<std::string> seen;
    for (std::int32_t number : numbers) {
        std::string message(failureMessage(number));
        EXPECT_NE(message, failureMessage(1)) << number;
        EXPECT_TRUE(seen.insert(message).second) << number << ": " << message;
    }
    EXPECT_EQ(failureMessage(6501), "end of file");
    EXPECT_EQ(failureMessage(6415), "file already exists");
    EXPECT_EQ(failureMessage(6417), "too many files open");
    EXPECT_EQ(failureMessage(6407), "input line too long");
}

struct ErrnoCase {
    int error;
    std::int32_t number;
};

TEST(FailureNumbers, MapThePlatformRefusals) {
    const std::vector<ErrnoCase> open = {
        {EINVAL, 6412}, {ENAMETOOLONG, 6412}, {EISDIR, 6414}, {EACCES, 6414}, {EROFS, 6414},
        {EEXIST, 6415}, {ENOENT, 6416},       {ENOTDIR, 6416}, {EMFILE, 6417}, {ENFILE, 6417},
        {EIO, 6418},
    };
    for (const ErrnoCase& c : open) EXPECT_EQ(openFailureNumber(c.error), c.number) << c.error;
    const std::vector<ErrnoCase> write = {
        // A file-size limit is the same failure as a full disk.
        {ENOSPC, 6420}, {EDQUOT, 6420}, {EFBIG, 6420}, {EBADF, 6421}, {EINVAL, 6421},
        {EACCES, 6421}, {EPIPE, 6422}, {EIO, 6422},
    };
    for (const ErrnoCase& c : write) EXPECT_EQ(writeFailureNumber(c.error), c.number) << c.error;
}

}  // namespace
}  // namespace canal
