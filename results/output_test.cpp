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
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/file_descriptor.hpp"
#include "results/test_program.hpp"
#include "results/test_report.hpp"

namespace canal::results {
namespace {

using namespace test;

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
                    run.err.ends_with(" itself: nothing written\n") &&
                    run.err.find('\n') + 1 == run.err.size())
            << run.err;
        EXPECT_EQ(readFile(dir.file("r.txt")), text);
    }

    // A report named r.svg: the figure's default name is the report itself.
    writeFile(dir.file("report.svg"), text);
    auto run = runResults({"plot", dir.file("report.svg")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("report.svg") + " is the input file " + dir.file("report.svg") +
                           " itself: nothing written\n");
    EXPECT_EQ(readFile(dir.file("report.svg")), text);

    // Standard output appended to the input.
    for (const char* command : {"summary", "csv"}) {
        SCOPED_TRACE(command);
        Setting setting;
        setting.stdoutPath = dir.file("r.txt");
        run = runResults({command, dir.file("hard.txt")}, setting);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "canal-results: standard output is the input file " + dir.file("hard.txt") +
                               " itself: nothing written\n");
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
        EXPECT_EQ(run.err, "canal-results: standard output: No space left on device\n");
    }
    // A device named by -o is written in place, and its failure told. It is
    // named through a link of the test's own: a program that wrongly renamed
    // its output onto the name would replace the link, not the machine's
    // /dev/full (the tests may run as root).
    const std::string device = dir.file("full");
    ASSERT_EQ(::symlink("/dev/full", device.c_str()), 0);
    auto run = runResults({"csv", dir.file("r.txt"), "-o", device});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + device + ": No space left on device\n");
    struct stat link {};
    ASSERT_EQ(::lstat(device.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

const char* const outputNames[] = {"out.csv", "out.svg", "out.png", "out.pdf"};

// A report of 400 rows: each output of it is larger than 4 kB.
std::string longerReport(const HeaderTexts& texts = {}) {
    std::vector<std::string> rows;
    for (int step = 0; step < 400; ++step) {
        double T = step * 6.0, Q = 9.595 + 15.405 * std::max(0.0, 1.0 - std::abs(T - 900.0) / 900.0);
        std::array<StationValues, 3> s = {{{Q, 2.0, 0.96}, {Q, 2.0, 0.96}, {Q, 2.0, 0.96}}};
        rows.push_back(rowLine(T, s));
    }
    return reportText(rows, normalEnd, texts);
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
        EXPECT_EQ(run.err, "canal-results: " + output + ": " + reason + "\n");
        EXPECT_EQ(readFile(output), "the good old output\n");
    }
    EXPECT_EQ(readFile(dir.file("r.txt")), text);
}

// An input that fails half-way (a damaged row, a line too long) after much
// of the output has been written aside: nothing is renamed into place, an
// old output stays as it was, a new one is not made, nothing is left aside.
TEST(Output, AnInputThatFailsHalfWayWritesNothing) {
    std::vector<std::string> rows;
    for (int step = 0; step < 1200; ++step) {
        double T = step * 2.0, Q = 9.595 + 15.405 * std::max(0.0, 1.0 - std::abs(T - 900.0) / 900.0);
        rows.push_back(rowLine(T, {{{Q, 2.0, 0.96}, {Q, 2.0, 0.96}, {Q, 2.0, 0.96}}}));
    }
    struct Case {
        const char* what;
        std::size_t at;  // the row damaged
        std::string line;
        std::string reason;
    };
    // The CSV of 1100 rows is about 150 kB, more than the output's block.
    const Case cases[] = {
        {"a damaged second row", 1, "   damaged", "line 26 is neither a table row nor part of an end message"},
        {"a damaged row far on", 1100, "   damaged", "line 1125 is neither a table row nor part of an end message"},
        {"a line too long far on", 1100, std::string(5000, ' '), "line 1125 is longer than any line of a results report"},
    };
    for (const Case& c : cases) {
        for (const char* output : {"out.csv", "out.svg", "overlay.png"}) {
            for (bool old : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", " + output + (old ? " over an old one" : ""));
                TempDir dir;
                std::vector<std::string> damaged = rows;
                damaged[c.at] = c.line;
                writeFile(dir.file("good.txt"), reportText(rows, normalEnd));
                writeFile(dir.file("r.txt"), reportText(damaged, normalEnd));
                if (old) writeFile(dir.file(output), "the good old output\n");
                const std::string name(output);
                std::vector<std::string> args = {name.ends_with(".csv") ? "csv" : "plot"};
                if (name == "overlay.png") args.push_back(dir.file("good.txt"));
                args.insert(args.end(), {dir.file("r.txt"), "-o", dir.file(output)});
                auto run = runResults(args);
                EXPECT_EQ(run.exitStatus, 1);
                EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") + ": " + c.reason + "\n");
                std::vector<std::string> expected = {"good.txt", "r.txt"};
                if (old) {
                    expected.push_back(output);
                    EXPECT_EQ(readFile(dir.file(output)), "the good old output\n");
                }
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(namesIn(dir.path()), expected);
            }
        }
    }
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
    // Under other masks, inherited from this process.
    for (mode_t other : {mode_t{0}, mode_t{027}}) {
        SCOPED_TRACE(other);
        ::unlink(dir.file("new.csv").c_str());
        ::umask(other);
        run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file("new.csv")});
        ::umask(mask);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        ASSERT_EQ(::stat(dir.file("new.csv").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~other);
    }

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

// The conversion of `text` from a FIFO into `output` (out.csv in `dir` when
// empty), started with `ignored` ignored (0 for none) and without core dumps:
// the report stops in the middle of the table, so that the output is open,
// written aside, while the test goes on. Call finish() to send the rest and
// wait for the end.
class StalledConversion {
public:
    StalledConversion(const TempDir& dir, const std::string& text, int ignored = 0, const std::string& pipe = "pipe",
                      const std::string& output = "")
        : text_(text), output_(output.empty() ? dir.file("out.csv") : output) {
        folder_ = output_.substr(0, output_.find_last_of('/'));
        aside_ = "." + output_.substr(output_.find_last_of('/') + 1) + ".";
        EXPECT_EQ(::mkfifo(dir.file(pipe).c_str(), 0600), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (ignored != 0) ::signal(ignored, SIG_IGN);
            ::execl(CANAL_RESULTS_EXE, CANAL_RESULTS_EXE, "csv", dir.file(pipe).c_str(), "-o", output_.c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        // Not inherited by a later conversion, which would hold this one open.
        writer_.reset(::open(dir.file(pipe).c_str(), O_WRONLY | O_CLOEXEC));
        EXPECT_TRUE(writer_);
        const std::size_t half = text.size() / 2;
        EXPECT_EQ(::write(writer_.get(), text.data(), half), static_cast<ssize_t>(half));
    }
    ~StalledConversion() {
        writer_.reset();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    StalledConversion(const StalledConversion&) = delete;
    StalledConversion& operator=(const StalledConversion&) = delete;

    // Whether the file aside appears, once the header has been read; the
    // bound is generous for a busy machine, and the wait ends when it appears.
    bool waitForTheFileAside(int count = 1) const {
        for (int wait = 0; wait < 12000; ++wait) {
            int aside = 0;
            for (const std::string& name : namesIn(folder_)) aside += name.starts_with(aside_);
            if (aside >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void signal(int signal) const { ::kill(pid_, signal); }
    // Sends the rest of the report and waits for the end: the wait status.
    int finish() {
        const std::size_t half = text_.size() / 2;
        EXPECT_EQ(::write(writer_.get(), text_.data() + half, text_.size() - half),
                  static_cast<ssize_t>(text_.size() - half));
        writer_.reset();
        return waitForEnd();
    }
    int waitForEnd() {
        int status = 0;
        EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
        pid_ = -1;
        return status;
    }

private:
    std::string text_, output_, folder_, aside_;
    pid_t pid_ = -1;
    common::FileDescriptor writer_;
};

// Every signal that ends the program (Ctrl+C, a hang-up, kill, a quit, a
// CPU limit, a timer, the user signals) in the middle of a conversion: the
// program ends by that signal and removes the file it was writing aside;
// the old output stays.
TEST(Output, AnInterruptedConversionLeavesNoFileAside) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
        SCOPED_TRACE(::strsignal(signal));
        TempDir dir;
        writeFile(dir.file("out.csv"), "the good old output\n");
        StalledConversion conversion(dir, longerReport());
        ASSERT_TRUE(conversion.waitForTheFileAside());
        conversion.signal(signal);
        const int status = conversion.waitForEnd();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"out.csv", "pipe"}));
        EXPECT_EQ(readFile(dir.file("out.csv")), "the good old output\n");
    }
}

// The same with an output whose file aside has the longest path a file can
// have (PATH_MAX - 1 characters): it too is removed.
TEST(Output, AnInterruptedConversionWithTheLongestPathLeavesNoFileAside) {
    TempDir dir;
    // ".NAME.XXXXXX" beside NAME: 8 characters more than the output's path.
    const std::size_t longest = PATH_MAX - 1, outputLength = longest - 8;
    std::string folder = dir.path();
    while (folder.size() + 1 + 200 + 1 + 20 < outputLength) {
        folder += "/" + std::string(200, 'f');
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder.size();
    }
    const std::string output = folder + "/" + std::string(outputLength - folder.size() - 1 - 4, 'o') + ".csv";
    ASSERT_EQ(output.size(), outputLength);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        writeFile(output, "the good old output\n");
        StalledConversion conversion(dir, longerReport(), 0, "pipe", output);
        ASSERT_TRUE(conversion.waitForTheFileAside());
        conversion.signal(signal);
        const int status = conversion.waitForEnd();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{output.substr(folder.size() + 1)}));
        EXPECT_EQ(readFile(output), "the good old output\n");
        ::unlink(dir.file("pipe").c_str());
    }
}

// A program started with an ending signal ignored keeps it ignored: the
// signal changes nothing and the conversion ends well.
TEST(Output, ASignalIgnoredAtTheStartStaysIgnored) {
    for (int signal : {SIGHUP, SIGUSR1}) {
        SCOPED_TRACE(::strsignal(signal));
        TempDir dir;
        const std::string text = longerReport();
        StalledConversion conversion(dir, text, signal);
        ASSERT_TRUE(conversion.waitForTheFileAside());
        conversion.signal(signal);
        const int status = conversion.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"out.csv", "pipe"}));
        EXPECT_TRUE(readFile(dir.file("out.csv")).starts_with("time_s,station,node,x_m,Q_m3s,H_m,U_ms\n"));
    }
}

// Two conversions onto one output at the same time, in two processes: each
// writes its own file aside, and the output is the whole of one of them.
TEST(Output, TwoConversionsOntoOneOutputLeaveOneWhole) {
    TempDir dir;
    HeaderTexts otherStations;
    otherStations.stations(1, 6, 6, 100);
    const std::string first = longerReport(), second = longerReport(otherStations);
    writeFile(dir.file("first.txt"), first);
    writeFile(dir.file("second.txt"), second);
    const std::string firstCsv = runResults({"csv", dir.file("first.txt")}).out;
    const std::string secondCsv = runResults({"csv", dir.file("second.txt")}).out;
    ASSERT_NE(firstCsv, secondCsv);
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order == 0 ? "the first ends first" : "the second ends first");
        StalledConversion a(dir, first, 0, "pipe-a"), b(dir, second, 0, "pipe-b");
        ASSERT_TRUE(a.waitForTheFileAside(2));
        int statusA = 0, statusB = 0;
        if (order == 0) {
            statusA = a.finish();
            statusB = b.finish();
        } else {
            statusB = b.finish();
            statusA = a.finish();
        }
        EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << statusA;
        EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << statusB;
        EXPECT_TRUE(readFile(dir.file("out.csv")) == (order == 0 ? secondCsv : firstCsv));
        EXPECT_EQ(namesIn(dir.path()),
                  (std::vector<std::string>{"first.txt", "out.csv", "pipe-a", "pipe-b", "second.txt"}));
        ::unlink(dir.file("pipe-a").c_str());
        ::unlink(dir.file("pipe-b").c_str());
    }
}

// A reader that has gone is a failed write, told and exit 1, not a silent
// end by SIGPIPE.
TEST(Output, AGoneReaderIsAFailedWrite) {
    TempDir dir;
    writeFile(dir.file("r.txt"), longerReport());
    for (const char* command : {"summary", "csv"}) {
        SCOPED_TRACE(command);
        auto run = runInChild([&] {
            int ends[2];
            if (::pipe(ends) != 0) _exit(125);
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
            ::execl(CANAL_RESULTS_EXE, CANAL_RESULTS_EXE, command, dir.file("r.txt").c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        });
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "canal-results: standard output: Broken pipe\n");
    }
}

// A name as long as the folder allows is written, although a temporary name
// made from it would be too long: on both sides of the length where the
// shorter temporary name takes over (".NAME.XXXXXX" is 255 characters for a
// NAME of 247).
TEST(Output, TheLongestNamesAreWritten) {
    for (std::size_t length : {246u, 247u, 248u, 255u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        writeFile(dir.file("r.txt"), report());
        const std::string name = std::string(length - 4, 'a') + ".csv";
        auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file(name)});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_TRUE(readFile(dir.file(name)).starts_with("time_s,"));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{name, "r.txt"}));
    }
}

// An output that names a folder, or a file in a folder that does not exist:
// exit 1 with the reason, nothing made, the folder as it was.
TEST(Output, AnOutputThatCannotBeMadeIsTold) {
    TempDir dir;
    writeFile(dir.file("r.txt"), report());
    ASSERT_EQ(::mkdir(dir.file("figure.svg").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("figure.svg", dir.file("link.svg").c_str()), 0);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"csv", dir.file("r.txt"), "-o", dir.path()}, dir.path() + ": Is a directory"},
        {{"plot", dir.file("r.txt"), "-o", dir.file("figure.svg")}, dir.file("figure.svg") + ": Is a directory"},
        {{"plot", dir.file("r.txt"), "-o", dir.file("link.svg")}, dir.file("link.svg") + ": Is a directory"},
        {{"csv", dir.file("r.txt"), "-o", dir.file("no/out.csv")}, dir.file("no/out.csv") + ": No such file or directory"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        auto run = runResults(args);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "canal-results: " + message + "\n");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"figure.svg", "link.svg", "r.txt"}));
        EXPECT_TRUE(namesIn(dir.file("figure.svg")).empty());
    }
}

// A symbolic link that leads to no file is refused, whatever it would have
// led to: the link stays as it was, nothing is made where it points, and
// nothing is left aside.
TEST(Output, ALinkToNoFileIsRefused) {
    struct Case {
        const char* what;
        const char* output;
        std::string reason;
    };
    const Case cases[] = {
        {"a link to a missing file", "dangling.csv",
         "a symbolic link to a file that does not exist (missing.csv): nothing written"},
        {"a link to a link to a missing file", "twice.svg",
         "a symbolic link to a file that does not exist (dangling.csv): nothing written"},
        {"a link into a missing folder", "nowhere.png",
         "a symbolic link to a file that does not exist (no/such/folder.png): nothing written"},
        {"a loop of links", "loop.pdf", "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("r.txt"), report());
        ASSERT_EQ(::symlink("missing.csv", dir.file("dangling.csv").c_str()), 0);
        ASSERT_EQ(::symlink("dangling.csv", dir.file("twice.svg").c_str()), 0);
        ASSERT_EQ(::symlink("no/such/folder.png", dir.file("nowhere.png").c_str()), 0);
        ASSERT_EQ(::symlink("loop.pdf", dir.file("loop.pdf").c_str()), 0);
        const std::string output = dir.file(c.output);
        const bool csv = std::string(c.output).ends_with(".csv");
        auto run = runResults({csv ? "csv" : "plot", dir.file("r.txt"), "-o", output});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "canal-results: " + output + ": " + c.reason + "\n");
        EXPECT_EQ(namesIn(dir.path()),
                  (std::vector<std::string>{"dangling.csv", "loop.pdf", "nowhere.png", "r.txt", "twice.svg"}));
        char target[64] = {};
        EXPECT_EQ(::readlink(dir.file("dangling.csv").c_str(), target, sizeof target - 1), 11);
        EXPECT_STREQ(target, "missing.csv");
    }
}

TEST(Output, DoubleDashEndsTheOptions) {
    TempDir dir;
    writeFile(dir.file("-r.txt"), report());
    auto run = runExecutable({CANAL_RESULTS_EXE, "summary", "--", "-r.txt"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Report        -r.txt\n")) << run.out;
    run = runExecutable({CANAL_RESULTS_EXE, "csv", "-o", "-out.csv", "--", "-r.txt"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(readFile(dir.file("-out.csv")).starts_with("time_s,"));
    run = runExecutable({CANAL_RESULTS_EXE, "plot", "--", "-r.txt"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(readFile(dir.file("-r.svg")).starts_with("<?xml"));
    // After -- even --help is a file name.
    run = runExecutable({CANAL_RESULTS_EXE, "summary", "--", "--help"}, "", dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: --help: No such file or directory\n");
}

}  // namespace
}  // namespace canal::results
