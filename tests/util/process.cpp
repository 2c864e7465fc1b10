/*
 * Scales time limits to the kind of build, and reads, writes and removes the files of a test, in
 * binary mode so that CR LF pairs reach the comparisons unchanged.
 */
#include "tests/util/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace canal::test {

double bound(double seconds) {
#if defined(CANAL_EMULATED)
    return seconds * 10.0;
#elif defined(__SANITIZE_ADDRESS__)
    return seconds * 3.0;
#else
    return seconds;
#endif
}

TempDir::~TempDir() {
    if (!owned_) return;
    // With an error_code a failed removal is dropped instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path, bool* exists) {
    std::ifstream in(path, std::ios::binary);
    if (exists) *exists = static_cast<bool>(in);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // "a\r\nb" leaves start at 3 of 4 and fails; an empty text passes with no lines.
    EXPECT_EQ(start, text.size()) << "the text does not end with CR LF";
    return lines;
}

}  // namespace canal::test
