/*
 * Finds the canal program, starts it with posix_spawn and collects its status. The path from
 * findCanal goes to startCanal, which fills a Child with the process id and the caller's pipe
 * ends; reapCanal then waits for that process and closes those ends. The child is set up through
 * spawn actions and attributes, so this process keeps its own folder and streams.
 */
#include "sweep/canal_process.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/child_signals.hpp"
#include "common/file_descriptor.hpp"

extern char** environ;

namespace canal::sweep {
namespace {

// stat follows links, so a link to a program passes; the regular file test keeps out a directory,
// which may also have execute permission.
bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Needed because the child changes folder before canal is executed: a relative path would be
// looked up from there. A path that cannot be resolved comes back as given.
std::string absolute(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

}  // namespace

bool findCanal(const std::string& given, std::string& path, std::string& error) {
    if (!given.empty()) {
        struct stat st;
        if (::stat(given.c_str(), &st) != 0) {
            error = "--canal " + given + ": " + std::strerror(errno);
            return false;
        }
        if (!isExecutableFile(given)) {
            error = "--canal " + given + ": not an executable file";
            return false;
        }
        path = absolute(given);
        return true;
    }
    char self[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string beside;
    if (length > 0) {
        std::string me(self, static_cast<std::size_t>(length));
        beside.assign(me, 0, me.rfind('/') + 1);
        beside.append("canal");
        if (isExecutableFile(beside)) {
            path = beside;
            return true;
        }
    }
    const char* searchPath = std::getenv("PATH");
    std::string dirs = searchPath != nullptr ? searchPath : "";
    // The <= lets an empty last entry be seen: "/usr/bin:" has size 9 and gives "/usr/bin", then
    // an empty entry at 9, taken as the current folder. An empty PATH gives one such entry.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        if (isExecutableFile(dir + "/canal")) {
            path = absolute(dir + "/canal");
            return true;
        }
        start = end + 1;
    }
    error = "canal not found, neither beside canal-sweep (" + beside + ") nor on the PATH: name it with --canal";
    return false;
}

bool startCanal(const std::string& canal, const Folder& folder, const ChildStreams& streams, bool ownGroup,
                Child& child, std::string& error) {
    child = Child{};
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    // Close-on-exec keeps these pipe ends out of canal and of other children started meanwhile;
    // the copies dup2 makes in the child stay open. A write end held elsewhere would keep a reader
    // from seeing end of file.
    const bool piped = (streams.in >= 0 || ::pipe2(inPipe, O_CLOEXEC) == 0) &&
                       (streams.out >= 0 || ::pipe2(outPipe, O_CLOEXEC) == 0);
    // Saved at once, before later calls can change errno.
    const int reason = errno;
    common::FileDescriptor childIn(inPipe[0]), parentIn(inPipe[1]), parentOut(outPipe[0]), childOut(outPipe[1]);
    if (!piped) {
        error = std::string("cannot make a pipe: ") + std::strerror(reason);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, streams.in >= 0 ? streams.in : childIn.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, streams.out >= 0 ? streams.out : childOut.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, streams.err, STDERR_FILENO);
    // The folder opened, not its name: a link put in its place meanwhile is
    // not followed.
    posix_spawn_file_actions_addfchdir_np(&actions, folder.descriptor());

    // canal gets the signals as a shell would give them: none blocked, none
    // ignored (this program ignores SIGPIPE and holds back the ending ones).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = common::shellSignals(attributes);
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    char* argv[] = {const_cast<char*>("canal"), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno.
    int failed = posix_spawn(&pid, canal.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = canal + ": cannot start it in " + folder.path() + ": " + std::strerror(failed);
        return false;
    }
    child.pid = pid;
    child.in = std::move(parentIn);
    child.out = std::move(parentOut);
    return true;
}

int reapCanal(Child& child, int& signal) {
    int status = 0;
    // A signal handled during the wait interrupts waitpid, not the child, so the wait is resumed.
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.in.reset();
    child.out.reset();
    // Ended by signal 2: signal is 2 and the status 130. Ended with exit status 3: signal is 0 and
    // the status 3.
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFSIGNALED(status) ? 128 + signal : WEXITSTATUS(status);
}

}  // namespace canal::sweep
