#pragma once
// The floating-point environment of the run, and the square root and power
// that check their own domain.

#include <cmath>

namespace canal {

/// Unmasks invalid, divide-by-zero and overflow (they trap), masks the
/// others, clears pending flags and installs the SIGFPE handler, which ends
/// the run with the MATH failure report (M6101, M6103, M6104).
void armFloatingPointTraps();

/// Ends the run with "sqrt: DOMAIN error" (M6201).
[[noreturn]] void failSqrtDomain();

/// x to the power y outside the range where it is known not to overflow:
/// checks the domain and computes under a held environment. Ends the run as
/// checkedPow says.
double checkedPowOutOfLine(double x, double y);

/// Square root; a negative argument ends the run with "sqrt: DOMAIN error"
/// (M6201). A not-a-number traps as invalid in the ordered comparison (M6101).
inline double checkedSqrt(double x) {
    if (!(x >= 0.0)) failSqrtDomain();
    return std::sqrt(x);
}

/// x to the power y; ends the run with "**: DOMAIN error" (M6201, negative base
/// and non-integer exponent), "**: SING error" (M6202, zero to a negative power)
/// or "**: OVERFLOW error" (M6203).
inline double checkedPow(double x, double y) {
    // Within these bounds x^y is 0 or lies between 2^-960 and 2^960: nothing to
    // check. The comparisons are ordered: a not-a-number traps here as invalid (M6101).
    if (y >= -15.0 && y <= 15.0 && ((x >= 0x1p-64 && x <= 0x1p64) || (x == 0.0 && y > 0.0))) {
        return std::pow(x, y);
    }
    return checkedPowOutOfLine(x, y);
}

}  // namespace canal
