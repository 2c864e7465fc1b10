#pragma once
// The line end of the text a companion writes itself (its tables, summaries,
// help and messages): the platform's. canal's own report and dialogue log
// keep their CR LF, which the companions read and never write.

#include <string>
#include <string_view>

namespace canal::common {

#ifdef _WIN32
inline constexpr std::string_view lineEnd = "\r\n";
#else
inline constexpr std::string_view lineEnd = "\n";
#endif

/// `text`, written with "\n" for its line ends, with the platform's.
inline std::string withLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out += lineEnd;
        else out += c;
    }
    return out;
}

}  // namespace canal::common
