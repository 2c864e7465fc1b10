/*
 * Forks and execs a program with its streams redirected to files, waits for it and reduces its
 * wait status to one int; also makes uniquely named temporary folders.
 */
#include "docs/validation/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace canal::validation {

int runProgram(const std::vector<std::string>& argv, const std::string& folder, const std::string& input,
               const std::string& output) {
    if (argv.empty()) return -1;
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    // execv takes non-const pointers ended by a null one. They point into `args`, which must not
    // change from here on.
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Files are opened before the change of folder: their names are the caller's.
        const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // copied from the parent.
        if (in < 0 || out < 0 || (!folder.empty() && chdir(folder.c_str()) != 0)) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        // Both output streams share one open file and so one offset: neither overwrites the other.
        dup2(out, 2);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string makeTemporaryFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so `pattern` then holds the folder's path.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace canal::validation
