#include "results/shown_value.hpp"

namespace canal::results {
namespace {

// Powers of ten up to what a field of 15 characters can need: exact doubles,
// so that digits / 10^d is one correctly rounded division.
constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool isAsterisks(std::string_view field) {
    if (field.empty()) return false;
    for (char c : field)
        if (c != '*') return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads blanks, an optional minus and digits, optionally followed by a point
// and digits; `needPoint` tells which field kind it is.
bool readNumber(std::string_view field, bool needPoint, ShownValue& out) {
    if (field.size() >= ShownValue::capacity) return false;
    out = ShownValue{};
    if (isAsterisks(field)) return true;

    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && field[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint64_t digits = 0;
    int whole = 0;
    int decimals = 0;
    char* text = out.text;
    if (negative) *text++ = '-';
    for (; i < field.size() && isDigit(field[i]); ++i, ++whole) {
        digits = digits * 10 + static_cast<std::uint64_t>(field[i] - '0');
        *text++ = field[i];
    }
    if (needPoint) {
        if (i == field.size() || field[i] != '.') return false;
        if (whole == 0) *text++ = '0';
        *text++ = '.';
        for (++i; i < field.size() && isDigit(field[i]); ++i, ++decimals) {
            digits = digits * 10 + static_cast<std::uint64_t>(field[i] - '0');
            *text++ = field[i];
        }
        if (decimals == 0) return false;
    } else if (whole == 0) {
        return false;
    }
    if (i != field.size()) return false;

    double magnitude = static_cast<double>(digits) / powersOfTen[decimals];
    out.shown = true;
    out.value = negative ? -magnitude : magnitude;
    out.length = static_cast<std::uint8_t>(text - out.text);
    return true;
}

}  // namespace

bool readFixedField(std::string_view field, ShownValue& out) { return readNumber(field, true, out); }

bool readIntegerField(std::string_view field, ShownValue& out) { return readNumber(field, false, out); }

}  // namespace canal::results
