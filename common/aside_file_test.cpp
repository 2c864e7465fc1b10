#include "common/aside_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_descriptor.hpp"
#include "common/write_all.hpp"
#include "tests/util/process.hpp"

namespace canal::common {
namespace {

using canal::test::readFile;
using canal::test::TempDir;
using canal::test::writeFile;

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The name holds the old file until the commit, then the new one whole; a
// link at the name is replaced, its target left alone.
TEST(AsideFile, TheNameHoldsTheOldFileOrTheWholeNewOne) {
    TempDir dir;
    writeFile(dir.file("target"), "kept");
    writeFile(dir.file("out"), "old");
    ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const char* name : {"out", "link"}) {
        SCOPED_TRACE(name);
        AsideFile file;
        ASSERT_TRUE(file.create(folder.get(), std::string(name) + ".part", name, 0644));
        ASSERT_TRUE(writeAll(file.descriptor(), "new"));
        EXPECT_NE(readFile(dir.file(name)), "new");
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(isLink(dir.file(name)));
        EXPECT_EQ(readFile(dir.file(name)), "new");
        bool exists = true;
        readFile(dir.file(std::string(name) + ".part"), &exists);
        EXPECT_FALSE(exists);
    }
    EXPECT_EQ(readFile(dir.file("target")), "kept");
}

// Given up (or gone out of scope) before the commit: the file aside is
// removed, the name as it was.
TEST(AsideFile, AnAbandonedFileLeavesNothing) {
    TempDir dir;
    writeFile(dir.file("out"), "old");
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string aside;
    {
        AsideFile file;
        ASSERT_TRUE(file.createUnique(folder.get(), ".out.XXXXXX", "out", 0600));
        aside = file.asideName();
        EXPECT_EQ(aside.size(), std::string(".out.XXXXXX").size());
        EXPECT_NE(aside, ".out.XXXXXX");
        ASSERT_TRUE(writeAll(file.descriptor(), "partial"));
    }
    bool exists = true;
    readFile(dir.file(aside), &exists);
    EXPECT_FALSE(exists);
    EXPECT_EQ(readFile(dir.file("out")), "old");
}

// A file or a link already at the name aside is never written through: the
// creation fails with EEXIST and the link's target stays as it was.
TEST(AsideFile, ANameAsideThatIsTakenIsRefused) {
    TempDir dir;
    writeFile(dir.file("target"), "kept");
    ASSERT_EQ(::symlink("target", dir.file("out.part").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling.part").c_str()), 0);
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const char* name : {"out", "dangling"}) {
        SCOPED_TRACE(name);
        AsideFile file;
        EXPECT_FALSE(file.create(folder.get(), std::string(name) + ".part", name, 0644));
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(readFile(dir.file("target")), "kept");
    bool exists = true;
    readFile(dir.file("nowhere"), &exists);
    EXPECT_FALSE(exists);
}

// Unique names made in a row are all different, each one created.
TEST(AsideFile, UniqueNamesDoNotCollide) {
    TempDir dir;
    FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    AsideFile files[20];
    std::set<std::string> names;
    for (AsideFile& file : files) {
        ASSERT_TRUE(file.createUnique(folder.get(), ".x.XXXXXX", "x", 0600));
        names.insert(file.asideName());
    }
    EXPECT_EQ(names.size(), 20u);
}

}  // namespace
}  // namespace canal::common
