// Reads texts, one a line, and writes for each how std::from_chars reads it
// as a double in each format: the error (0 none, 1 not a number, 2 out of
// range), the characters taken and the bits of the value (1 for any
// not-a-number); then the value read in the general format written back in
// the shortest fixed notation by std::to_chars, missing there too. Built for this
// machine and for the web build, whose C++ library has no such from_chars
// (web/compat/from_chars.cpp stands in), so that the two outputs are compared.
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main() {
    const std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed,
                                         std::chars_format::scientific, std::chars_format::hex};
    std::string line;
    while (std::getline(std::cin, line)) {
        for (std::chars_format format : formats) {
            double value = -1.0 / 3.0;  // left as it is by a text not read
            const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value, format);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            if (value != value) bits = 1;  // a not-a-number, whatever its bits
            const int error = ec == std::errc() ? 0 : ec == std::errc::invalid_argument ? 1 : 2;
            std::printf("%d %td %016" PRIx64 " ", error, ptr - line.data(), bits);
        }
        // And the shortest fixed notation of the value read (general).
        double value = 0.0;
        std::from_chars(line.data(), line.data() + line.size(), value);
        char text[400];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        std::printf("%.*s\n", ec == std::errc() ? static_cast<int>(end - text) : 0, text);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
