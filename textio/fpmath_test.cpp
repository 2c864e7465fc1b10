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
volatile double huge = 1e308;
volatile double minusOne = -1.0;
volatile double notANumber = std::nan("");

struct TrapCase {
    const char* what;
    std::function<double()> operation;
    std::string report;
};

std::string mathReport(const char* number, const char* text) {
    return std::string("\r\nrun-time error M") + number + ": MATH\r\n- " + text + "\r\n";
}

TEST(FloatingPointFailure, EachKindEndsTheRunWithItsReport) {
    const std::vector<TrapCase> cases = {
        {"division by zero", [] { return one / zero; }, mathReport("6103", "floating-point error: divide by zero")},
        {"overflow", [] { return huge * 10.0; }, mathReport("6104", "floating-point error: overflow")},
        {"overflow when stored", [] { return double(stored(huge)); },
         mathReport("6104", "floating-point error: overflow")},
        {"invalid", [] { return zero / zero; }, mathReport("6101", "floating-point error: invalid")},
        {"invalid square root", [] { return std::sqrt(minusOne); }, mathReport("6101", "floating-point error: invalid")},
        {"checked square root", [] { return checkedSqrt(minusOne); }, mathReport("6201", "sqrt: DOMAIN error")},
        {"power of a negative base", [] { return checkedPow(-8.0 * one, 1.0 / 3.0); },
         mathReport("6201", "**: DOMAIN error")},
        {"zero to a negative power", [] { return checkedPow(zero, -2.0); }, mathReport("6202", "**: SING error")},
        {"negative zero to a negative power", [] { return checkedPow(-zero, -1.0); },
         mathReport("6202", "**: SING error")},
        {"power overflow", [] { return checkedPow(10.0 * one, 400.0); }, mathReport("6203", "**: OVERFLOW error")},
        {"power overflow of a negative base", [] { return checkedPow(-1e200 * one, 3.0); },
         mathReport("6203", "**: OVERFLOW error")},
        // The ordered comparisons of the checks raise invalid on a not-a-number.
        {"power of not a number", [] { return checkedPow(notANumber, 2.0); },
         mathReport("6101", "floating-point error: invalid")},
        {"power to not a number", [] { return checkedPow(2.0 * one, notANumber); },
         mathReport("6101", "floating-point error: invalid")},
        {"square root of not a number", [] { return checkedSqrt(notANumber); },
         mathReport("6101", "floating-point error: invalid")},
    };
    for (const TrapCase& c : cases) {
        auto result = runInChild([&] {
            test::startAsTheProgram();
            volatile double r = c.operation();
            if (write(STDOUT_FILENO, "went on", 7) != 7) _exit(98);
            (void)r;
        });
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        EXPECT_EQ(result.err, c.report) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
    }
}

TEST(FloatingPointFailure, TheResultsFileKeepsItsRows) {
    TempDir dir;
    auto result = runInChild(
        [&] {
            test::startAsTheProgram();
            OutputChannel results;
            createNew(results, "OUT.TXT");
            emitRecord(results, " ROW 1", false);
            emitRecord(results, " ROW 2", false);
            emitRecord(consoleChannel(), " ROW 2", false);
            volatile double r = checkedSqrt(minusOne);
            (void)r;
        },
        {}, dir.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "ROW 2\r\n") << "the end ends the console line";
    EXPECT_EQ(result.err, mathReport("6201", "sqrt: DOMAIN error"));
    EXPECT_EQ(readFile(dir.file("OUT.TXT")), " ROW 1\r\n ROW 2\r\n");
}

// Bit patterns, so that the parent compares exactly what the armed child computed.
std::string bits(double x) { return std::to_string(std::bit_cast<std::uint64_t>(x)) + " "; }

TEST(CheckedOperations, GiveTheLibraryResultUnderArmedTraps) {
    auto computeAll = [] {
        std::string out;
        out += bits(checkedSqrt(2.0 * one));
        out += bits(checkedSqrt(-zero));
        out += bits(checkedPow(1.5 * one, 2.0));
        out += bits(checkedPow(0.37 * one, 2.0 / 3.0));
        out += bits(checkedPow(-8.0 * one, 3.0));
        out += bits(checkedPow(zero, 2.0));
        out += bits(checkedPow(zero, 0.0));
        out += bits(checkedPow(1e-300 * one, 2.0));   // underflow is no failure
        out += bits(checkedPow(10.0 * one, 300.0));   // near the top, still finite
        out += bits(checkedPow(1e150 * one, 2.0));
        out += bits(1e-300 * one * 1e-300);           // nor is underflow elsewhere
        out += bits(DBL_MIN * one / 4.0);             // nor a subnormal result
        out += bits(DBL_MIN / 4.0 * one * 2.0);       // nor a subnormal operand
        return out;
    };
    auto result = runInChild([&] {
        test::startAsTheProgram();
        std::string out = computeAll();
        if (write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(98);
        // The slow path of the power gave the traps back.
        volatile double r = one / zero;
        (void)r;
    });
    EXPECT_EQ(result.out, computeAll());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, mathReport("6103", "floating-point error: divide by zero"));
}

}  // namespace
}  // namespace canal
