#include "textio/answer_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/console_input.hpp"
#include "textio/reader.hpp"

namespace canal {
namespace {

constexpr float preset = -7.0f;  // what the variable holds before the read

struct RealCase {
    std::string answer;
    ReadStatus status;
    float value;
};

struct IntegerCase {
    std::string answer;
    ReadStatus status;
    std::int32_t value;
};

// The answers a companion writes, read as canal reads them from a pipe.
TEST(AnswerText, ReadsAsCanalReadsAPipe) {
    const std::vector<RealCase> reals = {
        {"0.5\r\n", 0, 0.5f},   {"5D-1\n", 0, 0.5f},     {"5-1\n", 0, 0.5f},  {"2,5\n", 0, 2.0f},
        {"/\r\n", 0, preset},   {",\n", 0, preset},      {"\n\n1\n", 0, 1.0f},
        {"2.5m\n", 6103, preset}, {"1E39\n", 6104, preset}, {"'1'\n", 6504, preset},
        {"", -1, preset},       {"\n", -1, preset},
    };
    for (const RealCase& c : reals) {
        float value = preset;
        EXPECT_EQ(readRealAnswer(c.answer, value), c.status) << c.answer;
        EXPECT_EQ(value, c.value) << c.answer;
    }
    const std::vector<IntegerCase> integers = {
        {"2147483647\n", 0, 2147483647}, {"-2147483648\n", 0, -2147483647 - 1}, {"16#FF\n", 0, 255},
        {"2147483648\n", 6100, 3},       {"12.0\n", 6101, 3},                   {"0*1\n", 6502, 3},
    };
    for (const IntegerCase& c : integers) {
        std::int32_t value = 3;
        EXPECT_EQ(readIntegerAnswer(c.answer, value), c.status) << c.answer;
        EXPECT_EQ(value, c.value) << c.answer;
    }
    std::array<std::int32_t, 3> stations = {9, 9, 9};
    EXPECT_EQ(readIntegersAnswer(",,5\n", stations), 0);
    EXPECT_EQ(stations, (std::array<std::int32_t, 3>{9, 9, 5}));
    EXPECT_EQ(readIntegersAnswer("4 x 5\n", stations), 6101);
    EXPECT_EQ(stations, (std::array<std::int32_t, 3>{4, 9, 5}));
}

// A line longer than the console input takes would end canal's run: the
// companion is told so, and its own process goes on.
TEST(AnswerText, ALineCanalCannotTakeIsRefusedWithoutEndingTheProcess) {
    const std::string endless(static_cast<std::size_t>(longestAnswerLine) + 1, '1');
    float value = preset;
    EXPECT_EQ(readRealAnswer(endless, value), F::lineTooLong);
    EXPECT_EQ(value, preset);
}

// Reading an answer text writes nothing and leaves the console input on
// standard input, where the next read of the process finds its own answers.
TEST(AnswerText, WritesNothingAndGivesStandardInputBack) {
    auto result = test::runInChild(
        [] {
            float value = 0.0f;
            if (readRealAnswer("1.5\n", value) != 0 || value != 1.5f) std::_Exit(3);
            if (readReal(value) != 0 || value != 7.0f) std::_Exit(4);
        },
        "7\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace canal
