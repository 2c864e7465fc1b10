/*
 * Builds and recognises the names of a sweep's files, and writes to a descriptor without having to
 * wait for ever. Both recognisers go through one helper, so a file and the .part it is written
 * through are matched alike. writeUnlessStopped polls before each small write, which is where a
 * stop or a timeout can end it.
 */
#include "sweep/run_files.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "common/file_descriptor.hpp"
#include "common/write_all.hpp"

namespace canal::sweep {

namespace {

// NAME itself, or NAME.part, the file it is written through.
bool isOrIsWrittenThrough(std::string_view name, std::string_view file) {
    return name == file || name == asideName(file);
}

}  // namespace

std::string asideName(std::string_view name) { return std::string(name) + ".part"; }

std::string trialFolderName(int index) { return "trial-" + std::to_string(index); }

bool isRunFileName(std::string_view name) {
    for (std::string_view file : {answersName, consoleName, errorsName, statusName, stepName})
        if (isOrIsWrittenThrough(name, file)) return true;
    // Whole names are compared, so trial-64 matches but trial-65 and trial-01 do not.
    for (int i = 1; i <= mostTrialFolders; ++i)
        if (name == trialFolderName(i)) return true;
    return false;
}

bool isSweepFileName(std::string_view name) {
    for (std::string_view file : sweepFileNames)
        if (isOrIsWrittenThrough(name, file)) return true;
    return false;
}

// Reads errno as it stands, so call it before anything else can change it.
std::string systemError(const std::string& path) { return path + ": " + std::strerror(errno); }

bool writeUnlessStopped(int fd, std::string_view bytes, int stop, int timeoutMs) {
    if (stop < 0 && timeoutMs < 0) return common::writeAll(fd, bytes);
    while (!bytes.empty()) {
        pollfd ready[2] = {{fd, POLLOUT, 0}, {stop, POLLIN, 0}};
        // The limit holds for each wait, not the whole write: at 500 ms, a reader making room
        // every 400 ms never exhausts it. A count of 0 is the timeout.
        const int count = ::poll(ready, stop < 0 ? 1 : 2, timeoutMs);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        // Room is tested before `stop`, so a stop ends the write only when it would have to wait.
        if ((ready[0].revents & POLLOUT) == 0) {
            if ((ready[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;  // a gone reader
            if (stop >= 0 && (ready[1].revents & POLLIN) != 0) return false;            // no more waiting
            continue;
        }
        // Once a pipe takes more, it takes PIPE_BUF bytes without waiting.
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), PIPE_BUF);
        // A larger write could block in here, where neither `stop` nor the timeout is seen. With a
        // PIPE_BUF of 4096, 10000 bytes go as 4096, 4096 and 1808.
        const ssize_t written = ::write(fd, bytes.data(), chunk);
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace canal::sweep
