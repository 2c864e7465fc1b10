#pragma once
// Conversion of one free-form item to a number.

#include <cstdint>
#include <string_view>

#include "textio/read_status.hpp"

namespace canal {

/// Converts a real item: sign, digits with an optional point, an exponent
/// (E, e, D, d or a bare sign, capped at 5201), 25 significant digits at
/// most, through double to single precision. Returns 0 and sets `value`, or
/// 6103 (not one number), 6102 (beyond double), 6104 (beyond single); a value
/// too small becomes zero or subnormal. Raises no floating-point flag.
ReadStatus convertReal(std::string_view item, float& value);

/// Converts an integer item: an optional sign and decimal digits (a sign alone
/// is 0), or radix#digits. Returns 0 and sets `value`, or 6101 (a character
/// that does not belong), 6100 (out of range), 6302 (second #), 6303 (radix
/// outside 2..36).
ReadStatus convertInteger(std::string_view item, std::int32_t& value);

}  // namespace canal
