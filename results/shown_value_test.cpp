// Fields of the report read back: values, their text, and asterisks.

#include <gtest/gtest.h>

#include <cstdlib>

#include "results/shown_value.hpp"

namespace canal::results {
namespace {

struct FieldCase {
    const char* field;
    bool fixed;
    bool readable;
    bool shown;
    const char* text;
    double value;
};

TEST(ShownValue, ReadsTheFieldsOfTheReport) {
    const FieldCase cases[] = {
        {"      .500", true, true, true, "0.500", 0.5},
        {"     -.250", true, true, true, "-0.250", -0.25},
        {"       .00", true, true, true, "0.00", 0.0},
        {"  .00100", true, true, true, "0.00100", 0.001},
        {" 12345.680", true, true, true, "12345.680", 12345.68},
        {"123456.80", true, true, true, "123456.80", 123456.8},
        {"  1000.000", true, true, true, "1000.000", 1000.0},
        {"-12.5", true, true, true, "-12.5", -12.5},
        {"**********", true, true, false, "", 0.0},
        {"***", false, true, false, "", 0.0},
        {"  1", false, true, true, "1", 1.0},
        {"101", false, true, true, "101", 101.0},
        {"   -7", false, true, true, "-7", -7.0},
        // The widest field read, 15 characters, and one more: refused.
        {"-.1234567890123", true, true, true, "-0.1234567890123", -0.1234567890123},
        {"12345678901.234", true, true, true, "12345678901.234", 12345678901.234},
        {"123456789012345", false, true, true, "123456789012345", 123456789012345.0},
        {"***************", true, true, false, "", 0.0},
        {"-.12345678901234", true, false, false, "", 0.0},
        {"1234567890123456", false, false, false, "", 0.0},
        {"****************", true, false, false, "", 0.0},
        // Not a field of the report: blank, damaged, a point where none belongs.
        {"          ", true, false, false, "", 0.0},
        {"    12", true, false, false, "", 0.0},
        {"  1.2.3", true, false, false, "", 0.0},
        {"   1. ", true, false, false, "", 0.0},
        {"    1.", true, false, false, "", 0.0},
        {"     .", true, false, false, "", 0.0},
        {"   -", false, false, false, "", 0.0},
        {"  - .5", true, false, false, "", 0.0},
        {" 1 .5", true, false, false, "", 0.0},
        {"  *.**", true, false, false, "", 0.0},
        {"  1.0", false, false, false, "", 0.0},
        {"   ", false, false, false, "", 0.0},
        {"  x", false, false, false, "", 0.0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.field);
        ShownValue v;
        bool readable = c.fixed ? readFixedField(c.field, v) : readIntegerField(c.field, v);
        ASSERT_EQ(readable, c.readable);
        if (!readable) continue;
        EXPECT_EQ(v.shown, c.shown);
        EXPECT_EQ(v.view(), c.text);
        EXPECT_EQ(v.value, c.value);
    }
}

TEST(ShownValue, ValueIsTheCorrectlyRoundedDecimal) {
    // 2.675 and .001 are not exact in binary: the value must be the double
    // nearest to the decimal text, as a C library reading it would give.
    for (const char* field : {"  2.675", " .00100", "9999.999", "  -.333", " 0.1"}) {
        ShownValue v;
        ASSERT_TRUE(readFixedField(field, v)) << field;
        EXPECT_EQ(v.value, std::strtod(field, nullptr)) << field;
    }
}

}  // namespace
}  // namespace canal::results
