// The Windows table of refusals, tested on every system: the platform file of
// Windows checks that the codes it names are the system's own.
#include "textio/refusals.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace canal::platform {
namespace {

struct ErrorCase {
    int error;
    std::int32_t number;
};

constexpr int genFailure = 31;   // ERROR_GEN_FAILURE
constexpr int brokenPipe = 109;  // ERROR_BROKEN_PIPE
constexpr int noData = 232;      // ERROR_NO_DATA

TEST(FailureNumbers, MapTheWindowsRefusals) {
    using namespace windows;
    const std::vector<ErrorCase> open = {
        {invalidName, 6412},        {badPathname, 6412},      {filenameExcedRange, 6412},
        {accessDenied, 6414},       {sharingViolation, 6414}, {writeProtect, 6414},
        {fileExists, 6415},         {alreadyExists, 6415},    {fileNotFound, 6416},
        {pathNotFound, 6416},       {invalidDrive, 6416},     {tooManyOpenFiles, 6417},
        {genFailure, 6418},
    };
    for (const ErrorCase& c : open) EXPECT_EQ(windows::openFailureNumber(c.error), c.number) << c.error;
    const std::vector<ErrorCase> write = {
        // A file too large for its volume is the same failure as a full disk.
        {diskFull, 6420},      {handleDiskFull, 6420}, {fileTooLarge, 6420},
        {diskQuotaExceeded, 6420}, {accessDenied, 6421}, {writeProtect, 6421},
        {invalidHandle, 6421}, {brokenPipe, 6422},     {noData, 6422},
        {genFailure, 6422},
    };
    for (const ErrorCase& c : write) EXPECT_EQ(windows::writeFailureNumber(c.error), c.number) << c.error;
}

}  // namespace
}  // namespace canal::platform
