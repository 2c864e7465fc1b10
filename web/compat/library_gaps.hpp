#pragma once
// What the C++ library of the web build (emscripten's libc++) lacks of C++20
// and canal uses, in the standard's own names, so that the sources stay as
// every other build compiles them. The web build includes this file in front
// of every C++ source (cmake/web-emscripten.cmake); no other build sees it.
//
// - std::bit_cast (textio/fields.cpp), by the compiler's builtin.
// - std::from_chars for double and std::to_chars of a double in shortest
//   fixed notation (the case library of the page: sweep/), by
//   web/compat/from_chars.cpp, which reads as the standard's does and
//   rounds as correctly (web/tests/from_chars_check.py compares the bits
//   with this machine's). Its libc++ declares the function from version 17.

#include <bit>
#include <charconv>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000  // 13000 is version 13, 160000 version 16
namespace canal::web {
std::from_chars_result fromChars(const char* first, const char* last, double& value, std::chars_format format);
std::to_chars_result toCharsFixed(char* first, char* last, double value);
}  // namespace canal::web
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return canal::web::fromChars(first, last, value, format);
}
// The shortest fixed notation alone (sweep/case_file.cpp's numberText).
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    if (format != chars_format::fixed) return {last, errc::not_supported};
    return canal::web::toCharsFixed(first, last, value);
}
}  // namespace std
#endif
