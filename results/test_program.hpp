#pragma once
// Test helpers that run canal-results and look at what it made.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "results/test_report.hpp"
#include "tests/util/process.hpp"

namespace canal::results::test {

// The process helpers every canal-results test takes: a test names them
// and the helpers below with one `using namespace test;`.
using canal::test::ChildResult;
using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::runInChild;
using canal::test::TempDir;
using canal::test::writeFile;

/// Runs a program with its output and errors thrown away; returns its exit
/// status and its largest resident size in kilobytes.
inline std::pair<int, long> runMeasured(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

/// Runs `canal-results COMMAND REPORT` on two reports that differ only in
/// their length, `smallCopies` and `largeCopies` times the rows of `block`,
/// and expects both to end well and the longer one to take no more than a
/// megabyte more memory than the shorter.
inline void expectFlatMemory(const canal::test::TempDir& dir, const std::string& command, const std::string& block,
                             int smallCopies, int largeCopies) {
    std::string small = reportText({}, {}), large = reportText({}, {});
    for (int i = 0; i < smallCopies; ++i) small += block;
    for (int i = 0; i < largeCopies; ++i) large += block;
    small += joinLines(normalEnd);
    large += joinLines(normalEnd);
    canal::test::writeFile(dir.file("small.txt"), small);
    canal::test::writeFile(dir.file("large.txt"), large);
    auto [smallStatus, smallKb] = runMeasured({CANAL_RESULTS_EXE, command, dir.file("small.txt")});
    auto [largeStatus, largeKb] = runMeasured({CANAL_RESULTS_EXE, command, dir.file("large.txt")});
    EXPECT_EQ(smallStatus, 0);
    EXPECT_EQ(largeStatus, 0);
    EXPECT_LT(largeKb, smallKb + 1024) << command << ": " << smallKb << " kB for " << smallCopies
                                       << " copies of the rows, " << largeKb << " kB for " << largeCopies;
}

/// The texts of an SVG, one a line.
inline std::string svgTexts(const std::string& svg) {
    auto run = canal::test::runExecutable({"/usr/bin/env", "python3", "-c",
                                           "import sys, xml.etree.ElementTree as ET\n"
                                           "for t in ET.parse(sys.argv[1]).getroot().iter('{http://www.w3.org/2000/svg}text'):\n"
                                           "    print(''.join(t.itertext()))\n",
                                           svg});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return run.out;
}

}  // namespace canal::results::test
