// canal --help and canal --version:
// alone on the command line they answer on standard output and open nothing;
// any other command line keeps its meaning.

#include <dirent.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;

// What a folder holds, "." and ".." left out.
std::vector<std::string> entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// The rectangle example with its results-file name left blank.
std::string answersWithBlankName() {
    std::string answers = readFile(std::string(CANAL_SOURCE_DIR) + "/examples/rectangle.txt");
    const std::string name = "rectangle-results.txt";
    const std::size_t at = answers.find(name + "\n");
    EXPECT_NE(at, std::string::npos);
    return answers.erase(at, name.size());  // its line end stays: an empty line
}

TEST(CommandLine, HelpAloneAnswersAndOpensNothing) {
    TempDir dir;
    auto run = runExecutable({CANAL_EXE, "--help"}, answersWithBlankName(), dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: canal [FILE...]\r\n       canal --help | --version\r\n")) << run.out;
    for (const char* said : {"asks its questions on the console", "results file is left blank", "DIALOG.DAT",
                             "Exit status: 0", "/usr/share/doc/canal/examples", "man canal"}) {
        EXPECT_NE(run.out.find(said), std::string::npos) << said;
    }
    EXPECT_TRUE(run.out.ends_with(".\r\n"));
    EXPECT_EQ(run.out.find(" LARGURA"), std::string::npos) << "no dialogue";
    EXPECT_TRUE(entries(dir.path()).empty()) << "no DIALOG.DAT, no results file";
}

TEST(CommandLine, VersionAloneAnswersAndOpensNothing) {
    TempDir dir;
    auto run = runExecutable({CANAL_EXE, "--version"}, answersWithBlankName(), dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::regex_match(run.out, std::regex("canal [0-9]+\\.[0-9]+\\.[0-9]+\r\n"))) << run.out;
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(CommandLine, AnyOtherCommandLineNamesFiles) {
    // With another argument after it, --help is the first file name for a
    // blank results-file name, as any argument is.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help", "other.txt"}, {"--version", "--help"}, {"-h"}, {"--HELP"}}) {
        SCOPED_TRACE(arguments[0]);
        TempDir dir;
        std::vector<std::string> argv = {CANAL_EXE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto run = runExecutable(argv, answersWithBlankName(), dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        bool exists = false;
        const std::string results = readFile(dir.file(arguments[0]), &exists);
        EXPECT_TRUE(exists) << "the results file is named " << arguments[0];
        EXPECT_NE(results.find("FIM NORMAL DO PROGRAMA"), std::string::npos);
        EXPECT_NE(readFile(dir.file("DIALOG.DAT")), "");
    }
}

}  // namespace
