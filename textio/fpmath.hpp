#pragma once
// The floating-point environment of the run, and how its failures are found.
//
// An invalid operation, a division by zero or an overflow ends the run with
// the report of the operation that would have trapped first, with the output
// before it exactly as a trapping machine leaves it. Not every machine traps
// (arm64 has no floating-point traps), so no machine is asked to: the
// arithmetic runs with every trap masked, and each piece of it that feeds
// something the user can see (a stored value that a test or a record uses, a
// stop decision, a message) is closed by checkFloatingPoint. When the
// hardware's sticky flags say that invalid, divide-by-zero or overflow was
// raised, the piece is done again from its unchanged inputs in Checked
// numbers, which test every operation as it is made and report the first one
// that fails. The fast path costs one look at the flags per piece.
//
// WebAssembly keeps no flags at all. There every piece is replayed, always:
// the replay is the same arithmetic from the same inputs (the same template
// in Checked numbers, or the same operations spelled with them), so it fails
// exactly where, and only where, the piece would have raised a flag, and the
// flags are never cleared once the run has begun, so a machine that keeps
// them reports at the first piece that raised one, which is the first replay
// that fails. Where the piece succeeds the replay computes the same values
// again and the run goes on: the same reports at the same places, and the
// same values everywhere else.
//
// The square root and the power check their own domain first, as the library
// of the platform would report it: "sqrt: DOMAIN error" (M6201), "**: DOMAIN
// error" (M6201), "**: SING error" (M6202), "**: OVERFLOW error" (M6203).
// Underflow and inexact results are no failure anywhere.

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace canal {

/// Whether the machine keeps floating-point exception flags: WebAssembly has
/// none (and its C library does not name them).
#if defined(__wasm__)
inline constexpr bool floatingPointFlagsKept = false;
#else
inline constexpr bool floatingPointFlagsKept = true;
#endif

/// Masks every floating-point trap and clears the flags: from here on a
/// failure is found by checkFloatingPoint.
void startFloatingPoint();

/// Whether invalid, divide-by-zero or overflow has been raised since the run began.
inline bool floatingPointFailed() {
#if defined(__wasm__)
    return false;  // nothing tells: checkFloatingPoint replays every piece
#else
    constexpr int failures = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
#if defined(__x86_64__) && defined(__GNUC__)
    // What fetestexcept reads, the x87 and the SSE status words, without its
    // call: this look is on the path of every piece. (MinGW-w64's
    // fetestexcept also asks the processor whether it has SSE each time, which
    // takes about a microsecond under a hypervisor.)
    unsigned short x87 = 0;
    unsigned int sse = 0;
    asm volatile("fnstsw %0" : "=am"(x87));
    asm volatile("stmxcsr %0" : "=m"(sse));
    return ((x87 | sse) & failures) != 0;
#else
    return std::fetestexcept(failures) != 0;
#endif
#endif
}

/// "floating-point error: invalid" (M6101).
[[noreturn]] void failInvalid();
/// "floating-point error: divide by zero" (M6103).
[[noreturn]] void failDivideByZero();
/// "floating-point error: overflow" (M6104).
[[noreturn]] void failOverflow();
/// "sqrt: DOMAIN error" (M6201).
[[noreturn]] void failSqrtDomain();
/// "**: DOMAIN error" (M6201), "**: SING error" (M6202), "**: OVERFLOW error" (M6203).
[[noreturn]] void failPowDomain();
[[noreturn]] void failPowSingularity();
[[noreturn]] void failPowOverflow();

/// The failure that the raised flags name, for arithmetic that no replay
/// covers: invalid before divide-by-zero before overflow.
[[noreturn]] void failByRaisedFlags();

/// Whether invalid, divide-by-zero or overflow has been raised once `result`
/// is complete (as checkFloatingPoint tells it, for a caller that goes on).
template <class Result>
inline bool failedComputing(const Result& result) {
#if defined(__GNUC__)
    asm volatile("" : : "m"(result) : "memory");  // the result is complete first
#endif
    return floatingPointFailed();
}

/// Closes a piece of arithmetic whose outcome is `result`. When a failure has
/// been raised, runs `replay`, the same arithmetic in Checked numbers from the
/// same inputs, which ends the run at the first operation that fails; should
/// the replay come back, the raised flags are reported.
template <class Result, class Replay>
inline void checkFloatingPoint(const Result& result, Replay&& replay) {
    if constexpr (!floatingPointFlagsKept) {
        // Without flags the replay is the look: it ends the run at the first
        // operation that fails, and otherwise computes the same values again.
        replay();
        return;
    }
#if defined(__GNUC__)
    // The result is complete before the flags are read: the flags are not
    // data, and the compiler would otherwise be free to finish it later.
    asm volatile("" : : "m"(result) : "memory");
#endif
    if (floatingPointFailed()) [[unlikely]] {
        replay();
        failByRaisedFlags();
    }
}

/// A double whose every operation is tested as a trapping machine would trap
/// it, and reported there. Operands are finite or a quiet not-a-number; a
/// not-a-number operand propagates quietly, as it does in the hardware, and
/// only the ordered comparisons trap on it. The two operands of one operation
/// are not evaluated in a fixed order: where both could fail, the caller
/// names the left one first, so that its failure is the one reported.
struct Checked {
    double value;

    constexpr Checked(double v) : value(v) {}  // from float, double and int alike

    friend Checked operator+(Checked a, Checked b) { return of(a.value + b.value, a, b); }
    friend Checked operator-(Checked a, Checked b) { return of(a.value - b.value, a, b); }
    friend Checked operator*(Checked a, Checked b) { return of(a.value * b.value, a, b); }
    friend Checked operator/(Checked a, Checked b) {
        const double r = a.value / b.value;
        if (std::isinf(r) && std::isfinite(a.value) && b.value == 0.0) failDivideByZero();
        return of(r, a, b);
    }
    friend Checked operator-(Checked a) { return Checked(-a.value); }

    friend bool operator<(Checked a, Checked b) { return ordered(a, b), a.value < b.value; }
    friend bool operator>(Checked a, Checked b) { return ordered(a, b), a.value > b.value; }
    friend bool operator<=(Checked a, Checked b) { return ordered(a, b), a.value <= b.value; }
    friend bool operator>=(Checked a, Checked b) { return ordered(a, b), a.value >= b.value; }

private:
    // An infinity from finite operands overflowed; a not-a-number from
    // numbers (infinity less infinity, zero times infinity) is invalid.
    static Checked of(double r, Checked a, Checked b) {
        if (!std::isfinite(r)) [[unlikely]] {
            if (std::isnan(r) && !std::isnan(a.value) && !std::isnan(b.value)) failInvalid();
            if (std::isinf(r) && std::isfinite(a.value) && std::isfinite(b.value)) failOverflow();
        }
        return Checked(r);
    }
    static void ordered(Checked a, Checked b) {
        if (std::isnan(a.value) || std::isnan(b.value)) failInvalid();
    }
};

/// Rounds to the single precision of a storage point; a finite value beyond
/// it overflows.
inline float stored(Checked x) {
    const float r = static_cast<float>(x.value);
    if (std::isinf(r) && std::isfinite(x.value)) failOverflow();
    return r;
}

inline double magnitude(double x) { return std::fabs(x); }
inline Checked magnitude(Checked x) { return Checked(std::fabs(x.value)); }

/// A not-a-number or an infinity that came from `failed` numbers raises the
/// flag that the hardware raises for it: invalid for a not-a-number, and for
/// an infinity divide-by-zero from a zero base, overflow otherwise. The C
/// library of some platforms (MinGW-w64's) returns the result of a failed
/// sqrt or pow without raising any flag, as glibc and the instruction do.
inline double raisingFlagOfFailure(double r, bool fromNumbers, bool fromZero) {
#if defined(__wasm__)
    (void)fromNumbers, (void)fromZero;  // no flag to raise: the replay tells
#else
    if (!std::isfinite(r) && fromNumbers) [[unlikely]] {
        std::feraiseexcept(std::isnan(r) ? FE_INVALID : fromZero ? FE_DIVBYZERO : FE_OVERFLOW);
    }
#endif
    return r;
}

/// Square root. Outside its domain the result is a not-a-number and invalid is
/// raised: the replay tells which failure that was.
inline double checkedSqrt(double x) { return raisingFlagOfFailure(std::sqrt(x), std::isfinite(x), false); }

/// Square root; a negative argument ends the run with "sqrt: DOMAIN error"
/// (M6201). A not-a-number fails as invalid in the ordered comparison (M6101).
inline Checked checkedSqrt(Checked x) {
    if (std::isnan(x.value)) failInvalid();
    if (x.value < 0.0) failSqrtDomain();
    return Checked(std::sqrt(x.value));
}

/// x to the power y. A domain error raises invalid, zero to a negative power
/// divide-by-zero, and an overflow overflow: the replay tells which failure
/// that was.
inline double checkedPow(double x, double y) {
    return raisingFlagOfFailure(std::pow(x, y), std::isfinite(x) && std::isfinite(y), x == 0.0);
}

/// x to the power y; ends the run with "**: DOMAIN error" (M6201, negative base
/// and non-integer exponent), "**: SING error" (M6202, zero to a negative power)
/// or "**: OVERFLOW error" (M6203). A not-a-number fails as invalid in the
/// ordered comparisons of these checks (M6101).
Checked checkedPow(Checked x, Checked y);

}  // namespace canal
