#include "textio/fpmath.hpp"

#include <signal.h>

#include <cfenv>
#include <cstdint>

#include "textio/failure.hpp"

namespace canal {
namespace {

[[noreturn]] void reportMathFailure(std::int32_t number, std::string_view text) {
    reportRunTimeFailure(number, "MATH", {}, text);
}

// Runs on the thread at the faulting operation; it never returns there.
void onFloatingPointTrap(int, siginfo_t* info, void*) {
    switch (info->si_code) {
        case FPE_FLTDIV:
        case FPE_INTDIV:
            reportMathFailure(M::divideByZero, "floating-point error: divide by zero");
        case FPE_FLTOVF:
        case FPE_INTOVF:
            reportMathFailure(M::overflow, "floating-point error: overflow");
        default:
            reportMathFailure(M::invalid, "floating-point error: invalid");
    }
}

}  // namespace

void armFloatingPointTraps() {
    // The denormal-operand exception is outside FE_ALL_EXCEPT and stays masked as
    // the platform starts; precision and rounding are left as they are.
    std::feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

    struct sigaction action {};
    action.sa_sigaction = onFloatingPointTrap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(SIGFPE, &action, nullptr);
    std::feclearexcept(FE_ALL_EXCEPT);
}

void failSqrtDomain() { reportMathFailure(M::domain, "sqrt: DOMAIN error"); }

double checkedPowOutOfLine(double x, double y) {
    if (x < 0.0 && std::isfinite(y) && y != std::trunc(y)) reportMathFailure(M::domain, "**: DOMAIN error");
    if (x == 0.0 && y < 0.0) reportMathFailure(M::singularity, "**: SING error");
    // A negative base to a small integer power cannot overflow either.
    if (std::fabs(x) >= 0x1p-64 && std::fabs(x) <= 0x1p64 && std::fabs(y) <= 15.0) return std::pow(x, y);
    // Overflow might happen here: let the power finish without a trap and look.
    std::fenv_t held;
    std::feholdexcept(&held);
    double result = std::pow(x, y);
    bool overflow = std::fetestexcept(FE_OVERFLOW) != 0;
    std::fesetenv(&held);
    if (overflow) reportMathFailure(M::powerOverflow, "**: OVERFLOW error");
    return result;
}

}  // namespace canal
