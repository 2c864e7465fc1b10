#pragma once
// The floating-point environment of the run, and the square root and power
// that check their own domain.

namespace canal {

/// Unmasks invalid, divide-by-zero and overflow (they trap), masks the
/// others, clears pending flags and installs the SIGFPE handler.
void armFloatingPointTraps();

/// Square root; a negative argument ends the run with "sqrt: DOMAIN error" (M6201).
double checkedSqrt(double x);

/// x to the power y; ends the run with "**: DOMAIN error" (M6201, negative base
/// and non-integer exponent), "**: SING error" (M6202, zero to a negative power)
/// or "**: OVERFLOW error" (M6203).
double checkedPow(double x, double y);

}  // namespace canal
