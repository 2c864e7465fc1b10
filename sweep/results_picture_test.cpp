// The pictures of verify and fit: drawn by the canal-results beside
// canal-sweep, else the command that draws them said, a command that a shell
// runs as it is printed.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sweep/results_picture.hpp"
#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

using namespace test;

TEST(SweepResultsPicture, TheCommandIsQuotedForAShell) {
    EXPECT_EQ(commandLine({"canal-results", "plot", "a b/r.txt", "it's", "x=1:2,y", "tab\there", ""}),
              "canal-results plot 'a b/r.txt' 'it'\\''s' x=1:2,y 'tab\\there' ''");
}

bool isPng(const std::string& path) { return readFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// An observed hydrograph at node 11 of the trapezoid: a flood like its own.
const char* const observed =
    "time_s,Q_m3s\n0,5.6\n600,6.5\n900,14\n1200,22\n1500,20\n1800,15\n2400,9\n3000,7\n3600,6.2\n";

#if defined(CANAL_RESULTS_EXE) && !defined(CANAL_EMULATED)

TEST(SweepResultsPicture, DrawnByTheCanalResultsBesideCanalSweep) {
    TempDir dir;
    const std::filesystem::path bin = dir.file("bin");
    std::filesystem::create_directory(bin);
    for (const char* program : {CANAL_SWEEP_EXE, CANAL_RESULTS_EXE, CANAL_EXE})
        std::filesystem::copy_file(program, bin / std::filesystem::path(program).filename());
    writeFile(dir.file("trapezoid.toml"), test::trapezoidCase());
    writeFile(dir.file("gauge.csv"), observed);

    const std::string out = dir.file("out");
    auto r = runExecutable({(bin / "canal-sweep").string(), "verify", dir.file("trapezoid.toml"), "-j", "2", "-o", out});
    EXPECT_EQ(r.exitStatus, 3) << r.err;  // the space-time family's finest member stops
    EXPECT_NE(r.out.find("\nthe picture: " + out + "/verify-time.png\n"), std::string::npos) << r.out;
    EXPECT_TRUE(isPng(out + "/verify-time.png"));

    const std::string fitted = dir.file("fit");
    r = runExecutable({(bin / "canal-sweep").string(), "fit", dir.file("trapezoid.toml"), "--observed",
                       dir.file("gauge.csv"), "--station", "11", "-o", fitted});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("\nthe picture: " + fitted + "/fit.png\n"), std::string::npos) << r.out;
    EXPECT_TRUE(isPng(fitted + "/fit.png"));
}

TEST(SweepResultsPicture, WithoutItTheCommandIsSaidAndDrawsThePicture) {
    TempDir dir;
    writeFile(dir.file("trapezoid.toml"), test::trapezoidCase());
    writeFile(dir.file("gauge.csv"), observed);
    const std::string fitted = dir.file("a fit");  // a name the shell must be given quoted
    auto r = runExecutable({CANAL_SWEEP_EXE, "fit", dir.file("trapezoid.toml"), "--observed", dir.file("gauge.csv"),
                            "--station", "11", "-o", fitted, "--canal", CANAL_EXE});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string said = "canal-results is not beside canal-sweep: the picture is drawn by\n  ";
    const std::size_t at = r.out.find(said);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string command = r.out.substr(at + said.size(), r.out.find('\n', at + said.size()) - at - said.size());
    EXPECT_EQ(command, commandLine({"canal-results", "plot", fitted + "/best/results.txt", "--observed",
                                    dir.file("gauge.csv"), "--observed-station", "11", "-o", fitted + "/fit.png"}));
    EXPECT_FALSE(std::filesystem::exists(fitted + "/fit.png"));
    // The command as a reader pastes it, canal-results found on the PATH.
    const std::string folder = std::filesystem::path(CANAL_RESULTS_EXE).parent_path().string();
    r = runExecutable({"/bin/sh", "-c", "PATH=" + commandLine({folder}) + ":\"$PATH\" " + command});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(isPng(fitted + "/fit.png"));
}

#endif

}  // namespace
}  // namespace canal::sweep
