/*
 * Converts between text and double with the C library, through the result types of std::from_chars
 * and std::to_chars. Reading first checks the grammar by hand and copies the accepted characters,
 * then lets strtod_l compute the value under a fixed "C" locale. Writing looks for the fewest
 * digits that the same strtod_l reads back to the value and lays them out without an exponent.
 */
#include "web/compat/from_chars.hpp"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace canal::web {
namespace {

bool isDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` in any letter case.
bool startsWith(const char* p, const char* last, const char* word) {
    // `word` must be given in lower case, since only the text is folded. The end is tested before
    // each character is read, because the range need not be terminated.
    for (; *word; ++word, ++p)
        if (p == last || lower(*p) != *word) return false;
    return true;
}

// Created once and kept for the life of the process, so the decimal point is '.' whatever locale
// the program has set.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

// `value` is written only on success. Malformed text returns `first`, while a number out of range
// returns the position after it.
std::from_chars_result fromChars(const char* first, const char* last, double& value, std::chars_format format) {
    const bool hex = format == std::chars_format::hex;
    // The general format contains the scientific bit, so it allows an exponent without requiring
    // one; scientific alone requires it, and fixed stops before it.
    const bool exponentAllowed = hex || (format & std::chars_format::scientific) == std::chars_format::scientific;
    const bool exponentRequired = !hex && format == std::chars_format::scientific;
    const std::from_chars_result none{first, std::errc::invalid_argument};
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;

    // Infinity and not-a-number, in every format.
    if (startsWith(p, last, "inf")) {
        p += 3;
        // The longer word is taken only when complete: of "infin" the first three characters are
        // consumed.
        if (startsWith(p, last, "inity")) p += 5;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, std::errc()};
    }
    if (startsWith(p, last, "nan")) {
        p += 3;
        // "nan(" letters, digits and '_' ")" as a whole, or "nan" alone.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q, true) || (*q >= 'g' && *q <= 'z') || (*q >= 'G' && *q <= 'Z') || *q == '_'))
                ++q;
            // Without the closing parenthesis p stays right after "nan", and the rest is left to
            // the caller.
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::nan("") : std::nan("");
        return {p, std::errc()};
    }

    // The significand: digits, a point, digits; one digit at least.
    std::string text = negative ? "-" : "";
    // The input carries no prefix, but strtod_l needs one to read the digits as hexadecimal.
    if (hex) text += "0x";
    std::size_t digits = 0;
    // Remembers whether a digit other than 0 was seen, which later tells a true zero from a number
    // too small to hold.
    bool nonzero = false;
    while (p != last && isDigit(*p, hex)) nonzero |= *p != '0', text += *p++, ++digits;
    if (p != last && *p == '.') {
        text += *p++;
        while (p != last && isDigit(*p, hex)) nonzero |= *p != '0', text += *p++, ++digits;
    }
    if (digits == 0) return none;

    // The exponent, taken only when digits follow its letter and sign.
    const char* exponent = p;
    if (exponentAllowed && p != last && lower(*p) == (hex ? 'p' : 'e')) {
        // q looks ahead and p moves only once a digit is found: "1e+" yields 1 and stops at the
        // 'e'.
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && *q >= '0' && *q <= '9') {
            while (q != last && *q >= '0' && *q <= '9') ++q;
            text.append(p, q);
            p = q;
        }
    }
    if (exponentRequired && p == exponent) return none;
    // An exponent of 0 multiplies by one, so the value is unchanged.
    if (hex && p == exponent) text += "p0";

    char* end = nullptr;
    // The copy in `text` also supplies the terminating null that strtod_l needs.
    const double read = strtod_l(text.c_str(), &end, cLocale());
    // A subnormal result is a value; beyond the largest double, or below
    // the smallest above zero, none (the C library does not always say so
    // of hexadecimal digits).
    if (std::isinf(read) || (read == 0.0 && nonzero))
        return {p, std::errc::result_out_of_range};
    value = read;
    return {p, std::errc()};
}

std::to_chars_result toCharsFixed(char* first, char* last, double value) {
    char text[400];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : "", std::isnan(value) ? "nan" : "inf");
    } else if (std::fabs(value) >= 9007199254740992.0) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        // The shortest digits that read back, then written without exponent.
        char digits[40];
        // Precision 0 gives one digit and 16 gives seventeen, enough for any double to read back
        // exactly; 0.1 already stops at "1e-01".
        for (int precision = 0; precision < 17; ++precision) {
            std::snprintf(digits, sizeof digits, "%.*e", precision, value);
            if (strtod_l(digits, nullptr, cLocale()) == value) break;
        }
        const char* e = std::strchr(digits, 'e');
        const int exponent = std::atoi(e + 1);
        std::string mantissa;
        for (const char* p = digits; p != e; ++p)
            if (*p >= '0' && *p <= '9') mantissa += *p;
        std::string out = std::signbit(value) ? "-" : "";
        // For 0.00125 the digits are 125 and the exponent is -3, so two zeros follow the point.
        if (exponent < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
        } else if (static_cast<std::size_t>(exponent) + 1 >= mantissa.size()) {
            // For 1500 the digits are 15 and the exponent is 3: two zeros fill the four integer
            // places. Zero comes out as "0", or "-0" when its sign is set.
            out += mantissa + std::string(exponent + 1 - mantissa.size(), '0');
        } else {
            // For 12.5 the digits are 125 and the exponent is 1, so the point goes after the
            // second digit.
            out += mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
        }
        std::snprintf(text, sizeof text, "%s", out.c_str());
    }
    const std::size_t length = std::strlen(text);
    // A buffer that is too small is left untouched, and no terminating null is written on success.
    if (static_cast<std::size_t>(last - first) < length) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
}

}  // namespace canal::web
