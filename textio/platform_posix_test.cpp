// The POSIX side of the platform layer: errno values turned into failure numbers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "textio/platform.hpp"

namespace canal {
namespace {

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
    for (const ErrnoCase& c : open) EXPECT_EQ(platform::openFailureNumber(c.error), c.number) << c.error;
    const std::vector<ErrnoCase> write = {
        // A file-size limit is the same failure as a full disk.
        {ENOSPC, 6420}, {EDQUOT, 6420}, {EFBIG, 6420}, {EBADF, 6421}, {EINVAL, 6421},
        {EACCES, 6421}, {EPIPE, 6422}, {EIO, 6422},
    };
    for (const ErrnoCase& c : write) EXPECT_EQ(platform::writeFailureNumber(c.error), c.number) << c.error;
}

}  // namespace
}  // namespace canal
