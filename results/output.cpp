#include "results/output.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace canal::results {
namespace {

bool writeAll(int fd, const char* bytes, std::size_t count, int& failedErrno) {
    while (count > 0) {
        ssize_t done = ::write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            failedErrno = errno;
            return false;
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

void flushBlock(OutputFile& out) {
    if (out.failedErrno == 0) writeAll(out.fd, out.block, out.fill, out.failedErrno);
    out.fill = 0;
}

}  // namespace

bool openOutput(const std::string& path, OutputFile& out, std::string& error) {
    out.fill = 0;
    out.failedErrno = 0;
    if (path.empty() || path == "-") {
        out.fd = STDOUT_FILENO;
        out.ownsFd = false;
        return true;
    }
    out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    out.ownsFd = true;
    return true;
}

void writeBytes(OutputFile& out, std::string_view bytes) {
    if (out.fill + bytes.size() > OutputFile::blockSize) {
        flushBlock(out);
        if (bytes.size() > OutputFile::blockSize) {
            if (out.failedErrno == 0) writeAll(out.fd, bytes.data(), bytes.size(), out.failedErrno);
            return;
        }
    }
    std::memcpy(out.block + out.fill, bytes.data(), bytes.size());
    out.fill += bytes.size();
}

bool closeOutput(OutputFile& out, std::string& error) {
    flushBlock(out);
    if (out.ownsFd && ::close(out.fd) != 0 && out.failedErrno == 0) out.failedErrno = errno;
    out.fd = -1;
    out.ownsFd = false;
    if (out.failedErrno != 0) {
        error = std::strerror(out.failedErrno);
        return false;
    }
    return true;
}

void reportError(std::string_view message) {
    std::string line = "canal-results: ";
    line += message;
    line += lineEnd;
    int ignored = 0;
    writeAll(STDERR_FILENO, line.data(), line.size(), ignored);
}

}  // namespace canal::results
