#include "sweep/run_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace canal::sweep {

namespace {

// NAME itself, or NAME.part, the file it is written through.
bool isOrIsWrittenThrough(std::string_view name, std::string_view file) {
    return name == file || (name.size() == file.size() + 5 && name.starts_with(file) && name.ends_with(".part"));
}

}  // namespace

bool isRunFileName(std::string_view name) {
    for (std::string_view file : {answersName, consoleName, errorsName, statusName})
        if (isOrIsWrittenThrough(name, file)) return true;
    return false;
}

bool isSweepFileName(std::string_view name) {
    for (std::string_view file : {variantsName, summaryName, jobsName, slurmName, caseCopyName})
        if (isOrIsWrittenThrough(name, file)) return true;
    return false;
}

std::string systemError(const std::string& path) { return path + ": " + std::strerror(errno); }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

bool writeFileAside(const std::string& path, std::string_view content, std::string& error) {
    const std::string aside = path + ".part";
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemError(aside);
        return false;
    }
    bool written = writeAll(fd, content);
    int writeErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written) {
        ::unlink(aside.c_str());
        errno = writeErrno;
        error = systemError(path);
        return false;
    }
    if (::rename(aside.c_str(), path.c_str()) != 0) {
        error = systemError(path);
        ::unlink(aside.c_str());
        return false;
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError(path);
        return false;
    }
    char block[8192];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = systemError(path);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        content.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace canal::sweep
