#pragma once
// What the C++ library of the web build (emscripten's libc++) lacks of C++20
// and the sources use, in the standard's own names, so that the sources stay
// as every other build compiles them. The web build includes this file in
// front of every C++ source (cmake/web-emscripten.cmake); no other build sees
// it.
//
// - std::bit_cast (textio/fields.cpp), by the compiler's builtin.
// - std::from_chars for double (the case library: the numbers of DTMAX/k and
//   the DTMAX canal shows), by the C library's strtod, which converts
//   correctly rounded in the C locale as std::from_chars does: the same
//   double, bit for bit, for every text. Around it the rules of
//   std::from_chars: no blanks and no '+' in front, no hexadecimal, the
//   exponent only where the format allows it, "inf" and "nan" as strtod
//   reads them; out of range (an infinity, or zero, from digits that are
//   not) leaves the value as it was.

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

namespace canal::web {

/// The length of the longest decimal number at the front of [first, last):
/// an optional '-', digits with an optional point (a digit on either side),
/// and an exponent when `exponent` allows one. 0 when there is none;
/// `nonzero` tells whether a digit of the mantissa is not 0.
inline std::size_t decimalLength(const char* first, const char* last, bool exponent, bool& nonzero) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    std::size_t digits = 0;
    nonzero = false;
    for (; p < last && std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) nonzero |= *p != '0';
    if (p < last && *p == '.') {
        const char* point = p++;
        std::size_t fraction = 0;
        for (; p < last && std::isdigit(static_cast<unsigned char>(*p)); ++p, ++fraction) nonzero |= *p != '0';
        if (digits == 0 && fraction == 0) p = point;
        digits += fraction;
    }
    if (digits == 0) return 0;
    if (exponent && p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && std::isdigit(static_cast<unsigned char>(*q))) {
            while (q < last && std::isdigit(static_cast<unsigned char>(*q))) ++q;
            p = q;
        }
    }
    return static_cast<std::size_t>(p - first);
}

/// std::from_chars for double, by strtod.
inline std::from_chars_result fromChars(const char* first, const char* last, double& value, std::chars_format format) {
    if (first == last) return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    const bool negative = text[0] == '-';
    // "inf", "infinity" and "nan" with or without its "(...)", in either case.
    const char* word = text.c_str() + (negative ? 1 : 0);
    if (std::tolower(static_cast<unsigned char>(*word)) == 'i' || std::tolower(static_cast<unsigned char>(*word)) == 'n') {
        char* end = nullptr;
        const double r = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || std::isfinite(r)) return {first, std::errc::invalid_argument};
        value = r;
        return {first + (end - text.c_str()), std::errc()};
    }
    bool nonzero = false;
    const std::size_t length =
        decimalLength(first, last, (format & std::chars_format::scientific) == std::chars_format::scientific, nonzero);
    if (length == 0) return {first, std::errc::invalid_argument};
    const std::string number = text.substr(0, length);
    // A text without an exponent in scientific format is no number for it.
    if (format == std::chars_format::scientific && number.find_first_of("eE") == std::string::npos)
        return {first, std::errc::invalid_argument};
    const double r = std::strtod(number.c_str(), nullptr);
    if (std::isinf(r) || (r == 0.0 && nonzero)) return {first + length, std::errc::result_out_of_range};
    value = r;
    return {first + length, std::errc()};
}

}  // namespace canal::web

#if !defined(__cpp_lib_to_chars)
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return canal::web::fromChars(first, last, value, format);
}
}  // namespace std
#endif
