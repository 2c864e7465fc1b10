/*
 * Runs canal-results as a child process to draw a picture, or falls back to the command that would
 * draw it. drawPicture builds the pasteable command first, because the text for a missing program,
 * a failed start and a failed run ends with it. It then asks resultsBeside for the program, spawns
 * it and waits for its end. Each outcome comes back as text to print, not as an error code.
 */
#include "sweep/results_picture.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/child_signals.hpp"
#include "common/printable.hpp"

extern char** environ;

namespace canal::sweep {

std::string resultsBeside() {
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string me(self, static_cast<std::size_t>(length));
    // Only canal-sweep itself: the library in another program (the Python
    // module) has no canal-results beside it.
    if (me.substr(me.rfind('/') + 1) != "canal-sweep") return {};
    // The slash is kept: /opt/bin/canal-sweep gives /opt/bin/canal-results.
    const std::string beside = me.substr(0, me.rfind('/') + 1) + "canal-results";
    struct stat st;
    // A directory can pass X_OK too, hence the test for a regular file; stat follows a symbolic
    // link to its target.
    if (::stat(beside.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(beside.c_str(), X_OK) != 0) return {};
    return beside;
}

std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        const std::string shown = common::printable(argument);
        // An empty argument must be quoted or the shell would drop it. The test runs on the
        // escaped text: a tab shown as \t holds a backslash, which is not in the list, so it is
        // quoted.
        const bool plain = !shown.empty() && shown.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                                     "0123456789_./:=+,-") == std::string::npos;
        std::string quoted = "'";
        // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and
        // reopens them: it's becomes 'it'\''s'.
        for (char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += (line.empty() ? "" : " ") + (plain ? shown : quoted + "'");
    }
    return line;
}

std::string drawPicture(const std::vector<std::string>& arguments, const std::string& picture) {
    std::vector<std::string> command = {"canal-results"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string pasted = "  " + commandLine(command) + "\n";
    const std::string program = resultsBeside();
    if (program.empty()) return "canal-results is not beside canal-sweep: the picture is drawn by\n" + pasted;

    // canal-results gets the signals as a shell would give them: none
    // blocked, none ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, common::shellSignals(attributes));
    std::vector<char*> argv;
    // These pointers lead into the strings of `command`, which must stay unchanged until the
    // spawn.
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so strerror below is given `failed` and not
    // errno.
    const int failed = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return "canal-results (" + common::printable(program) + ") cannot be started (" + std::strerror(failed) +
               "): the picture is drawn by\n" + pasted;
    int status = 0;
    // A signal can interrupt the wait before the child has ended and `status` has been filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "the picture: " + common::printable(picture) + "\n";
    const std::string how = WIFSIGNALED(status) ? "was ended by signal " + std::to_string(WTERMSIG(status))
                                                : "ended with exit status " + std::to_string(WEXITSTATUS(status));
    return "canal-results " + how + ", the picture is not drawn; its command:\n" + pasted;
}

}  // namespace canal::sweep
