// The Windows side of the platform layer: the files, names and devices as the
// layer opens them (its failure numbers are tested in refusals_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/platform.hpp"

namespace canal {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Exclusive creation, the refusals a name meets, and the bytes written as they are.
TEST(WindowsFiles, CreateNewRefusesWhatExistsAndWritesBytesUnchanged) {
    TempDir dir;
    const std::string made = dir.file("made.txt");
    int fd = -1;
    ASSERT_EQ(platform::createExclusive(made.c_str(), fd), 0);
    EXPECT_EQ(platform::writeAll(fd, "A\r\nB\n", 5), 0);
    EXPECT_EQ(platform::closeFile(fd), 0);
    EXPECT_EQ(readFile(made), "A\r\nB\n") << "no translation of line ends";

    int again = -1;
    const platform::Error exists = platform::createExclusive(made.c_str(), again);
    EXPECT_TRUE(platform::isExistsRefusal(exists));
    EXPECT_EQ(platform::openFailureNumber(exists), 6415);
    EXPECT_EQ(readFile(made), "A\r\nB\n") << "an existing file is never touched";

    int missing = -1;
    const std::string inMissingFolder = dir.file("missing") + "\\out.txt";
    EXPECT_EQ(platform::openFailureNumber(platform::createExclusive(inMissingFolder.c_str(), missing)), 6416);

    const std::string folder = dir.file("sub");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_TRUE(platform::isDirectory(folder.c_str()));
    EXPECT_FALSE(platform::isDirectory(made.c_str()));
}

// Two names of one file have one identity; two files have two.
TEST(WindowsFiles, OneFileByTwoNamesHasOneIdentity) {
    TempDir dir;
    writeFile(dir.file("one.txt"), "1");
    writeFile(dir.file("two.txt"), "2");
    platform::FileIdentity a{}, b{}, c{};
    ASSERT_TRUE(platform::identityOfName(dir.file("one.txt").c_str(), a));
    ASSERT_TRUE(platform::identityOfName((dir.path() + "\\.\\ONE.TXT").c_str(), b));
    ASSERT_TRUE(platform::identityOfName(dir.file("two.txt").c_str(), c));
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.index, b.index);
    EXPECT_FALSE(a.volume == c.volume && a.index == c.index);

    int fd = -1;
    ASSERT_EQ(platform::openExisting(dir.file("one.txt").c_str(), fd), 0);
    platform::OpenFile open;
    ASSERT_TRUE(platform::describeOpenFile(fd, open));
    EXPECT_TRUE(open.regular);
    EXPECT_EQ(open.identity.index, a.index);
    EXPECT_EQ(platform::closeFile(fd), 0);
    EXPECT_FALSE(platform::identityOfName(dir.file("none.txt").c_str(), a));
}

// The null device is the system's own, by its name; it is no ordinary file.
TEST(WindowsDevices, TheNullDeviceOpensByItsName) {
    int fd = -1;
    ASSERT_EQ(platform::openDevice("NUL", fd), 0);
    EXPECT_EQ(platform::writeAll(fd, "x\r\n", 3), 0);
    platform::OpenFile open;
    ASSERT_TRUE(platform::describeOpenFile(fd, open));
    EXPECT_FALSE(open.regular);
    EXPECT_EQ(platform::fileOffset(fd), -1);
    EXPECT_EQ(platform::closeFile(fd), 0);
}

// A cut keeps the offset where it was, as the interrupt mend needs.
TEST(WindowsFiles, CutLeavesTheOffset) {
    TempDir dir;
    int fd = -1;
    ASSERT_EQ(platform::createExclusive(dir.file("cut.txt").c_str(), fd), 0);
    ASSERT_EQ(platform::writeAll(fd, "0123456789", 10), 0);
    EXPECT_EQ(platform::cutFile(fd, 4), 0);
    EXPECT_EQ(platform::fileOffset(fd), 10);
    EXPECT_EQ(platform::closeFile(fd), 0);
    EXPECT_EQ(readFile(dir.file("cut.txt")), "0123");
}

}  // namespace
}  // namespace canal
