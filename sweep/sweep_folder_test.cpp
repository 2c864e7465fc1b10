// The sweep's folder under hostile hands: links planted inside it are
// refused before anything is touched, files that are not regular are never
// read (a FIFO would hang the sweep), and collect believes no name that
// variants.csv or the case's copy gives it without checking it.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

namespace fs = std::filesystem;
using namespace test;

// A finished sweep of three variants in DIR/out, its table removed, and a
// victim folder outside it with a precious file of each name.
void finishedSweep(const TempDir& dir) {
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6]\n"));
    ASSERT_EQ(sweep({"run", dir.file("case.toml"), "-o", dir.file("out")}).exitStatus, 0);
    fs::remove(dir.file("out/summary.csv"));
    fs::create_directory(dir.file("victim"));
    for (const char* name : {"r.txt", "answers.txt", "console.txt", "errors.txt", "DIALOG.DAT", "status.txt",
                             "victim.txt"})
        writeFile(dir.file("victim/") + name, "precious\n");
}

// Runs canal-sweep with a bound: a command that hangs fails the test
// (status 124) instead of the suite.
canal::test::ChildResult bounded(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/timeout", "60", CANAL_SWEEP_EXE});
    if (args[3] == "run") args.insert(args.end(), {"--canal", CANAL_EXE});
    return runExecutable(args);
}

// Each name the sweep reads, writes or removes, as a link to the victim's
// file: --resume and collect refuse the folder with one line, exit 2, and
// touch nothing (the victim stays, the link stays, no table).
TEST(SweepFolder, LinksInsideTheFolderAreRefusedAndNothingIsTouched) {
    const struct {
        std::string name;     // the link, in out/
        bool unfinished;      // peak-5 loses its status.txt first
        bool collectToo;      // collect refuses it too
    } links[] = {
        {"peak-5", false, true},
        {"peak-5/r.txt", true, true},
        {"peak-5/console.txt", true, true},
        {"peak-5/errors.txt", true, true},
        {"peak-5/answers.txt", true, true},
        {"peak-5/DIALOG.DAT", true, true},
        {"peak-5/answers.txt.part", true, true},
        {"peak-5/status.txt.part", true, true},
        {"peak-5/status.txt", false, true},
        {"peak-5/step.txt", true, true},
        {"peak-5/trial-1", true, false},   // an "auto" step's trial folder: only run touches it
        {"peak-5/trial-64", true, false},
        {"peak-5/r.txt", false, true},
        {"summary.csv.part", false, true},
        {"summary.csv", false, true},
        {"variants.csv", false, true},
        {"case.toml", false, true},
        {"case.toml.part", false, true},
        {"jobs.txt.part", false, true},
    };
    for (const auto& link : links) {
        for (const std::string command : {"run", "collect"}) {
            if (command == "collect" && !link.collectToo) continue;
            TempDir dir;
            finishedSweep(dir);
            const std::string path = dir.file("out/" + link.name);
            if (link.unfinished) fs::remove(dir.file("out/peak-5/status.txt"));
            fs::remove_all(path);
            const fs::path base = fs::path(link.name).filename();
            const std::string target = link.name == "peak-5" ? dir.file("victim")
                                                             : dir.file("victim/") +
                                                                   (fs::exists(dir.file("victim/" + base.string()))
                                                                        ? base.string()
                                                                        : "victim.txt");
            fs::create_symlink(target, path);
            auto result = command == "run"
                              ? bounded({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"})
                              : bounded({"collect", dir.file("out")});
            EXPECT_EQ(result.exitStatus, 2) << command << " " << link.name << result.err;
            EXPECT_EQ(result.err, "canal-sweep: " + path +
                                      ": a symbolic link (canal-sweep follows no link inside its folder)\n")
                << command << " " << link.name;
            EXPECT_TRUE(fs::is_symlink(path)) << link.name;
            for (const auto& entry : fs::directory_iterator(dir.file("victim")))
                EXPECT_EQ(readFile(entry.path()), "precious\n") << command << " " << link.name << " " << entry.path();
            if (link.name != "summary.csv") {
                EXPECT_FALSE(fs::exists(dir.file("out/summary.csv"))) << link.name;
            }
        }
    }
}

// The folder named with -o, and any folder above it, may be a link.
TEST(SweepFolder, TheOutputFolderAndItsParentsMayBeLinks) {
    TempDir dir;
    writeFile(dir.file("case.toml"), smallCase("[sweep]\npeak = [4, 5, 6]\n"));
    fs::create_directories(dir.file("real/a"));
    fs::create_directories(dir.file("real/b"));
    fs::create_directory_symlink(dir.file("real"), dir.file("parent"));
    fs::create_directory_symlink(dir.file("real/b"), dir.file("direct"));
    for (const std::string& out : {dir.file("parent/a/out"), dir.file("direct")}) {
        auto run = sweep({"run", dir.file("case.toml"), "-o", out});
        EXPECT_EQ(run.exitStatus, 0) << out << run.err;
        EXPECT_EQ(linesOf(readFile(out + "/summary.csv")).size(), 1u + 3 * 3) << out;
        fs::remove(out + "/peak-5/status.txt");
        auto resumed = sweep({"run", dir.file("case.toml"), "-o", out, "--resume"});
        EXPECT_EQ(resumed.exitStatus, 0) << out << resumed.err;
        EXPECT_EQ(sweep({"collect", out}).exitStatus, 0) << out;
    }
}

// What is not a regular file in a finished variant's folder is not read:
// a status.txt that is a FIFO or a folder is "status.txt unreadable", a
// results file so is no report; both are variants that did not end
// normally (exit 3), and neither collect nor --resume waits on them. In a
// variant that is to run again, such a file is refused (canal would write
// into it).
TEST(SweepFolder, FilesThatAreNotRegularAreNotRead) {
    const struct {
        std::string name;
        bool fifo;  // else a folder
        std::string ending;
    } planted[] = {
        {"status.txt", true, "status.txt unreadable"},
        {"status.txt", false, "status.txt unreadable"},
        {"r.txt", true, "no results report"},
        {"r.txt", false, "no results report"},
    };
    for (const auto& p : planted) {
        for (const std::string command : {"run", "collect"}) {
            TempDir dir;
            finishedSweep(dir);
            const std::string path = dir.file("out/peak-5/" + p.name);
            const std::string before = readFile(path);
            fs::remove(path);
            if (p.fifo) {
                ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            } else {
                fs::create_directory(path);
            }
            auto result = command == "run"
                              ? bounded({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"})
                              : bounded({"collect", dir.file("out")});
            EXPECT_EQ(result.exitStatus, 3) << command << " " << p.name << result.err;
            const auto lines = linesOf(readFile(dir.file("out/summary.csv")));
            std::size_t seen = 0;
            for (const std::string& line : lines) {
                if (line.rfind("peak-5,", 0) != 0) continue;
                ++seen;
                EXPECT_NE(line.find("," + p.ending + ","), std::string::npos) << command << " " << line;
            }
            // Without a report, one line for the variant; else one for each station.
            EXPECT_EQ(seen, p.name == "r.txt" ? 1u : 3u) << command << " " << p.name;
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find(",normal end,") != std::string::npos; }),
                      6)
                << command << " " << p.name;
        }
    }
    for (const std::string name : {"r.txt", "console.txt", "errors.txt", "answers.txt", "DIALOG.DAT"}) {
        TempDir dir;
        finishedSweep(dir);
        fs::remove(dir.file("out/peak-5/status.txt"));
        const std::string path = dir.file("out/peak-5/" + name);
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        auto result = bounded({"run", dir.file("case.toml"), "-o", dir.file("out"), "--resume"});
        EXPECT_EQ(result.exitStatus, 2) << name << result.err;
        EXPECT_EQ(result.err, "canal-sweep: " + path + ": not a regular file\n") << name;
        EXPECT_FALSE(fs::exists(dir.file("out/summary.csv"))) << name;
        // collect reads nothing of a variant that has not finished.
        auto collected = bounded({"collect", dir.file("out")});
        EXPECT_EQ(collected.exitStatus, 3) << name << collected.err;
        EXPECT_NE(collected.err.find("2 ended normally, 0 did not, 1 not run"), std::string::npos) << collected.err;
    }
}

// collect takes the variant names of variants.csv only when they are those
// of the case's copy: a name that climbs out of the folder, or is no name a
// variant can have, is refused before anything is read through it; so is a
// results name in the case's copy that canal-sweep would never have run.
TEST(SweepFolder, CollectBelievesNoNameUnchecked) {
    TempDir dir;
    writeFile(dir.file("single.toml"), smallCase(""));
    ASSERT_EQ(sweep({"plan", dir.file("single.toml"), "-o", dir.file("planned")}).exitStatus, 0);
    ASSERT_EQ(readFile(dir.file("planned/variants.csv")), "variant\nsingle\n");
    // Somewhere else, a finished variant that must not be summarised.
    fs::create_directories(dir.file("elsewhere/secret"));
    writeFile(dir.file("elsewhere/secret/status.txt"), "0\n");
    const std::string names[] = {"../elsewhere/secret", "..", ".", "", "a/b", "summary.csv", "case.toml", ".hidden",
                                 "-x", "with blank", std::string(256, 'v')};
    for (const std::string& name : names) {
        writeFile(dir.file("planned/variants.csv"), "variant\n" + name + "\n");
        auto result = sweep({"collect", dir.file("planned")});
        EXPECT_EQ(result.exitStatus, 2) << name << result.err;
        EXPECT_EQ(result.err, "canal-sweep: " + dir.file("planned") +
                                  ": variants.csv does not list the variants of case.toml\n")
            << name;
        EXPECT_FALSE(fs::exists(dir.file("planned/summary.csv"))) << name;
    }
    // Any name the case could have had stands: a case file renamed since.
    writeFile(dir.file("planned/variants.csv"), "variant\nrenamed\n");
    fs::rename(dir.file("planned/single"), dir.file("planned/renamed"));
    auto renamed = sweep({"collect", dir.file("planned")});
    EXPECT_EQ(renamed.exitStatus, 3) << renamed.err;
    EXPECT_EQ(renamed.err, "canal-sweep: 1 variant: 0 ended normally, 0 did not, 1 not run; the table is " +
                               dir.file("planned") + "/summary.csv\n");

    // A results name that leads out of the variant's folder.
    fs::remove(dir.file("planned/summary.csv"));
    std::string text = readFile(dir.file("planned/case.toml"));
    text.replace(text.find("\"r.txt\""), 7, "\"../../victim.txt\"");
    writeFile(dir.file("planned/case.toml"), text);
    auto climbing = sweep({"collect", dir.file("planned")});
    EXPECT_EQ(climbing.exitStatus, 2) << climbing.err;
    EXPECT_NE(climbing.err.find("case.toml: output.results: a file name without a folder"), std::string::npos)
        << climbing.err;
    EXPECT_FALSE(fs::exists(dir.file("planned/summary.csv")));
}

// What is read of a finished variant is bounded, on both sides of each
// bound and wherever the text falls across a block of the reader: the exit
// status in status.txt (64 bytes) and the failure code in errors.txt (64 KiB).
TEST(SweepFolder, ReadsOfAVariantStopAtTheirBounds) {
    TempDir dir;
    finishedSweep(dir);
    auto endingOf = [&](const std::string& name) {
        auto result = bounded({"collect", dir.file("out")});
        EXPECT_EQ(result.exitStatus, 3) << result.err;
        for (const std::string& line : linesOf(readFile(dir.file("out/summary.csv"))))
            if (line.rfind(name + ",", 0) == 0) return line;
        return std::string();
    };
    const struct {
        std::size_t size;
        const char* ending;
    } statuses[] = {{63, ",1,run-time failure"}, {64, ",1,run-time failure"}, {65, ",-1,status.txt unreadable,"}};
    for (const auto& s : statuses) {
        std::string status(s.size - 2, '0');
        status += "1\n";
        writeFile(dir.file("out/peak-5/status.txt"), status);
        EXPECT_NE(endingOf("peak-5").find(s.ending), std::string::npos) << s.size << endingOf("peak-5");
    }
    writeFile(dir.file("out/peak-5/status.txt"), "1\n");
    const std::string code = "run-time error F6501: READ(CON)\n";
    for (std::size_t size : {std::size_t{65536}, std::size_t{65537}}) {
        for (std::size_t at : {std::size_t{0}, std::size_t{8192 - 10}, std::size_t{16384 - 1}, size - code.size()}) {
            std::string errors(size, 'e');
            errors.replace(at, code.size(), code);
            writeFile(dir.file("out/peak-5/errors.txt"), errors);
            const std::string line = endingOf("peak-5");
            EXPECT_NE(line.find(size <= 65536 ? ",run-time failure F6501," : ",run-time failure,"), std::string::npos)
                << size << " " << at << " " << line;
        }
    }
}

// The exit status in status.txt names the ending: above 128 a signal (128 +
// N), 128 itself and below an exit; and the sweep's own files read back by
// collect are regular files, a folder in their place refused by name.
TEST(SweepFolder, EachExitStatusHasItsEnding) {
    TempDir dir;
    finishedSweep(dir);
    const struct {
        const char* status;
        const char* cells;  // the status and the ending of peak-5's lines
        int exitStatus;
    } statuses[] = {
        {"0\n", ",0,normal end,", 0},
        {"0", ",0,normal end,", 0},
        {"129\n", ",129,killed by signal 1,", 3},
        {"137\n", ",137,killed by signal 9,", 3},
        {"128\n", ",128,normal end,", 3},
    };
    for (const auto& s : statuses) {
        writeFile(dir.file("out/peak-5/status.txt"), s.status);
        auto result = bounded({"collect", dir.file("out")});
        EXPECT_EQ(result.exitStatus, s.exitStatus) << s.status << result.err;
        std::size_t seen = 0;
        for (const std::string& line : linesOf(readFile(dir.file("out/summary.csv")))) {
            if (line.rfind("peak-5,", 0) != 0) continue;
            ++seen;
            EXPECT_NE(line.find(s.cells), std::string::npos) << s.status << line;
        }
        EXPECT_EQ(seen, 3u) << s.status;
    }
    writeFile(dir.file("out/peak-5/status.txt"), "0\n");
    for (const char* own : {"case.toml", "variants.csv"}) {
        const std::string path = dir.file("out/") + own;
        const std::string before = readFile(path);
        fs::remove(path);
        fs::create_directory(path);
        fs::remove(dir.file("out/summary.csv"));
        auto result = bounded({"collect", dir.file("out")});
        EXPECT_EQ(result.exitStatus, 2) << own << result.err;
        EXPECT_EQ(result.err, "canal-sweep: " + path + ": not a regular file\n") << own;
        EXPECT_FALSE(fs::exists(dir.file("out/summary.csv"))) << own;
        fs::remove(path);
        writeFile(path, before);
    }
}

}  // namespace
}  // namespace canal::sweep
