#pragma once
// Helpers of the canal-sweep tests: a case file to vary, and canal-sweep
// run as built.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace canal::sweep::test {

// The process helpers every sweep test takes: a test names them and the
// helpers below with one `using namespace test;`.
using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;
using canal::test::writeFile;

/// The trapezoid example (2 km, 20 reaches) as a case file; `time` and
/// `extra` replace the [time] table and append tables.
inline std::string trapezoidCase(const std::string& time = "step = 2\nduration = 3600\n",
                                 const std::string& extra = "") {
    return "[channel]\nB = 3.0\nZ = 1.5\nJf = 0.0008\nn = 0.025\nhn = 1.2\nLT = 2000.0\n"
           "[inflow]\nrise = 600\npeak = 30\nfall = 1800\n"
           "[grid]\nreaches = 20\n"
           "[time]\n" + time +
           "[output]\nstations = [1, 11, 21]\nevery = 30\nresults = \"results.txt\"\n" + extra;
}

/// A small, fast channel (100 m in 4 reaches, 60 s) for sweeps of many
/// variants; its report is r.txt.
inline std::string smallCase(const std::string& sweepTable) {
    return "[channel]\nB = 2\nZ = 1\nJf = 0.001\nn = 0.02\nhn = 1\nLT = 100\n"
           "[inflow]\nrise = 20\npeak = 6\nfall = 40\n[grid]\nreaches = 4\n"
           "[time]\nstep = 1\nduration = 60\n"
           "[output]\nstations = [1, 3, 5]\nevery = 1\nresults = \"r.txt\"\n" + sweepTable;
}

/// A [sweep] table of `count` peaks from 4 m3/s, 0.01 apart.
inline std::string peakList(int count) {
    std::string list = "[sweep]\npeak = [";
    for (int i = 0; i < count; ++i) {
        char value[16];
        std::snprintf(value, sizeof value, "%s%.2f", i ? ", " : "", 4 + i * 0.01);
        list += value;
    }
    return list + "]\n";
}

/// Runs canal-sweep with `args`, canal named by --canal where the command takes it.
inline canal::test::ChildResult sweep(std::vector<std::string> args, const std::string& cwd = {}) {
    args.insert(args.begin(), CANAL_SWEEP_EXE);
    const std::string& command = args.size() > 1 ? args[1] : std::string();
    if (command == "run" || command == "plan" || command == "answers") {
        args.push_back("--canal");
        args.push_back(CANAL_EXE);
    }
    return canal::test::runExecutable(args, {}, cwd);
}

/// The lines of a text.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace canal::sweep::test
