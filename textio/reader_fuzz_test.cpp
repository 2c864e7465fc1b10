// Generated answers of every kind: each read must return a documented status,
// keep its variables on failure, stay inside its buffers and never hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "tests/util/process.hpp"
#include "textio/channel.hpp"
#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/reader.hpp"

namespace canal {
namespace {

// Pieces that mean something only in combination: "3*" before "'a b'" makes a repeated quoted
// value, "16#" before "FFFFFFFF" a radix form. Listing "\n" and "#" twice doubles their chance of
// being drawn.
const std::string_view pieces[] = {
    " ", "  ", "\t", ",", ", ", " , ", "/", "*", "#", "'", "\"", "(", ")", "+", "-", ".",
    "e", "E", "D", "d", "x", "Z", "\x1a", "\x1a\n", "\x1a\r\n", "\r", "\n", "\n", "\r\n",
    "0", "1", "7", "9", "12", ".5", "2147483648", "-2147483648", "16#", "#", "FFFFFFFF",
    "1E400", "1E39", "1E-50", "1E99999999", "3*", "0*", "2*3*", "1*", "'a b'", "(1,2)",
};

// Joins 0 to 119 draws without separators of its own. A count of 0 gives an empty input, so the
// first read meets the end of input.
std::string generate(std::mt19937& random) {
    std::string input;
    const int count = static_cast<int>(random() % 120);
    for (int k = 0; k < count; ++k) {
        const unsigned choice = random() % 100;
        // Of 100 draws, 2 give a run of up to 699 equal characters, 3 a single byte of any value,
        // NUL included, and 95 a listed piece.
        if (choice < 2) {
            input += std::string(random() % 700, "19 "[random() % 3]);  // long items, long lines
        } else if (choice < 5) {
            input += static_cast<char>(random() % 256);
        } else {
            input += pieces[random() % std::size(pieces)];
        }
    }
    return input;
}

// Integer codes are accepted for real reads too, because a repeat count is an integer: "x*1" read
// as a real fails with 6101. The real codes are not accepted the other way round.
bool isDocumented(ReadStatus status, bool real, bool interactive) {
    switch (status) {
        case readSucceeded: case endOfInput:
        case F::integerOutOfRange: case F::notAnInteger: case F::secondRadixMark: case F::radixOutOfRange:
        case F::repeatCountZero: case F::repeatInsideRepeat: case F::quotedForNumber:
            return true;
        case F::realBeyondDouble: case F::notAReal: case F::realBeyondSingle:
            return real;
        // Only an interactive read must find its whole line in one request; outside that mode a
        // longer line is read by further requests.
        case F::lineTooLong:
            return interactive;
        default:
            return false;
    }
}

TEST(ReaderFuzz, EveryReadReturnsADocumentedStatus) {
    // The flags are sticky, so any left by earlier code would fail the check after the loop.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::mt19937 random(20240611u);
    int reads = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string input = generate(random);
        const bool interactive = round % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round));
        consoleChannel().interactive = interactive;
        test::InputPipe pipe;
        ASSERT_TRUE(pipe.write(input));
        pipe.closeWriteEnd();
        attachConsoleInput(pipe.readDescriptor());

        // A closed pipe gives the end of input at once: stop after a few in a row.
        int endsInARow = 0;
        // One end of input may come from a "\x1a" with more text behind it, so it does not stop
        // the round. The limit of 1000 stops a round whose reads make no progress.
        for (int k = 0; k < 1000 && endsInARow < 3; ++k, ++reads) {
            ReadStatus status = 0;
            switch (random() % 4) {
                case 0: {
                    float x = -7.25f;
                    status = readReal(x);
                    ASSERT_TRUE(isDocumented(status, true, interactive)) << status;
                    if (status != 0) {
                        ASSERT_EQ(x, -7.25f);
                    } else {
                        // A null value also returns 0 and leaves -7.25, which passes both checks.
                        ASSERT_TRUE(std::isfinite(x));
                        ASSERT_LE(std::fabs(x), FLT_MAX);
                    }
                    break;
                }
                case 1: {
                    std::int32_t i = -99;
                    status = readInteger(i);
                    ASSERT_TRUE(isDocumented(status, false, interactive)) << status;
                    if (status != 0) {
                        ASSERT_EQ(i, -99);
                    }
                    break;
                }
                case 2: {
                    // The outer elements are guards. The middle three are not compared, since
                    // values stored before a failure stay.
                    std::int32_t values[5] = {111, 1, 2, 3, 222};
                    status = readIntegers(std::span<std::int32_t>(values + 1, 3));
                    ASSERT_TRUE(isDocumented(status, false, interactive)) << status;
                    ASSERT_EQ(values[0], 111);
                    ASSERT_EQ(values[4], 222);
                    break;
                }
                default: {
                    char name[10];
                    std::fill(std::begin(name), std::end(name), '#');
                    const int length = readNameLine(std::span<char>(name + 1, 8));
                    ASSERT_GE(length, -1);
                    ASSERT_LE(length, 8);
                    ASSERT_EQ(name[0], '#');
                    ASSERT_EQ(name[9], '#');
                    // A length of 0 is an empty line, not the end, so only -1 counts towards
                    // stopping.
                    status = length < 0 ? endOfInput : 0;
                    break;
                }
            }
            endsInARow = status == endOfInput ? endsInARow + 1 : 0;
        }
    }
    // Rounds that met only their three ends would give 12000 reads; 30000 needs more than 7.5 a
    // round.
    EXPECT_GT(reads, 30000);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    // The last round, 3999, is odd and leaves the shared channel interactive.
    consoleChannel().interactive = false;
}

}  // namespace
}  // namespace canal
