// Sweeps run for real with the built canal: the variant folders, the table,
// failures as lines, the folder rules, interruption and resumption, and the
// same table through plan, GNU parallel and collect.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/file_descriptor.hpp"
#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The columns of a CSV line (no quoted cells in these tables).
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = line.find(',', begin);
        cells.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return cells;
        begin = end + 1;
    }
}

std::size_t column(const std::string& header, const std::string& name) {
    auto cells = cellsOf(header);
    return static_cast<std::size_t>(std::find(cells.begin(), cells.end(), name) - cells.begin());
}

// Each variant's folder holds answers.txt, with the step canal was given in
// seconds, and canal run on it again in a fresh folder writes the same
// results, console and dialogue log, byte for byte. The table has a line per
// variant and station, in the order of the sweep.
TEST(SweepRun, VariantFoldersReplayAndTheTableHasAllStations) {
    TempDir dir;
    writeFile(dir.file("case.toml"),
              trapezoidCase("step = \"DTMAX/8\"\nduration = 3600\n", "[sweep]\nn = [0.02, 0.025, 0.03]\n"));
    auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "-j", "3"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    const auto lines = linesOf(readFile(dir.file("out/summary.csv")));
    ASSERT_EQ(lines.size(), 1u + 3 * 3);
    const std::string& header = lines[0];
    EXPECT_EQ(header.rfind("variant,n,exit_status,ending,DT_s,station,node,", 0), 0u) << header;
    const char* names[] = {"n-0.02", "n-0.025", "n-0.03"};
    for (std::size_t v = 0; v < 3; ++v) {
        const std::string folder = dir.file("out/") + names[v];
        const std::string answers = readFile(folder + "/answers.txt");
        const auto answerLines = linesOf(answers);
        ASSERT_EQ(answerLines.size(), 17u) << answers;
        EXPECT_NE(answerLines[11], "DTMAX/8");
        EXPECT_EQ(answerLines[11].find_first_not_of("0123456789."), std::string::npos) << answerLines[11];

        TempDir replay;
        auto again = runExecutable({CANAL_EXE}, answers, replay.path());
        EXPECT_EQ(again.exitStatus, 0);
        EXPECT_EQ(readFile(replay.file("results.txt")), readFile(folder + "/results.txt"));
        EXPECT_EQ(again.out, readFile(folder + "/console.txt"));
        EXPECT_EQ(readFile(replay.file("DIALOG.DAT")), readFile(folder + "/DIALOG.DAT"));

        for (std::size_t k = 0; k < 3; ++k) {
            auto cells = cellsOf(lines[1 + 3 * v + k]);
            EXPECT_EQ(cells[0], names[v]);
            EXPECT_EQ(cells[column(header, "ending")], "normal end");
            EXPECT_EQ(cells[column(header, "station")], std::to_string(k + 1));
            EXPECT_EQ(cells[column(header, "stability")], "stable");
        }
        // The attenuation and travel time from the station before stand on
        // the downstream station's row; those from the inflow peak (30 m3/s
        // at 600 s) on every row but node 1's, the inflow itself.
        auto up = cellsOf(lines[1 + 3 * v]), down = cellsOf(lines[2 + 3 * v]);
        const double qUp = std::stod(up[column(header, "peak_Q_m3s")]);
        const double qDown = std::stod(down[column(header, "peak_Q_m3s")]);
        const double tUp = std::stod(up[column(header, "peak_time_s")]);
        const double tDown = std::stod(down[column(header, "peak_time_s")]);
        EXPECT_NEAR(std::stod(down[column(header, "attenuation_pct")]), (qUp - qDown) / qUp * 100, 0.005);
        EXPECT_NEAR(std::stod(down[column(header, "travel_time_s")]), tDown - tUp, 0.005);
        EXPECT_NEAR(std::stod(down[column(header, "inflow_attenuation_pct")]), (30 - qDown) / 30 * 100, 0.005);
        EXPECT_NEAR(std::stod(down[column(header, "inflow_travel_time_s")]), tDown - 600, 0.005);
        for (const char* name : {"attenuation_pct", "travel_time_s", "inflow_attenuation_pct", "inflow_travel_time_s"})
            EXPECT_EQ(up[column(header, name)], "") << name;
        EXPECT_GT(qUp, qDown);
    }
}

// The header line of the table, whole.
TEST(SweepRun, TheHeaderLineOfTheTable) {
    TempDir dir;
    writeFile(dir.file("case.toml"), trapezoidCase("step = 2\nduration = 60\n", "[sweep]\nn = [0.02, 0.03]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("out")}).exitStatus, 0);
    EXPECT_EQ(linesOf(readFile(dir.file("out/summary.csv")))[0],
              "variant,n,exit_status,ending,DT_s,station,node,x_m,peak_Q_m3s,peak_time_s,largest_H_m,"
              "attenuation_pct,travel_time_s,inflow_attenuation_pct,inflow_travel_time_s,flood_volume_m3,"
              "flood_passed,oscillation,stability,step_trials,step_half_difference_pct");
}

// The trapezoid at a quarter of its DTMAX stops on the Courant test at once:
// one row of the base flow. No peak, no flood figure, the largest depth as
// the row shows it, and a stability not judged.
TEST(SweepRun, ARunStoppedAtOnceHasNoFloodFigures) {
    TempDir dir;
    writeFile(dir.file("case.toml"), trapezoidCase("step = \"DTMAX/4\"\nduration = 3600\n"));
    EXPECT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("out")}).exitStatus, 3);
    const auto lines = linesOf(readFile(dir.file("out/summary.csv")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "case,2,Courant stop,6.427,1,1,0.000,,,1.200,,,,,,no,0.00,not judged,,");
    EXPECT_EQ(lines[2], "case,2,Courant stop,6.427,2,11,1000.000,,,1.200,,,,,,no,0.00,not judged,,");
    EXPECT_EQ(lines[3], "case,2,Courant stop,6.427,3,21,2000.000,,,1.200,,,,,,no,0.00,not judged,,");
}

// A Courant stop is a line of the table with its ending and canal's exit
// status, and the sweep says so with exit status 3.
TEST(SweepRun, FailedVariantsAreLinesOfTheTable) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\nstep = [1, 5]\n"));
    auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
    EXPECT_EQ(result.exitStatus, 3) << result.err;
    const auto lines = linesOf(readFile(dir.file("out/summary.csv")));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1].rfind("step-1,1,0,normal end,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[4].rfind("step-5,5,2,Courant stop,", 0), 0u) << lines[4];
}

// A smooth run and one canal ends normally but canal-results finds
// unstable (the channel of the shipped unstable example at 2 s, cured at
// 0.75 s): only the first ended normally, exit 3.
TEST(SweepRun, StableAndUnstableTogether) {
    TempDir dir;
    std::string text = readFile(std::string(CANAL_SOURCE_DIR) + "/examples/unstable.toml");
    text += "\n[sweep]\nstep = [0.75, 2]\n";
    writeFile(dir.file("case.toml"), text);
    auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
    EXPECT_EQ(result.exitStatus, 3) << result.err;
    EXPECT_EQ(linesOf(result.err).back(),
              "canal-sweep: 2 variants: 1 ended normally, 1 did not; the table is " + dir.file("out") + "/summary.csv");
    const auto lines = linesOf(readFile(dir.file("out/summary.csv")));
    // Each station's line of a variant starts with its ending; canal-results
    // finds the oscillation downstream, at some station of step-2.
    const struct {
        const char* start;  // the variant, its step, canal's status, the ending
        bool someUnstable;  // a station line ends ",unstable" and the two empty cells of a step not "auto"
    } expected[] = {{"step-0.75,0.75,0,normal end,", false}, {"step-2,2,0,\"normal end, unstable\",", true}};
    for (const auto& e : expected) {
        const std::string variant = std::string(e.start).substr(0, std::string(e.start).find(',') + 1);
        std::size_t stations = 0, unstable = 0;
        for (const std::string& line : lines) {
            if (line.rfind(variant, 0) != 0) continue;
            ++stations;
            EXPECT_EQ(line.rfind(e.start, 0), 0u) << line;
            unstable += line.size() > 11 && line.substr(line.size() - 11) == ",unstable,,";
        }
        EXPECT_EQ(stations, 3u) << e.start;
        EXPECT_EQ(unstable > 0, e.someUnstable) << e.start;
    }
}

// --resume compares the case whole: a case file that is the folder's copy
// cut short (here the fall 400 s is now 40 s, the last line without its
// line end) is another case, refused.
TEST(SweepRun, ResumeRefusesACaseThatIsAPrefixOfTheFoldersCopy) {
    TempDir dir;
    std::string text = smallCase("");
    const std::string inflow = "[inflow]\nrise = 20\npeak = 6\nfall = 40\n";
    text.erase(text.find(inflow), inflow.size());
    text = "[sweep]\npeak = [4, 5]\n" + text + "[inflow]\nrise = 20\npeak = 6\nfall = 40";
    writeFile(dir.file("long.toml"), text + "0");
    writeFile(dir.file("short.toml"), text);
    ASSERT_EQ(sweep({"run", dir.file("long.toml"), "-o", dir.file("out")}).exitStatus, 0);
    fs::remove(dir.file("out/peak-5/status.txt"));
    auto resumed = sweep({"run", dir.file("short.toml"), "-o", dir.file("out"), "--resume"});
    EXPECT_EQ(resumed.exitStatus, 2) << resumed.err;
    EXPECT_NE(resumed.err.find("a sweep of another case"), std::string::npos) << resumed.err;
    EXPECT_FALSE(fs::exists(dir.file("out/peak-5/status.txt")));
}

// A resumed sweep that stops on a failure counts the variants finished
// before it with those it finished: here canal finds the disk full on the
// one variant left (a --canal that says so), so 2 of 3 are kept, the third
// is left unfinished and no table is written.
TEST(SweepRun, AResumeThatStopsCountsTheVariantsFinishedBefore) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("out")}).exitStatus, 0);
    fs::remove(dir.file("out/summary.csv"));
    fs::remove(dir.file("out/peak-6/status.txt"));
    writeFile(dir.file("canal"),
              "#!/bin/sh\necho 'run-time error F6413: WRITE(r.txt) - no space left on the disk' >&2\nexit 1\n");
    fs::permissions(dir.file("canal"), fs::perms::owner_all);
    auto result = runExecutable({CANAL_SWEEP_EXE, "run", dir.file("case.toml"), "-o", dir.file("out"), "--resume",
                                 "--canal", dir.file("canal")});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(linesOf(result.err).back(), "canal-sweep: stopped: 2 of 3 variants finished and kept in " +
                                              dir.file("out") + "; run again with --resume to finish the rest");
    EXPECT_FALSE(fs::exists(dir.file("out/peak-6/status.txt")));
    EXPECT_FALSE(fs::exists(dir.file("out/summary.csv")));
}

// collect on a folder that is not there, or is not a folder, refuses it:
// exit 2, one line.
TEST(SweepRun, CollectRefusesWhatIsNoFolder) {
    TempDir dir;
    writeFile(dir.file("file"), "not a folder\n");
    for (const std::string& path : {dir.file("none"), dir.file("file"), dir.file("file/below")}) {
        auto result = sweep({"collect", path});
        EXPECT_EQ(result.exitStatus, 2) << path << result.err;
        EXPECT_EQ(result.err.rfind("canal-sweep: " + path + ": ", 0), 0u) << result.err;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    }
}

// An output folder that holds anything is refused, unless --resume, which
// runs only the variants without a finished result and then writes the
// whole table; --resume on another sweep's folder is refused.
TEST(SweepRun, FolderRulesAndResume) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6, 7]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("out")}).exitStatus, 0);
    const std::string table = readFile(dir.file("out/summary.csv"));

    auto again = sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
    EXPECT_EQ(again.exitStatus, 2);
    EXPECT_EQ(again.err, "canal-sweep: " + dir.file("out") +
                             ": the folder is not empty (give --resume to finish the sweep it holds)\n");

    // peak-6 never finished: its status is gone, what it wrote stays.
    fs::remove(dir.file("out/peak-6/status.txt"));
    fs::remove(dir.file("out/summary.csv"));
    auto resumed = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"});
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_EQ(linesOf(resumed.err).front(), "4/4 peak-6: normal end");
    EXPECT_EQ(readFile(dir.file("out/summary.csv")), table);

    writeFile(dir.file("other.toml"), smallCase("[sweep]\npeak = [4, 5]\n"));
    auto other = sweep({"run", dir.file("other.toml"), "-o", dir.file("out"), "--resume"});
    EXPECT_EQ(other.exitStatus, 2);
    EXPECT_NE(other.err.find("no sweep of these variants"), std::string::npos) << other.err;

    // The same variants of another channel would mix two studies in one
    // table: refused, and the folder's copy of its case stays.
    const std::string held = readFile(dir.file("out/case.toml"));
    std::string steeper = smallCase("[sweep]\npeak = [4, 5, 6, 7]\n");
    steeper.replace(steeper.find("Jf = 0.001"), 10, "Jf = 0.002");
    writeFile(dir.file("steeper.toml"), steeper);
    fs::remove(dir.file("out/peak-6/status.txt"));
    other = sweep({"run", dir.file("steeper.toml"), "-o", dir.file("out"), "--resume"});
    EXPECT_EQ(other.exitStatus, 2);
    EXPECT_NE(other.err.find("a sweep of another case (" + dir.file("out/case.toml") + " differs from " +
                             dir.file("steeper.toml")),
              std::string::npos)
        << other.err;
    EXPECT_EQ(readFile(dir.file("out/case.toml")), held);
    EXPECT_FALSE(fs::exists(dir.file("out/peak-6/status.txt")));

    // A folder another canal-sweep works in (its lock held here) is refused,
    // as is an output that is a file; plan makes new sweeps only.
    common::FileDescriptor lock(::open(dir.file("out").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(lock);
    ASSERT_EQ(::flock(lock.get(), LOCK_EX), 0);
    auto busy = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"});
    lock.reset();
    EXPECT_EQ(busy.exitStatus, 2);
    EXPECT_EQ(busy.err, "canal-sweep: " + dir.file("out") + ": another canal-sweep is working in this folder\n");
    EXPECT_FALSE(fs::exists(dir.file("out/peak-6/status.txt")));
    auto file = sweep({"run", dir.file("case.toml"), "-o", dir.file("case.toml")});
    EXPECT_EQ(file.exitStatus, 2);
    EXPECT_EQ(file.err, "canal-sweep: " + dir.file("case.toml") + ": not a folder\n");
    auto plan = sweep({"plan", dir.file("case.toml"), "-o", dir.file("out")});
    EXPECT_EQ(plan.exitStatus, 2);
    EXPECT_EQ(plan.err, "canal-sweep: " + dir.file("out") +
                            ": the folder is not empty (plan makes a new sweep: name a new or empty folder)\n");

    // A status that cannot be read is no normal end.
    writeFile(dir.file("out/peak-6/status.txt"), "garbage\n");
    auto collected = sweep({"collect", dir.file("out")});
    EXPECT_EQ(collected.exitStatus, 3);
    EXPECT_NE(readFile(dir.file("out/summary.csv")).find("peak-6,6,-1,status.txt unreadable,"), std::string::npos)
        << readFile(dir.file("out/summary.csv"));
}

TEST(SweepRun, MissingOrUnusableCanal) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase(""));
    writeFile(dir.file("canal"), "not a program");
    for (const std::string& canal : {dir.file("none"), dir.file("canal"), dir.path()}) {
        auto result = runExecutable({CANAL_SWEEP_EXE, "run", dir.file("case.toml"), "-o", dir.file("out"), "--canal", canal});
        EXPECT_EQ(result.exitStatus, 1) << canal;
        EXPECT_EQ(result.err.rfind("canal-sweep: --canal " + canal + ": ", 0), 0u) << result.err;
        EXPECT_FALSE(fs::exists(dir.file("out")));
    }
}

// Ctrl+C (SIGINT) stops the children and keeps the finished variants; no
// table is written; --resume runs the rest, and the table is the one an
// uninterrupted sweep gives.
TEST(SweepRun, InterruptKeepsFinishedVariantsAndResumeCompletes) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase(peakList(400)));
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(errPipe[1], STDERR_FILENO);
        close(errPipe[0]);
        execl(CANAL_SWEEP_EXE, CANAL_SWEEP_EXE, "run", dir.file("case.toml").c_str(), "-o", dir.file("out").c_str(),
              "-j", "2", "--canal", CANAL_EXE, nullptr);
        _exit(127);
    }
    close(errPipe[1]);
    // What the sweep writes, until `done` holds, the pipe closes or bound(60)
    // seconds pass; a sweep that is stuck is killed, and the test fails.
    std::string err;
    auto readUntil = [&](auto done) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(canal::test::bound(60.0));
        char block[4096];
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{errPipe[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                kill(pid, SIGKILL);
                return false;
            }
            const ssize_t got = read(errPipe[0], block, sizeof block);
            if (got <= 0) return true;
            err.append(block, static_cast<std::size_t>(got));
        }
        return true;
    };
    const bool started = readUntil([&] { return err.find("20/400") != std::string::npos; });
    if (started) kill(pid, SIGINT);
    const bool ended = started && readUntil([] { return false; });
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "no 20th variant within " << canal::test::bound(60.0) << " s: " << err;
    ASSERT_TRUE(ended) << "the sweep did not stop within " << canal::test::bound(60.0) << " s of Ctrl+C: " << err;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(err.find("canal-sweep: interrupted: "), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.file("out/summary.csv")));
    std::size_t finished = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("out")))
        finished += fs::exists(entry.path() / "status.txt");
    EXPECT_GE(finished, 20u);
    EXPECT_LT(finished, 400u);

    auto resumed = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"});
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_EQ(linesOf(resumed.err).size(), 400 - finished + 1);
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("whole")}).exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("out/summary.csv")), readFile(dir.file("whole/summary.csv")));
}

// The same case through run, and through plan, GNU parallel on jobs.txt and
// collect, gives the same table; the folder's name has a blank and a quote,
// which the commands of jobs.txt must carry.
TEST(SweepRun, PlanParallelCollectGivesTheSameTable) {
    TempDir dir;
    writeFile(dir.file("case.toml"),
              trapezoidCase("step = \"DTMAX/8\"\nduration = 1200\n", "[sweep]\nn = [0.02, 0.03]\npeak = [20, 40]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("run")}).exitStatus, 0);
    const std::string planned = dir.file("it's planned");
    auto plan = sweep({"plan", dir.file("case.toml"), "-o", planned});
    ASSERT_EQ(plan.exitStatus, 0) << plan.err;
    EXPECT_EQ(linesOf(readFile(planned + "/jobs.txt")).size(), 4u);
    // A line end in the folder's name would split a job in two, or make the
    // rest of the name a command of slurm.sh: refused, nothing made.
    const std::string split = dir.file("split\ntouch injected\n");
    plan = sweep({"plan", dir.file("case.toml"), "-o", split});
    EXPECT_EQ(plan.exitStatus, 2);
    EXPECT_NE(plan.err.find(": a name with a line end cannot stand in jobs.txt"), std::string::npos) << plan.err;
    EXPECT_FALSE(fs::exists(split));
    for (const char* v : {"n-0.02_peak-20", "n-0.03_peak-40"})
        EXPECT_EQ(readFile(planned + "/" + v + "/answers.txt"), readFile(dir.file("run/") + v + "/answers.txt")) << v;
    EXPECT_FALSE(fs::exists(planned + "/summary.csv"));

    // Not run yet: every variant is a "not run" line.
    auto early = sweep({"collect", planned});
    EXPECT_EQ(early.exitStatus, 3);
    EXPECT_NE(readFile(planned + "/summary.csv").find(",,not run,"), std::string::npos);

    auto parallel = runExecutable({"/usr/bin/env", "parallel", "--will-cite", "--jobs", "4", "::::", planned + "/jobs.txt"});
    ASSERT_EQ(parallel.exitStatus, 0) << parallel.err;
    auto collect = sweep({"collect", planned});
    EXPECT_EQ(collect.exitStatus, 0) << collect.err;
    EXPECT_EQ(readFile(planned + "/summary.csv"), readFile(dir.file("run/summary.csv")));
}

// slurm.sh gives each task of its array a share of jobs.txt: the tasks run
// one after the other here, as Slurm would run them anywhere, cover every
// variant once.
TEST(SweepRun, SlurmTasksShareTheJobs) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6, 7, 8]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("run")}).exitStatus, 0);
    ASSERT_EQ(sweep({"plan", dir.file("case.toml"), "-o", dir.file("planned")}).exitStatus, 0);
    const std::string script = readFile(dir.file("planned/slurm.sh"));
    ASSERT_NE(script.find("#SBATCH --array=0-4\n"), std::string::npos) << script;
    for (int task = 0; task < 5; ++task) {
        auto result = runExecutable({"/usr/bin/env", "SLURM_ARRAY_TASK_ID=" + std::to_string(task), "/bin/sh",
                                     dir.file("planned/slurm.sh")});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        std::size_t finished = 0;
        for (const auto& entry : fs::directory_iterator(dir.file("planned")))
            finished += fs::exists(entry.path() / "status.txt");
        EXPECT_EQ(finished, static_cast<std::size_t>(task + 1));
    }
    EXPECT_EQ(sweep({"collect", dir.file("planned")}).exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("planned/summary.csv")), readFile(dir.file("run/summary.csv")));
}

// The job array has a task a variant up to 1000 tasks, Slurm's usual
// largest array; above, 1000 tasks share the lines.
TEST(SweepRun, SlurmArraysStopAtAThousandTasks) {
    for (int variants : {999, 1000, 1001}) {
        TempDir dir;
        writeFile(dir.file("case.toml"), smallCase(peakList(variants)));
        ASSERT_EQ(sweep({"plan", dir.file("case.toml"), "-o", dir.file("planned")}).exitStatus, 0);
        const std::string script = readFile(dir.file("planned/slurm.sh"));
        const int tasks = std::min(variants, 1000);
        EXPECT_NE(script.find("#SBATCH --array=0-" + std::to_string(tasks - 1) + "\n"), std::string::npos) << variants;
        EXPECT_NE(script.find(" -v tasks=" + std::to_string(tasks) + " "), std::string::npos) << variants;
        EXPECT_EQ(linesOf(readFile(dir.file("planned/jobs.txt"))).size(), static_cast<std::size_t>(variants));
    }
}

// On a terminal the progress is a bar redrawn in place; otherwise a line
// per finished variant.
TEST(SweepRun, ProgressBarOnATerminal) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6]\n"));
    canal::test::PtyChild child({CANAL_SWEEP_EXE, "run", dir.file("case.toml"), "-o", dir.file("out"), "--canal", CANAL_EXE});
    auto result = child.finish();
    EXPECT_EQ(result.exitStatus, 0) << child.transcript();
    EXPECT_NE(child.transcript().find("\r[########################################] 3/3 variants"), std::string::npos)
        << child.transcript();
    EXPECT_EQ(child.transcript().find("peak-4: normal end"), std::string::npos);

    auto plain = sweep({"run", dir.file("case.toml"), "-o", dir.file("plain")});
    EXPECT_EQ(linesOf(plain.err).size(), 4u) << plain.err;
    EXPECT_EQ(plain.err.find('\r'), std::string::npos);

    // A variant choosing its "auto" step is said on the bar, and no longer
    // once it has.
    writeFile(dir.file("auto.toml"), trapezoidCase("step = \"auto\"\nduration = 3600\n"));
    canal::test::PtyChild chooser({CANAL_SWEEP_EXE, "run", dir.file("auto.toml"), "-o", dir.file("auto"), "--canal", CANAL_EXE});
    EXPECT_EQ(chooser.finish().exitStatus, 0) << chooser.transcript();
    const std::string shown = chooser.transcript();
    const std::size_t choosing = shown.find("] 0/1 variants, 1 choosing the step by trial runs");
    EXPECT_NE(choosing, std::string::npos) << shown;
    EXPECT_NE(shown.find("\r[........................................] 0/1 variants\x1b[K", choosing), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("] 1/1 variants"), std::string::npos) << shown;
}

TEST(SweepRun, CommandLine) {
    auto help = runExecutable({CANAL_SWEEP_EXE, "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* word : {"answers", "run", "plan", "collect"}) EXPECT_NE(help.out.find(word), std::string::npos);
    auto version = runExecutable({CANAL_SWEEP_EXE, "--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.rfind("canal-sweep ", 0), 0u);
    // Into a full device neither is a success.
    for (const char* option : {"--help", "--version"}) {
        auto full = runExecutable({"/bin/sh", "-c", "exec \"$0\" \"$1\" > /dev/full", CANAL_SWEEP_EXE, option});
        EXPECT_EQ(full.exitStatus, 1) << option;
        EXPECT_EQ(full.err, "canal-sweep: standard output: No space left on device\n") << option;
    }
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"walk"}, {"run"}, {"run", "case.toml", "-j", "0"}, {"run", "case.toml", "--fast"}, {"plan", "case.toml"}};
    for (auto args : wrong) {
        args.insert(args.begin(), CANAL_SWEEP_EXE);
        auto result = runExecutable(args);
        EXPECT_EQ(result.exitStatus, 2) << args.size();
        EXPECT_EQ(result.err.rfind("canal-sweep: ", 0), 0u) << result.err;
    }
}

}  // namespace
}  // namespace canal::sweep

namespace canal::sweep {
namespace {

// A small file system of its own, where one can be made (root only).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& path) : path_(path) {
        fs::create_directory(path);
        mounted_ = runExecutable({"/bin/mount", "-t", "tmpfs", "-o", "size=400k", "tmpfs", path}).exitStatus == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) runExecutable({"/bin/umount", path_});
    }
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// A full disk stops the sweep with one line and exit status 1: no table,
// every variant that has its status has its whole report, and --resume
// finishes once there is room.
TEST(SweepRun, FullDiskStopsWithFinishedVariantsKept) {
    TempDir dir;
    SmallFileSystem small(dir.file("small"));
    if (!small.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    writeFile(dir.file("case.toml"), trapezoidCase("step = 2\nduration = 3600\n", "[sweep]\npeak = [" + [] {
        std::string list;
        for (int i = 0; i < 100; ++i) list += (i ? ", " : "") + std::to_string(20 + i);
        return list;
    }() + "]\n"));
    auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("small/out")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.find("No space left on device") != std::string::npos ||
                result.err.find("no space left on the disk") != std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("run again with --resume"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir.file("small/out/summary.csv")));
    std::size_t finished = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("small/out"))) {
        if (!fs::exists(entry.path() / "status.txt")) continue;
        ++finished;
        EXPECT_NE(readFile(entry.path() / "results.txt").find(" FIM NORMAL DO PROGRAMA"), std::string::npos)
            << entry.path();
    }
    EXPECT_LT(finished, 100u);

    fs::copy(dir.file("small/out"), dir.file("out"), fs::copy_options::recursive);
    auto resumed = sweep({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"});
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err;
}

// A file-size limit (ulimit -f) is a file that cannot be written, told in a
// line with exit status 1, not a death by the signal with the table half
// written: the small runs fit, the table of 400 variants does not.
TEST(SweepRun, AFileSizeLimitIsAFailureToWrite) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase(peakList(400)));
    auto result = runExecutable({"/bin/sh", "-c", "ulimit -f 100 && exec \"$0\" run \"$1\" -o \"$2\" --canal \"$3\"",
                                 CANAL_SWEEP_EXE, dir.file("case.toml"), dir.file("out"), CANAL_EXE});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find(dir.file("out/summary.csv") + ": File too large\n"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir.file("out/summary.csv")));
    EXPECT_FALSE(fs::exists(dir.file("out/summary.csv.part")));

    // The same for plan, whose jobs.txt of 400 lines does not fit.
    result = runExecutable({"/bin/sh", "-c", "ulimit -f 100 && exec \"$0\" plan \"$1\" -o \"$2\" --canal \"$3\"",
                            CANAL_SWEEP_EXE, dir.file("case.toml"), dir.file("planned"), CANAL_EXE});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find(dir.file("planned/jobs.txt") + ": File too large\n"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir.file("planned/jobs.txt.part")));
}

// A plan that fails half-way (the second channel's probe shows no DTMAX)
// leaves no jobs.txt or slurm.sh to run, no file half written and no
// probe's folder: one line and exit 1.
TEST(SweepRun, APlanThatFailsHalfWayLeavesNothingToRun) {
    TempDir dir;
    writeFile(dir.file("case.toml"),
              trapezoidCase("step = \"DTMAX/8\"\nduration = 1200\n", "[sweep]\nn = [0.02, 0.03, 0.04]\n"));
    writeFile(dir.file("canal"), "#!/bin/sh\nif [ -e '" + dir.file("once") + "' ]; then exec '" + CANAL_EXE +
                                     "' > /dev/null; fi\ntouch '" + dir.file("once") + "'\nexec '" + CANAL_EXE + "'\n");
    fs::permissions(dir.file("canal"), fs::perms::owner_all);
    auto result = runExecutable(
        {CANAL_SWEEP_EXE, "plan", dir.file("case.toml"), "-o", dir.file("planned"), "--canal", dir.file("canal")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "canal-sweep: " + dir.file("case.toml") +
                              ": time.step: canal showed no readable DTMAX for these answers (variant n-0.03)\n");
    for (const char* left : {"jobs.txt", "slurm.sh", ".probe"}) EXPECT_FALSE(fs::exists(dir.file("planned/") + left));
    for (const auto& entry : fs::recursive_directory_iterator(dir.file("planned")))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// The exit status and the note of collect for mixtures of variants that
// ended normally, did not, or did not run: 0 only when every one ended
// normally, 3 as soon as one did not or did not run.
TEST(SweepRun, CollectTellsEveryMixture) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6, 7]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("run")}).exitStatus, 0);
    enum Change { none, notRun, garbage, killed, noReport };
    const struct {
        std::vector<Change> changes;  // for peak-4 .. peak-7
        int status;
        std::string counts;
    } mixtures[] = {
        {{none, none, none, none}, 0, "4 ended normally, 0 did not"},
        {{none, notRun, none, none}, 3, "3 ended normally, 0 did not, 1 not run"},
        {{garbage, none, none, none}, 3, "3 ended normally, 1 did not"},
        {{none, none, none, killed}, 3, "3 ended normally, 1 did not"},
        {{none, none, noReport, none}, 3, "3 ended normally, 1 did not"},
        {{notRun, notRun, notRun, notRun}, 3, "0 ended normally, 0 did not, 4 not run"},
        {{notRun, garbage, noReport, none}, 3, "1 ended normally, 2 did not, 1 not run"},
    };
    for (const auto& m : mixtures) {
        const std::string out = dir.file("out");
        fs::remove_all(out);
        fs::copy(dir.file("run"), out, fs::copy_options::recursive);
        for (std::size_t v = 0; v < 4; ++v) {
            const std::string folder = out + "/peak-" + std::to_string(4 + v);
            if (m.changes[v] == notRun) fs::remove(folder + "/status.txt");
            if (m.changes[v] == garbage) writeFile(folder + "/status.txt", "0 but not quite\n");
            if (m.changes[v] == killed) writeFile(folder + "/status.txt", "137\n");
            if (m.changes[v] == noReport) fs::remove(folder + "/r.txt");
        }
        auto result = sweep({"collect", out});
        EXPECT_EQ(result.exitStatus, m.status) << m.counts << result.err;
        EXPECT_EQ(result.err, "canal-sweep: 4 variants: " + m.counts + "; the table is " + out + "/summary.csv\n");
    }
}

// A relative step waits for the DTMAX canal shows; a --canal whose output
// goes elsewhere never shows it: its answers end there, and the variant is a
// failed one instead of a sweep waiting for ever.
// A sweep of two peaks with the step DTMAX/4, in DIR/out, run by a --canal
// that is the shell script `script`; a sweep that hangs is ended at 60 s.
canal::test::ChildResult relativeStepSweep(const TempDir& dir, const std::string& script) {
    std::string text = smallCase("[sweep]\npeak = [4, 5]\n");
    text.replace(text.find("step = 1"), 8, "step = \"DTMAX/4\"");
    writeFile(dir.file("case.toml"), text);
    writeFile(dir.file("canal"), "#!/bin/sh\n" + script);
    fs::permissions(dir.file("canal"), fs::perms::owner_all);
    const std::string limit = std::to_string(static_cast<int>(canal::test::bound(60.0)));
    return runExecutable({"/usr/bin/timeout", limit, CANAL_SWEEP_EXE, "run", dir.file("case.toml"), "-o",
                          dir.file("out"), "--canal", dir.file("canal")});
}

TEST(SweepRun, ACanalThatShowsNoDTMAXEndsWithItsAnswers) {
    TempDir dir;
    auto result = relativeStepSweep(dir, "exec '" + std::string(CANAL_EXE) + "' > elsewhere.txt\n");
    EXPECT_EQ(result.exitStatus, 3) << result.err;
    EXPECT_NE(result.err.find("peak-4: canal's output ended before it showed DTMAX"), std::string::npos) << result.err;
    EXPECT_NE(readFile(dir.file("out/summary.csv")).find(",run-time failure F6501,"), std::string::npos);
}

// A --canal that writes much before canal's own output (here 3 MB, in
// pieces of every size the pipe gives): DTMAX is still found where it shows,
// the output is kept whole in console.txt, and the step given is a share of it.
TEST(SweepRun, DTMAXIsFoundAfterAnyAmountOfOutput) {
    TempDir dir;
    auto result =
        relativeStepSweep(dir, "head -c 3000000 /dev/zero | tr '\\0' x\nexec '" + std::string(CANAL_EXE) + "'\n");
    EXPECT_NE(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.err.find("DTMAX"), std::string::npos) << result.err;
    for (const char* v : {"peak-4", "peak-5"}) {
        const std::string console = readFile(dir.file("out/") + v + "/console.txt");
        EXPECT_EQ(console.find_first_not_of('x'), 3000000u) << v;
        ASSERT_NE(console.find("DTMAX= DX / (ABS(Uo) + Co) : "), std::string::npos) << v;
        const auto answers = linesOf(readFile(dir.file("out/") + v + "/answers.txt"));
        ASSERT_EQ(answers.size(), 17u) << v;
        EXPECT_GT(std::stod(answers[11]), 0.0) << v;
        EXPECT_EQ(readFile(dir.file("out/") + v + "/answers.txt"), sweep({"answers", dir.file("case.toml"), "--variant", v}).out) << v;
    }
}

// A canal killed alone (kill PID: the sweep itself had no signal) is a
// variant that ended so, a line of the table; the others run on.
TEST(SweepRun, ACanalKilledAloneIsAVariantThatEndedSo) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6]\n"));
    writeFile(dir.file("canal"), "#!/bin/sh\ncase \"$PWD\" in */peak-5) kill -TERM $$ ;; esac\nexec '" +
                                     std::string(CANAL_EXE) + "'\n");
    fs::permissions(dir.file("canal"), fs::perms::owner_all);
    auto result = runExecutable(
        {CANAL_SWEEP_EXE, "run", dir.file("case.toml"), "-o", dir.file("out"), "--canal", dir.file("canal")});
    EXPECT_EQ(result.exitStatus, 3) << result.err;
    EXPECT_EQ(readFile(dir.file("out/peak-5/status.txt")), "143\n");
    const auto lines = linesOf(readFile(dir.file("out/summary.csv")));
    ASSERT_EQ(lines.size(), 8u);  // the header, three stations each, one line for the variant without a report
    const std::size_t ending = column(lines[0], "ending");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = cellsOf(lines[i]);
        EXPECT_EQ(cells.at(ending), cells[0] == "peak-5" ? "killed by signal 15" : "normal end") << lines[i];
    }
}

}  // namespace
}  // namespace canal::sweep
