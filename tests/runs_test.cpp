// Whole runs with piped answers, compared byte for byte with expected files:
// the console, the dialogue log and the results file (tests/e2e/<case>/).

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;

// Gives the full path of each entry of tests/e2e, in whatever order readdir yields them; the order
// does not matter because each case runs in its own TempDir. A folder that cannot be opened gives
// an empty list.
std::vector<std::string> cases() {
    std::vector<std::string> names;
    const std::string root = std::string(CANAL_SOURCE_DIR) + "/tests/e2e";
    if (DIR* d = opendir(root.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name[0] != '.') names.push_back(root + "/" + name);
        }
        closedir(d);
    }
    return names;
}

// Shows where two byte strings first differ.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    // i is at most the length of either string, so substr cannot throw. With i = 100 the excerpt
    // is bytes 60 to 139, 40 of them before the difference; with i = 10 it starts at byte 0.
    auto around = [&](const std::string& s) { return s.substr(i < 40 ? 0 : i - 40, 80); };
    return "at byte " + std::to_string(i) + "\nexpected: [" + around(expected) + "]\nactual:   [" + around(actual) + "]";
}

TEST(Runs, MatchTheExpectedFilesByteForByte) {
    auto all = cases();
    // Without this, an empty list would pass with nothing compared.
    ASSERT_FALSE(all.empty());
    for (const auto& dir : all) {
        SCOPED_TRACE(dir);
        TempDir work;
        auto run = runExecutable({CANAL_EXE}, readFile(dir + "/answers.txt"), work.path());
        EXPECT_EQ(run.exitStatus, std::stoi(readFile(dir + "/status.txt")));
        EXPECT_EQ(run.err, "");
        // readFile gives "" for an absent file, so a case that writes no results file needs no
        // results.txt.
        for (const auto& [expectedFile, actual] :
             {std::pair{"console.txt", run.out}, std::pair{"DIALOG.DAT", readFile(work.file("DIALOG.DAT"))},
              std::pair{"results.txt", readFile(work.file("results.txt"))}}) {
            std::string expected = readFile(dir + "/" + expectedFile);
            EXPECT_TRUE(expected == actual) << expectedFile << " " << firstDifference(expected, actual);
        }
    }
}

}  // namespace
