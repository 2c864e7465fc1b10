/*
 * Escapes text in one pass from left to right. An ASCII byte is copied or escaped on its own; at a
 * higher byte validSequenceAt decides whether a whole sequence or just that byte is consumed. Each
 * round moves the index on by at least one, so the loop ends.
 */
#include "common/printable.hpp"

#include <cstddef>
#include <cstdint>

namespace canal::common {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned char byte) {
    out += "\\x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xF];
}

// The length of the valid UTF-8 sequence at `at` (2 to 4), or 0: an
// overlong form, a surrogate, a code point above U+10FFFF or a cut sequence
// is not valid.
std::size_t validSequenceAt(std::string_view text, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so none of
    // them is a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    // Must come before the loop below, which would otherwise read past the end of the view.
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(k) & 0x3Fu);
    }
    // The bytes e0 80 af decode to 0x2F, below the minimum 0x800, and so are refused as overlong.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Where char is signed, a byte above 0x7F would be negative and pass for ASCII without
        // this cast.
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c == '\\') out += "\\\\";
            else if (c == '\t') out += "\\t";
            else if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c < 0x20 || c == 0x7F) appendHex(out, c);
            else out += static_cast<char>(c);
            ++at;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = validSequenceAt(text, at, codePoint);
        if (length == 0) {
            appendHex(out, c);
            // Only one byte is skipped, so the bytes after a bad lead are examined afresh.
            ++at;
        } else if (codePoint <= 0x9F) {
            out += "\\u00";
            out += hexDigits[codePoint >> 4];
            out += hexDigits[codePoint & 0xF];
            at += length;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace canal::common
