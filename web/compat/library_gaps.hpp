#pragma once
// What the C++ library of the web build (emscripten's libc++) lacks of C++20
// and canal uses, in the standard's own names, so that the sources stay as
// every other build compiles them. The web build includes this file in front
// of every C++ source (cmake/web-emscripten.cmake); no other build sees it.
//
// - std::bit_cast (textio/fields.cpp), by the compiler's builtin.
//
// (Its floating-point std::from_chars is missing too; canal does not use
// it, and the companions, which do, are not built for the web.)

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
