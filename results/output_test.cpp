// Never a clobbered input, never a false success: an output that is the
// input under any name is refused; a failed write (a full device, a full file
// system, a file-size limit, no drawing device) exits 1 with a message and
// leaves the input, any existing output and no temporary file behind.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "results/report_fixture.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;
using canal::test::ChildResult;
using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::runInChild;
using canal::test::TempDir;
using canal::test::writeFile;

// How to run canal-results: standard output onto a file, a file-size limit
// (bytes), environment variables.
struct Setting {
    std::string stdoutPath;
    long fileSizeLimit = 0;
    std::vector<std::pair<std::string, std::string>> environment;
};

ChildResult runResults(const std::vector<std::string>& args, const Setting& setting = {}) {
    return runInChild([&] {
        if (!setting.stdoutPath.empty()) {
            int fd = ::open(setting.stdoutPath.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0) _exit(125);
            ::dup2(fd, STDOUT_FILENO);
        }
        if (setting.fileSizeLimit > 0) {
            rlimit limit{static_cast<rlim_t>(setting.fileSizeLimit), static_cast<rlim_t>(setting.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const auto& [name, value] : setting.environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<std::string> argv = {CANAL_RESULTS_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        ::execv(pointers[0], pointers.data());
        _exit(127);
    });
}

// The names in a folder, but . and ..
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string report() { return reportText(floodRows(), normalEnd); }

TEST(Output, TheInputUnderAnyNameIsRefused) {
    TempDir dir;
    const std::string text = report();
    writeFile(dir.file("r.txt"), text);
    ASSERT_EQ(::link(dir.file("r.txt").c_str(), dir.file("hard.txt").c_str()), 0);
    ASSERT_EQ(::symlink("r.txt", dir.file("soft.svg").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0777), 0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"csv", dir.file("r.txt"), "-o", dir.file("r.txt")}, dir.file("r.txt")},
        {{"csv", dir.file("r.txt"), "-o", dir.file("sub/../r.txt")}, dir.file("sub/../r.txt")},
        {{"csv", dir.file("r.txt"), "-o", dir.file("hard.txt")}, dir.file("hard.txt")},
        {{"plot", dir.file("r.txt"), "-o", dir.file("soft.svg")}, dir.file("soft.svg")},
        {{"plot", dir.file("hard.txt"), dir.file("r.txt"), "-o", dir.file("soft.svg")}, dir.file("soft.svg")},
    };
    for (const auto& [args, output] : cases) {
        SCOPED_TRACE(args[0] + " -o " + output);
        auto run = runResults(args);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("canal-results: " + output + " is the input file ") &&
                    run.err.ends_with(" itself: nothing written\r\n") &&
                    run.err.find("\r\n") + 2 == run.err.size())
            << run.err;
        EXPECT_EQ(readFile(dir.file("r.txt")), text);
    }

    // A report named r.svg: the figure's default name is the report itself.
    writeFile(dir.file("report.svg"), text);
    auto run = runResults({"plot", dir.file("report.svg")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("report.svg") + " is the input file " + dir.file("report.svg") +
                           " itself: nothing written\r\n");
    EXPECT_EQ(readFile(dir.file("report.svg")), text);

    // Standard output appended to the input.
    for (const char* command : {"summary", "csv"}) {
        SCOPED_TRACE(command);
        Setting setting;
        setting.stdoutPath = dir.file("r.txt");
        run = runResults({command, dir.file("hard.txt")}, setting);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "canal-results: standard output is the input file " + dir.file("hard.txt") +
                               " itself: nothing written\r\n");
        EXPECT_EQ(readFile(dir.file("r.txt")), text);
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"hard.txt", "r.txt", "report.svg", "soft.svg", "sub"}));
}

TEST(Output, AFullStandardOutputIsAFailure) {
    TempDir dir;
    writeFile(dir.file("r.txt"), report());
    Setting full;
    full.stdoutPath = "/dev/full";
    const std::vector<std::vector<std::string>> cases = {
        {"summary", dir.file("r.txt")}, {"summary", dir.file("r.txt"), dir.file("r.txt")},
        {"csv", dir.file("r.txt")},     {"csv", dir.file("r.txt"), "-o", "-"},
        {"--help"},                     {"--version"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + std::to_string(args.size()));
        auto run = runResults(args, full);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "canal-results: standard output: No space left on device\r\n");
    }
    // A device named by -o is written in place, and its failure told.
    auto run = runResults({"csv", dir.file("r.txt"), "-o", "/dev/full"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: /dev/full: No space left on device\r\n");
}

const char* const outputNames[] = {"out.csv", "out.svg", "out.png", "out.pdf"};

// A report of 400 rows: each output of it is larger than 4 kB.
std::string longerReport() {
    std::vector<std::string> rows;
    for (int step = 0; step < 400; ++step) {
        double T = step * 6.0, Q = 9.595 + 15.405 * std::max(0.0, 1.0 - std::abs(T - 900.0) / 900.0);
        std::array<StationValues, 3> s = {{{Q, 2.0, 0.96}, {Q, 2.0, 0.96}, {Q, 2.0, 0.96}}};
        rows.push_back(rowLine(T, s));
    }
    return reportText(rows, normalEnd);
}

void writeOldOutputs(const std::string& folder) {
    for (const char* name : outputNames) writeFile(folder + "/" + name, "the good old output\n");
}

// Each failing output leaves the good file it would have replaced, and no
// temporary file.
void expectFailureLeavesTheOldOutput(const TempDir& dir, const std::string& folder, const Setting& setting,
                                     const std::string& reason) {
    const std::string text = readFile(dir.file("r.txt"));
    for (const char* name : outputNames) {
        SCOPED_TRACE(name);
        const std::string output = folder + "/" + name;
        const bool csv = std::string(name).ends_with(".csv");
        auto run = runResults({csv ? "csv" : "plot", dir.file("r.txt"), "-o", output}, setting);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "canal-results: " + output + ": " + reason + "\r\n");
        EXPECT_EQ(readFile(output), "the good old output\n");
    }
    EXPECT_EQ(readFile(dir.file("r.txt")), text);
}

TEST(Output, AFileSizeLimitLeavesTheOldOutput) {
    TempDir dir;
    writeFile(dir.file("r.txt"), longerReport());
    Setting limited;
    limited.fileSizeLimit = 4096;  // smaller than any output, larger than the old one
    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0777), 0);
    writeOldOutputs(dir.file("out"));
    expectFailureLeavesTheOldOutput(dir, dir.file("out"), limited, "File too large");
    EXPECT_EQ(namesIn(dir.file("out")), (std::vector<std::string>{"out.csv", "out.pdf", "out.png", "out.svg"}));
}

TEST(Output, AFullFileSystemLeavesTheOldOutput) {
    TempDir dir;
    writeFile(dir.file("r.txt"), longerReport());
    ASSERT_EQ(::mkdir(dir.file("small").c_str(), 0777), 0);
    if (::mount("tmpfs", dir.file("small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{dir.file("small")};
    // 16 pages of 4 kB: 4 for the old outputs, 11 for the filler, one left,
    // too little for any new output.
    writeOldOutputs(dir.file("small"));
    writeFile(dir.file("small/filler"), std::string(44 * 1024, 'x'));
    expectFailureLeavesTheOldOutput(dir, dir.file("small"), {}, "No space left on device");
    EXPECT_EQ(namesIn(dir.file("small")),
              (std::vector<std::string>{"filler", "out.csv", "out.pdf", "out.png", "out.svg"}));
}

TEST(Output, NoDrawingDeviceLeavesTheOldFigure) {
    TempDir dir;
    writeFile(dir.file("r.txt"), report());
    ASSERT_EQ(::mkdir(dir.file("no-drivers").c_str(), 0777), 0);
    Setting setting;
    setting.environment = {{"PLPLOT_DRV_DIR", dir.file("no-drivers")}};
    for (const char* name : {"old.svg", "new.png"}) {
        SCOPED_TRACE(name);
        const bool old = std::string(name) == "old.svg";
        if (old) writeFile(dir.file(name), "the good old figure\n");
        auto run = runResults({"plot", dir.file("r.txt"), "-o", dir.file(name)}, setting);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(run.err.starts_with("canal-results: " + dir.file(name) + ": cannot draw the figure (PLplot: "))
            << run.err;
        bool exists = false;
        std::string content = readFile(dir.file(name), &exists);
        EXPECT_EQ(exists, old);
        if (old) {
            EXPECT_EQ(content, "the good old figure\n");
        }
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"no-drivers", "old.svg", "r.txt"}));
}

TEST(Output, ANewOutputHasTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
    TempDir dir;
    writeFile(dir.file("r.txt"), report());
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file("new.csv")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    writeFile(dir.file("old.svg"), "old");
    ASSERT_EQ(::chmod(dir.file("old.svg").c_str(), 0640), 0);
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("old.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(::stat(dir.file("old.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(readFile(dir.file("old.svg")).substr(0, 5), "<?xml");

    // Through a symbolic link the link stays and its target is replaced.
    ASSERT_EQ(::symlink("old.svg", dir.file("link.svg").c_str()), 0);
    run = runExecutable({CANAL_RESULTS_EXE, "plot", dir.file("r.txt"), "-o", dir.file("link.svg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    struct stat link {};
    ASSERT_EQ(::lstat(dir.file("link.svg").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.svg", "new.csv", "old.svg", "r.txt"}));
}

// Ctrl+C, a hang-up or kill in the middle of a conversion: the program ends
// by that signal and removes the file it was writing aside; the old output
// stays. The report comes through a pipe that stops in the middle of the
// table, so that the signal finds the output open.
TEST(Output, AnInterruptedConversionLeavesNoFileAside) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string text = longerReport();
        writeFile(dir.file("out.csv"), "the good old output\n");
        ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(CANAL_RESULTS_EXE, CANAL_RESULTS_EXE, "csv", dir.file("pipe").c_str(), "-o",
                    dir.file("out.csv").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int writer = ::open(dir.file("pipe").c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::size_t half = text.size() / 2;
        ASSERT_EQ(::write(writer, text.data(), half), static_cast<ssize_t>(half));
        // The file aside appears once the header has been read.
        bool aside = false;
        for (int wait = 0; wait < 100 * canal::test::bound(30.0) && !aside; ++wait) {
            for (const std::string& name : namesIn(dir.path())) aside = aside || name.starts_with(".out.csv.");
            if (!aside) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(aside);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"out.csv", "pipe"}));
        EXPECT_EQ(readFile(dir.file("out.csv")), "the good old output\n");
    }
}

// A name as long as the folder allows is written, although a temporary name
// made from it would be too long.
TEST(Output, TheLongestNameIsWritten) {
    TempDir dir;
    writeFile(dir.file("r.txt"), report());
    const std::string name = std::string(251, 'a') + ".csv";  // 255 characters
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file(name)});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(readFile(dir.file(name)).starts_with("time_s,"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{name, "r.txt"}));
}

TEST(Output, DoubleDashEndsTheOptions) {
    TempDir dir;
    writeFile(dir.file("-r.txt"), report());
    auto run = runExecutable({CANAL_RESULTS_EXE, "summary", "--", "-r.txt"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Report        -r.txt\r\n")) << run.out;
    run = runExecutable({CANAL_RESULTS_EXE, "csv", "-o", "-out.csv", "--", "-r.txt"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(readFile(dir.file("-out.csv")).starts_with("time_s,"));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", "--", "-r.txt"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(readFile(dir.file("-r.svg")).starts_with("<?xml"));
    // After -- even --help is a file name.
    run = runExecutable({CANAL_RESULTS_EXE, "summary", "--", "--help"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: --help: No such file or directory\r\n");
}

}  // namespace
}  // namespace canal::results
