#include "textio/fpmath.hpp"

#include <cfenv>
#include <cstdint>

#include "textio/failure.hpp"
#include "textio/platform.hpp"

namespace canal {
namespace {

[[noreturn]] void reportMathFailure(std::int32_t number, std::string_view text) {
    reportRunTimeFailure(number, "MATH", {}, text);
}

}  // namespace

void startFloatingPoint() {
    // Precision and rounding are left as the platform starts them; the
    // denormal-operand exception of x86 is outside FE_ALL_EXCEPT and stays
    // masked as well.
    platform::maskFloatingPointTraps();
    std::feclearexcept(FE_ALL_EXCEPT);
}

void failInvalid() { reportMathFailure(M::invalid, "floating-point error: invalid"); }
void failDivideByZero() { reportMathFailure(M::divideByZero, "floating-point error: divide by zero"); }
void failOverflow() { reportMathFailure(M::overflow, "floating-point error: overflow"); }
void failSqrtDomain() { reportMathFailure(M::domain, "sqrt: DOMAIN error"); }
void failPowDomain() { reportMathFailure(M::domain, "**: DOMAIN error"); }
void failPowSingularity() { reportMathFailure(M::singularity, "**: SING error"); }
void failPowOverflow() { reportMathFailure(M::powerOverflow, "**: OVERFLOW error"); }

void failByRaisedFlags() {
#if !defined(__wasm__)  // without flags checkFloatingPoint never comes here
    if (std::fetestexcept(FE_INVALID)) failInvalid();
    if (std::fetestexcept(FE_DIVBYZERO)) failDivideByZero();
#endif
    failOverflow();
}

Checked checkedPow(Checked x, Checked y) {
    const double b = x.value, e = y.value;
    if (std::isnan(b) || std::isnan(e)) failInvalid();
    if (b < 0.0 && std::isfinite(e) && e != std::trunc(e)) failPowDomain();
    if (b == 0.0 && e < 0.0) failPowSingularity();
    // Underflow is no failure: only an infinity from finite operands is.
    const double r = std::pow(b, e);
    if (std::isinf(r) && std::isfinite(b) && std::isfinite(e)) failPowOverflow();
    return Checked(r);
}

}  // namespace canal
