#pragma once
// std::from_chars for double where the C++ library has none (the web
// build's): the same acceptance as the standard's (an optional minus and no
// plus, no blanks, "inf", "infinity", "nan" and "nan(...)" in any letter
// case, an exponent as the format allows it, hexadecimal digits without
// "0x"), the value correctly rounded by the C library's strtod in the "C"
// locale, as the standard's is. A value out of the range of double leaves
// `value` as it was and says so.

#include <charconv>

namespace canal::web {

std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);

}  // namespace canal::web

namespace canal::web {

/// std::to_chars of a double in fixed notation, shortest: the fewest digits
/// that read back as the same double (the nearest of them), without an
/// exponent; a value from 2^53 up, an integer, all its digits.
std::to_chars_result toCharsFixed(char* first, char* last, double value);

}  // namespace canal::web
