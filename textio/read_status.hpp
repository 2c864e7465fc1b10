#pragma once
// What a free-form read of an answer comes back with.

#include <cstdint>

#include "textio/failure_numbers.hpp"

namespace canal {

/// 0 success, -1 end of input, a positive code (an F number) for a malformed answer.
using ReadStatus = std::int32_t;

inline constexpr ReadStatus readSucceeded = 0;
inline constexpr ReadStatus endOfInput = -1;

}  // namespace canal
