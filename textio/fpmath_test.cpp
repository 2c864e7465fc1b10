/*
 * Checks which report a failing floating-point operation ends the run with, and that results short
 * of failure keep their exact bits. A failure ends the process, so such cases run in child
 * processes, judged by exit status, standard error and standard output. Some cases fail directly
 * in Checked numbers; others compute in plain double, which goes on past the failure, and then
 * hand checkFloatingPoint a replay. Templates over Real give both passes the same arithmetic. Each
 * child calls test::startAsTheProgram before its arithmetic.
 */
#include "textio/fpmath.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solver/run_state.hpp"
#include "tests/util/process.hpp"
#include "textio/test_start.hpp"
#include "textio/files.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

using test::readFile;
using test::runInChild;
using test::TempDir;

// Operands the compiler cannot fold: the operation happens at run time.
volatile double zero = 0.0;
volatile double one = 1.0;
// Finite, but within a factor of two of the largest double (about 1.8e308), so doubling it or
// multiplying it by 10 overflows.
volatile double huge = 1e308;
volatile double minusOne = -1.0;
volatile double notANumber = std::nan("");

// The whole of standard error is compared with this text, so the leading line end and both
// carriage returns count.
std::string mathReport(const char* number, const char* text) {
    return std::string("\r\nrun-time error M") + number + ": MATH\r\n- " + text + "\r\n";
}
const std::string invalid = mathReport("6101", "floating-point error: invalid");
const std::string divideByZero = mathReport("6103", "floating-point error: divide by zero");
const std::string overflow = mathReport("6104", "floating-point error: overflow");
const std::string sqrtDomain = mathReport("6201", "sqrt: DOMAIN error");

struct FailureCase {
    const char* what;
    std::function<void()> operation;
    std::string report;
};

// Runs each case in a started child: it must end with its report and write
// nothing on standard output.
void expectReports(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
        auto result = runInChild([&] {
            test::startAsTheProgram();
            c.operation();
            // Reached only if the operation came back: the text then spoils the empty output
            // expected below, and the child does not end with status 1.
            if (write(STDOUT_FILENO, "went on", 7) != 7) _exit(98);
        });
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        EXPECT_EQ(result.err, c.report) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
    }
}

TEST(CheckedNumbers, EachKindOfFailureEndsTheRunWithItsReport) {
    // The volatile operands are read here, once, and the lambdas below copy the resulting Checked
    // values.
    const Checked z = zero, o = one, h = huge, m = minusOne, nan = double{notANumber};
    // The kind of failure depends on the operands, not only on the infinite result: h / 1e-10 is
    // an overflow because its divisor is not zero, while m / -z is a division by zero because -0.0
    // compares equal to 0.0.
    expectReports({
        {"division by zero", [=] { o / z; }, divideByZero},
        {"negative number by zero", [=] { m / -z; }, divideByZero},
        {"overflow of a product", [=] { h * 10.0; }, overflow},
        {"overflow of a sum", [=] { h + h; }, overflow},
        {"overflow of a quotient", [=] { h / 1e-10; }, overflow},
        {"overflow when stored", [=] { stored(h); }, overflow},
        {"zero by zero", [=] { z / z; }, invalid},
        {"ordered comparison with not a number", [=] { (void)(nan < o); }, invalid},
        {"checked square root", [=] { checkedSqrt(m); }, sqrtDomain},
        {"square root of not a number", [=] { checkedSqrt(nan); }, invalid},
        {"power of a negative base", [=] { checkedPow(-8.0 * o, 1.0 / 3.0); }, mathReport("6201", "**: DOMAIN error")},
        {"zero to a negative power", [=] { checkedPow(z, -2.0); }, mathReport("6202", "**: SING error")},
        {"negative zero to a negative power", [=] { checkedPow(-z, -1.0); }, mathReport("6202", "**: SING error")},
        {"power overflow", [=] { checkedPow(10.0 * o, 400.0); }, mathReport("6203", "**: OVERFLOW error")},
        {"power overflow of a negative base", [=] { checkedPow(-1e200 * o, 3.0); },
         mathReport("6203", "**: OVERFLOW error")},
        {"power of not a number", [=] { checkedPow(nan, 2.0); }, invalid},
        {"power to not a number", [=] { checkedPow(2.0 * o, nan); }, invalid},
    });
}

// Everything that is no failure: the same bits as the bare operations, and no
// report, in Checked numbers and on the program's path alike.
template <class Real>
std::string noFailures() {
    // Bit patterns tell 0.0 from -0.0, which a comparison of values would not.
    auto bits = [](Real x) {
        if constexpr (std::is_same_v<Real, Checked>) return std::to_string(std::bit_cast<std::uint64_t>(x.value)) + " ";
        else return std::to_string(std::bit_cast<std::uint64_t>(x)) + " ";
    };
    const Real o = double{one}, z = double{zero};
    std::string out;
    out += bits(checkedSqrt(o * 2.0));
    // Negative zero is not below zero, so it passes the domain check and its root is -0.0.
    out += bits(checkedSqrt(-z));
    out += bits(checkedPow(o * 1.5, Real{2.0}));
    out += bits(checkedPow(o * 0.37, Real{2.0 / 3.0}));
    out += bits(checkedPow(o * -8.0, Real{3.0}));
    out += bits(checkedPow(z, Real{2.0}));
    out += bits(checkedPow(z, Real{0.0}));
    out += bits(checkedPow(o * 1e-300, Real{2.0}));   // underflow is no failure
    out += bits(checkedPow(o * 10.0, Real{300.0}));   // near the top, still finite
    out += bits(o * 1e-300 * 1e-300);                 // nor is underflow elsewhere
    // DBL_MIN is 2^-1022, so a quarter of it is 2^-1024, below the normal range but still exact.
    out += bits(o * DBL_MIN / 4.0);                   // nor a subnormal result
    out += bits(o * DBL_MIN / 4.0 * 2.0);             // nor a subnormal operand
    out += bits(o * 1e-50 / 1e300);
    // stored takes a Checked, so a plain double is converted and tested here too; 1e-50 is below
    // the smallest float and becomes zero.
    out += std::to_string(std::bit_cast<std::uint32_t>(stored(o * 1e-50))) + " ";
    // Slightly above the largest float, yet near enough to round down to it instead of
    // overflowing.
    out += std::to_string(std::bit_cast<std::uint32_t>(stored(o * 3.4028235e38))) + " ";
    out += bits(-(o * 3.0) / 0.5 - 1.0);
    return out;
}

TEST(CheckedNumbers, GiveTheBareResultWhereNothingFails) {
    auto result = runInChild([&] {
        test::startAsTheProgram();
        std::string out = noFailures<Checked>() + "| " + noFailures<double>();
        // This replay does not repeat the arithmetic: it fails at once, so a flag raised by either
        // pass shows up as a report on standard error.
        checkFloatingPoint(out, [] { failSqrtDomain(); });
        if (write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(98);
    });
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitStatus, 0);
    // The parent computes the expected bits itself, so both halves of the child's output are held
    // against plain double arithmetic.
    const std::string bare = noFailures<double>();
    EXPECT_EQ(result.out, bare + "| " + bare);
}

// The program's path raises flags and goes on; checkFloatingPoint then finds
// the first operation that fails by doing the same again in Checked numbers.
template <class Real>
Real overflowThenNaNIntoTheRoot(Real x) {
    // With x = 1 the double pass raises overflow here and invalid in the next line. The flags
    // alone would be reported as invalid, which comes first in failByRaisedFlags; only the replay,
    // stopping at this second product, can name the overflow.
    const Real big = x * 1e300 * 1e300;   // overflows
    const Real none = (big - big) * 0.0;  // a not-a-number
    return checkedSqrt(none);             // reaches the square root
}

template <class Real>
Real divideByZeroThenOverflow(Real x) {
    const Real pole = 1.0 / (x - 1.0);  // divides by zero
    // With x = 1 the pole is infinite and pole * 0.0 is not a number. In the double pass stored
    // lets that through without ending the run, so the decision is left to checkFloatingPoint.
    return stored(pole * 0.0 + x * 1e300);   // overflows when stored
}

// With x = 1 the argument is -1: the double pass gets a not-a-number and a raised flag, the replay
// the sqrt report.
template <class Real>
Real negativeIntoTheRoot(Real x) { return checkedSqrt(x - 2.0); }

TEST(CheckFloatingPoint, ReportsTheFirstOperationThatFails) {
    expectReports({
        {"overflow before the root of a not-a-number", [] {
             const double r = overflowThenNaNIntoTheRoot<double>(one);
             checkFloatingPoint(r, [] { overflowThenNaNIntoTheRoot<Checked>(double{one}); });
         }, overflow},
        {"a division by zero before an overflow", [] {
             const double r = divideByZeroThenOverflow<double>(one);
             checkFloatingPoint(r, [] { divideByZeroThenOverflow<Checked>(double{one}); });
         }, divideByZero},
        {"the root of a negative number", [] {
             const double r = negativeIntoTheRoot<double>(one);
             checkFloatingPoint(r, [] { negativeIntoTheRoot<Checked>(double{one}); });
         }, sqrtDomain},
        // A replay that finds nothing leaves the flags to tell.
        {"flags alone", [] {
             // The empty replay returns, so the report has to come from failByRaisedFlags.
             const double r = zero / zero;
             checkFloatingPoint(r, [] {});
         }, invalid},
    });
}

// The failed powers raise their flags on the program's path too, whatever the
// C library's pow does, and the replay names them.
TEST(CheckFloatingPoint, FindsEachFailedPower) {
    struct PowerCase {
        const char* what;
        double base, exponent;
        std::string report;
    };
    const std::vector<PowerCase> powers = {
        {"a negative base", -8.0, 1.0 / 3.0, mathReport("6201", "**: DOMAIN error")},
        {"zero to a negative power", 0.0, -2.0, mathReport("6202", "**: SING error")},
        {"negative zero to a negative power", -0.0, -1.0, mathReport("6202", "**: SING error")},
        {"an overflow", 10.0, 400.0, mathReport("6203", "**: OVERFLOW error")},
    };
    for (const PowerCase& c : powers) {
        expectReports({{c.what, [=] {
                            // Multiplying by the volatile one keeps pow from being folded at
                            // compile time and leaves the values alone, the sign of -0.0 included.
                            const double r = checkedPow(c.base * one, c.exponent * one);
                            // The flags could only give an M61xx report; the M62xx numbers
                            // expected here come from the checks in the Checked power.
                            checkFloatingPoint(r, [=] { checkedPow(Checked{c.base * one}, Checked{c.exponent}); });
                        }, c.report}});
    }
}

TEST(CheckFloatingPoint, TheResultsFileKeepsItsRows) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel results;
            createNew(results, "OUT.TXT");
            emitRecord(results, " ROW 1", false);
            emitRecord(results, " ROW 2", false);
            emitRecord(consoleChannel(), " ROW 2", false);
            // The test neither closes nor flushes the results file, so both rows must reach it
            // through the failing end of the run.
            const double r = negativeIntoTheRoot<double>(one);
            checkFloatingPoint(r, [] { negativeIntoTheRoot<Checked>(double{one}); });
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "ROW 2\r\n") << "the end ends the console line";
    EXPECT_EQ(result.err, sqrtDomain);
    // The file keeps the leading blank of each record, which the console output above does not
    // show.
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " ROW 1\r\n ROW 2\r\n");
}

}  // namespace
}  // namespace canal
