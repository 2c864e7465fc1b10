// canal-sweep verify run for real with the built canal: the observed order of
// the peak discharge on a wide channel in both families, a family that
// cannot be made, one whose refinement stops, and the refusals.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

using namespace test;

canal::test::ChildResult verify(const std::string& casePath, const std::string& dir, bool resume = false) {
    std::vector<std::string> args = {CANAL_SWEEP_EXE, "verify", casePath, "-j", "2", "-o", dir, "--canal", CANAL_EXE};
    if (resume) args.push_back("--resume");
    return runExecutable(args, {}, {});
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = line.find(',', begin);
        cells.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return cells;
        begin = end + 1;
    }
}

const std::string header =
    "variant,family,station,node,x_m,figure,coarse,medium,fine,convergence,order,extrapolated,gci_pct,gci";
enum Column { variant, family, station, node, x, figure, coarse, medium, fine, convergence, order };

// The wide rectangle of the validation chapter: 20 km in 100 reaches, DT = 5 s.
std::string wideCase(const std::string& reaches = "100", const std::string& stations = "[1, 41, 101]",
                     const std::string& extra = "") {
    return "[channel]\nB = 100\nZ = 0\nJf = 0.001\nn = 0.03\nhn = 1\nLT = 20000\n"
           "[inflow]\nrise = 1800\npeak = 300\nfall = 3600\n[grid]\nreaches = " + reaches +
           "\n[time]\nstep = 5\nduration = 36000\n"
           "[output]\nstations = " + stations + "\nevery = 1\nresults = \"wide-results.txt\"\n" + extra;
}

TEST(SweepVerify, WideChannelPeaksConvergeInBothFamilies) {
    TempDir dir;
    writeFile(dir.file("wide.toml"), wideCase());
    const auto r = verify(dir.file("wide.toml"), dir.file("out"));
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    const std::vector<std::string> lines = linesOf(readFile(dir.file("out/verify.csv")));
    ASSERT_EQ(lines.size(), 1u + 2 * 3 * 5);  // family, station, figure
    EXPECT_EQ(lines[0], header);
    int peaks = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> c = cellsOf(lines[i]);
        ASSERT_EQ(c.size(), 14u) << lines[i];
        EXPECT_EQ(c[variant], "wide");
        if (c[figure] != "peak_Q_m3s") continue;
        ++peaks;
        SCOPED_TRACE(lines[i]);
        if (c[station] == "1") {
            // The inflow itself: its peak is QMAX in every member.
            EXPECT_EQ(c[convergence], "within resolution");
            EXPECT_EQ(c[fine], "300.000");
            continue;
        }
        ASSERT_EQ(c[convergence], "monotone");
        const double p = std::stod(c[order]);
        EXPECT_GE(p, 0.5);
        EXPECT_LE(p, 2.5);
    }
    EXPECT_EQ(peaks, 6);
    EXPECT_NE(r.out.find("the case's own run (100 reaches, DT = 5 s) is the coarse member of the time family"),
              std::string::npos);
    EXPECT_NE(r.out.find("space-time family: 25 reaches at DT = 20 s, 50 reaches at DT = 10 s, 100 reaches at "
                         "DT = 5 s; rows every 20 s"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("the peak discharge converged at every station compared, in both families"), std::string::npos);
    EXPECT_NE(r.out.find("6 runs on 2 workers in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s for one run of the case among them; the figures are in " + dir.file("out/verify.csv")),
              std::string::npos)
        << r.out;

    // Resumed in the same folder, nothing runs again and the figures are the same.
    const std::string csv = readFile(dir.file("out/verify.csv"));
    const auto again = verify(dir.file("wide.toml"), dir.file("out"), true);
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(readFile(dir.file("out/verify.csv")), csv);
    EXPECT_EQ(again.err.find("normal end"), std::string::npos) << again.err;
}

// 99 reaches can be neither refined twice nor coarsened: the space-time family
// is said not possible for each variant of the sweep, and the status is 3.
TEST(SweepVerify, FamilyThatCannotBeMadeIsSaid) {
    TempDir dir;
    writeFile(dir.file("odd.toml"), wideCase("99", "[1, 41, 100]", "[sweep]\nn = [0.03, 0.035]\n"));
    const auto r = verify(dir.file("odd.toml"), dir.file("out"));
    EXPECT_EQ(r.exitStatus, 3) << r.out << r.err;
    for (const char* v : {"n-0.03", "n-0.035"}) {
        EXPECT_NE(r.out.find(std::string(v) + ", space-time family: not possible: the grid of 99 reaches can be "
                                              "neither refined twice"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(std::string(v) + ", time family: 99 reaches at DT = 5 s"), std::string::npos);
    }
    const std::vector<std::string> lines = linesOf(readFile(dir.file("out/verify.csv")));
    ASSERT_EQ(lines.size(), 1u + 2 * 2 * 3 * 5);
    int notPossible = 0;
    for (const std::string& line : lines) notPossible += cellsOf(line)[convergence] == "not possible";
    EXPECT_EQ(notPossible, 2 * 3 * 5);
}

// Refined in space and time with DT/DX kept, the trapezoid at DT = 2 s stops on
// the Courant test at 80 reaches: that family has no figures, the time family
// has them.
TEST(SweepVerify, FamilyWithAStoppedMemberHasNoFigures) {
    TempDir dir;
    writeFile(dir.file("trapezoid.toml"), test::trapezoidCase());
    const auto r = verify(dir.file("trapezoid.toml"), dir.file("out"));
    EXPECT_EQ(r.exitStatus, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("  no figures: not every member ended normally: fine member (80 reaches, DT = 0.5 s): "
                         "Courant stop\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("the peak discharge did not converge: space-time family (stopped)\n"), std::string::npos);
    const std::vector<std::string> lines = linesOf(readFile(dir.file("out/verify.csv")));
    ASSERT_EQ(lines.size(), 1u + 2 * 3 * 5);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> c = cellsOf(lines[i]);
        SCOPED_TRACE(lines[i]);
        if (c[family] == "space-time") {
            EXPECT_EQ(c[convergence], "stopped");
            EXPECT_EQ(c[fine], "");  // a stopped member shows no figure
        } else {
            EXPECT_NE(c[convergence], "stopped");
        }
    }
}

TEST(SweepVerify, Refusals) {
    TempDir dir;
    const std::string casePath = dir.file("case.toml");
    writeFile(casePath, test::trapezoidCase("step = \"DTMAX\"\nduration = 3600\n"));
    auto r = verify(casePath, dir.file("a"));
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "canal-sweep: " + casePath +
                         ": time.step: verify halves the step, which needs it in seconds or as DTMAX/k with k above "
                         "1, not DTMAX itself\n");
    EXPECT_EQ(r.out, "");

    writeFile(casePath, test::trapezoidCase());
    std::filesystem::create_directory(dir.file("b"));
    writeFile(dir.file("b/something"), "kept\n");
    r = verify(casePath, dir.file("b"));
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "canal-sweep: " + dir.file("b") + ": the folder is not empty (give --resume to finish the sweep it holds)\n");
    EXPECT_EQ(readFile(dir.file("b/something")), "kept\n");
    // Nor are the runs of a sweep of other variants resumed.
    writeFile(dir.file("other.toml"), test::trapezoidCase("step = 1\nduration = 3600\n"));
    ASSERT_EQ(runExecutable({CANAL_SWEEP_EXE, "run", dir.file("other.toml"), "-o", dir.file("c"), "--canal", CANAL_EXE},
                            {}, {})
                  .exitStatus,
              0);
    r = verify(dir.file("other.toml"), dir.file("c"), true);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("the folder holds no sweep of these variants"), std::string::npos) << r.err;

    r = runExecutable({CANAL_SWEEP_EXE, "verify", casePath, "--canal", CANAL_EXE}, {}, {});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("--output is required"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace canal::sweep
