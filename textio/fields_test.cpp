// Field editing: the fixed field checked against the values the program's
// messages and report show and against a literal reading of its rounding
// rule, the integer field, and the placing of a field in a line.

#include "textio/fields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace canal {
namespace {

float after(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }
float before(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }

// The uniform flow of a channel and its time-step limit, evaluated with the
// storage points and the order of operations of the program's dialogue, so
// that the fields below edit the very values its messages show.
struct ShownFlow {
    float Qo, Uo, Co, DTMAX;
};

ShownFlow shownFlow(float B, float Z, float Jf, float n, float hn, float DX) {
    const double g = 9.81f;
    const double area = static_cast<float>((double{Z} * hn + B) * hn);
    const double perimeter = (std::sqrt(std::pow(double{Z}, 2.0) + 1.0) * hn) * 2.0 + B;
    const double radius = area / perimeter;
    ShownFlow s;
    s.Uo = static_cast<float>((std::pow(radius, double{2.0f / 3.0f}) * std::sqrt(double{Jf})) / n);
    s.Qo = static_cast<float>(double{s.Uo} * area);
    const double a = (double{Z} * hn + B) * hn;
    s.Co = static_cast<float>(std::sqrt((a * g) / ((double{Z} * hn) * 2.0 + B)));
    s.DTMAX = static_cast<float>(DX / (double{s.Co} + std::fabs(double{s.Uo})));
    return s;
}

struct FixedCase {
    float x;
    int w;
    int d;
    const char* expected;
};

TEST(EditFixed, ShowsTheProgramsValuesAndTheHardCases) {
    const ShownFlow trapezoid = shownFlow(2, 1, 0.001f, 0.02f, 1, 10);
    const ShownFlow rectangle = shownFlow(5, 0, 0.0005f, 0.025f, 2, 100);
    const FixedCase cases[] = {
        // Field editing rules.
        {0.5f, 10, 3, "      .500"},
        {-0.0004f, 10, 3, "      .000"},
        {-0.0006f, 10, 3, "     -.001"},
        {0.00004f, 10, 3, "      .000"},
        {9.9996f, 8, 3, "  10.000"},
        {12345.678f, 10, 3, " 12345.680"},
        {1234567.0f, 10, 3, "**********"},
        {-123456.0f, 10, 3, "**********"},
        {2.675f, 6, 2, "  2.67"},
        {0.001f, 8, 5, "  .00100"},
        {0.015f, 6, 4, " .0150"},
        {0.0f, 10, 3, "      .000"},
        {-0.25f, 10, 3, "     -.250"},
        // Uniform flow and time-step limit in their (8, 3) fields.
        {trapezoid.Qo, 8, 3, "   3.454"},
        {trapezoid.Uo, 8, 3, "   1.151"},
        {trapezoid.Co, 8, 3, "   2.712"},
        {trapezoid.DTMAX, 8, 3, "   2.588"},
        {rectangle.Qo, 8, 3, "   9.595"},
        {rectangle.Uo, 8, 3, "    .960"},
        {rectangle.Co, 8, 3, "   4.429"},
        {rectangle.DTMAX, 8, 3, "  18.556"},
        // Space step and channel length in their (7, 2) fields.
        {static_cast<float>(1000.0 / 3.0), 7, 2, " 333.33"},
        {10000.0f, 7, 2, "*******"},
        {100.0f, 7, 2, " 100.00"},
        // Report header and table rows.
        {0.0f, 10, 2, "       .00"},
        {0.85f, 10, 3, "      .850"},
        {1000.0f, 8, 3, "1000.000"},
        {1.5f, 6, 3, " 1.500"},
        {123456.78f, 10, 2, " 123456.80"},
        // A carry that brings a digit before the point, or one more digit.
        {0.9996f, 10, 3, "     1.000"},
        {0.9996f, 5, 3, "1.000"},
        {0.9996f, 4, 3, "****"},
        {0.9994f, 4, 3, ".999"},
        {-0.9996f, 6, 3, "-1.000"},
        {-0.9996f, 5, 3, "*****"},
        {9.9996f, 5, 3, "*****"},
        {0.01f, 10, 9, ".010000000"},
        {0.01f, 9, 9, "*********"},
        // Just below and just above a power of ten.
        {before(1000.0f), 8, 3, "1000.000"},
        {before(1000.0f), 7, 3, "*******"},
        {1000.0f, 7, 3, "*******"},
        {before(1.0f), 10, 3, "     1.000"},
        {1.0f, 10, 3, "     1.000"},
        {after(100.0f), 10, 3, "   100.000"},
        {before(0.001f), 10, 3, "      .001"},
        {0.001f, 10, 3, "      .001"},
        {before(0.1f), 6, 5, ".10000"},
        {before(0.1f), 6, 4, " .1000"},
        // Halfway to the last decimal, and the floats on either side.
        {0.0005f, 10, 3, "      .001"},
        {before(0.0005f), 10, 3, "      .000"},
        {-0.0005f, 10, 3, "     -.001"},
        {-before(0.0005f), 10, 3, "      .000"},
        {0.0006f, 10, 3, "      .001"},
        {0.0004f, 10, 3, "      .000"},
        {2.5f, 3, 0, " 3."},
        {0.7f, 3, 0, " 1."},
        {0.4f, 3, 0, "  ."},
        {12345675.0f, 12, 1, "  12345680.0"},
        // Negative zero and values below 10^-(d+1).
        {-0.0f, 10, 3, "      .000"},
        {-0.0f, 4, 3, ".000"},
        {0.0f, 3, 3, "***"},
        {0.00009f, 10, 3, "      .000"},
        {-0.00009f, 10, 3, "      .000"},
        {-0.000004f, 8, 5, "  .00000"},
        {-0.000009f, 8, 5, " -.00001"},
        // Seven significant digits, then zeros.
        {1234567.0f, 10, 2, "1234567.00"},
        {16777216.0f, 12, 2, " 16777220.00"},
        {99999992.0f, 12, 2, " 99999990.00"},
        {-54321.09f, 10, 3, "-54321.090"},
        {999999.94f, 11, 2, "  999999.90"},
        {1e30f, 32, 0, "1000000000000000000000000000000."},
        {1e-20f, 32, 25, "      .0000000000000000000100000"},
        // Subnormals and the largest floats.
        {FLT_TRUE_MIN, 10, 3, "      .000"},
        {-FLT_TRUE_MIN, 10, 3, "      .000"},
        {FLT_MIN, 10, 3, "      .000"},
        {FLT_MAX, 10, 3, "**********"},
        {-FLT_MAX, 10, 3, "**********"},
        {FLT_MAX, 32, 0, "********************************"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(editFixed(c.x, c.w, c.d).view(), c.expected)
            << "x = " << c.x << " (" << c.w << ", " << c.d << ")";
    }
}

// The rounding rule read literally: the 17 significant digits that a correctly
// rounded conversion of the widened double gives, then at most 7 digits kept
// and rounded on the next one, with strings all the way.
struct Digits {
    std::string digits;  // "0" for zero
    int k;               // |x| = 0.(digits) x 10^k
    bool negative;
};

Digits digitsOf(float x) {
    const double v = x;
    if (v == 0.0) return {"0", 0, false};
    char text[40];
    std::snprintf(text, sizeof text, "%.16e", std::fabs(v));  // d.dddddddddddddddde+XX
    return {std::string(1, text[0]) + std::string(text + 2, 16), std::atoi(text + 19) + 1,
            std::signbit(v)};
}

std::string referenceFixed(const Digits& source, int w, int d) {
    int k = source.k;
    bool negative = source.negative;
    std::string text;
    if (k < -d) {
        text.assign(1, '.');
        text.append(static_cast<std::size_t>(d), '0');
    } else {
        const int n = std::min(7, k + d);
        std::string kept = source.digits.substr(0, static_cast<std::size_t>(n));
        if (static_cast<int>(source.digits.size()) > n) {
            if (source.digits[static_cast<std::size_t>(n)] >= '5') {
                int i = n - 1;
                while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
                    kept[static_cast<std::size_t>(i)] = '0';
                    --i;
                }
                if (i < 0) {
                    kept.assign(1, '1');
                    kept.append(static_cast<std::size_t>(n), '0');
                    ++k;
                } else {
                    ++kept[static_cast<std::size_t>(i)];
                }
            } else if (kept.find_first_not_of('0') == std::string::npos) {
                negative = false;
            }
        }
        auto keptDigit = [&](int index) {
            return index < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(index)] : '0';
        };
        if (negative) text += '-';
        for (int i = 0; i < k; ++i) text += keptDigit(i);
        text += '.';
        for (int i = 0; i < d; ++i) text += (k < 0 && i < -k) ? '0' : keptDigit(k < 0 ? i + k : k + i);
    }
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// Pseudo-random floats: every bit pattern, every scale a field can show, and
// the floats around the points where the kept digits change.
class FloatSource {
public:
    explicit FloatSource(std::uint64_t seed) : random_(seed) {}

    // A float whose magnitude lies roughly between 10^low and 10^high, or
    // close to a rounding point or a power of ten within that range.
    float next(int low, int high) {
        switch (random_() % 4) {
        case 0: {  // any finite bit pattern
            float x;
            do x = std::bit_cast<float>(static_cast<std::uint32_t>(random_()));
            while (!std::isfinite(x));
            return x;
        }
        case 1: {  // log-uniform over the range
            std::uniform_real_distribution<double> exponent(low, high);
            const float x = static_cast<float>(std::pow(10.0, exponent(random_)));
            return withSign(x);
        }
        case 2: {  // near a halfway point of some decimal: j + 1/2 units of 10^p
            std::uniform_int_distribution<int> power(low - 8, high);
            std::uniform_int_distribution<std::int64_t> units(0, 99'999'999);
            const double point = (static_cast<double>(units(random_)) + 0.5) * std::pow(10.0, power(random_));
            return withSign(stepped(static_cast<float>(point)));
        }
        default: {  // near a power of ten
            std::uniform_int_distribution<int> power(low, high);
            return withSign(stepped(static_cast<float>(std::pow(10.0, power(random_)))));
        }
        }
    }

private:
    float withSign(float x) { return (random_() & 1) != 0 ? -x : x; }

    float stepped(float x) {
        const int steps = static_cast<int>(random_() % 7) - 3;
        for (int i = 0; i < steps; ++i) x = after(x);
        for (int i = 0; i > steps; --i) x = before(x);
        return std::isfinite(x) ? x : FLT_MAX;
    }

    std::mt19937_64 random_;
};

#ifdef NDEBUG
constexpr int sampleScale = 10;
#else
constexpr int sampleScale = 1;  // sanitizer builds run about ten times slower
#endif

struct Mismatches {
    int count = 0;

    void check(float x, int w, int d, const Digits& digits) {
        const std::string expected = referenceFixed(digits, w, d);
        const EditedField field = editFixed(x, w, d);
        if (field.view() == expected) return;
        if (++count <= 10) {
            ADD_FAILURE() << "x = 0x" << std::hex << std::bit_cast<std::uint32_t>(x) << std::dec << " (" << digits.digits << "e"
                          << digits.k << ") in (" << w << ", " << d << "): \"" << field.view()
                          << "\", expected \"" << expected << "\"";
        }
    }
};

TEST(EditFixed, AgreesWithTheLiteralRuleInTheProgramsFields) {
    struct Shape {
        int w, d;
    };
    const Shape shapes[] = {{6, 3}, {6, 4}, {7, 2}, {7, 3}, {8, 3}, {8, 5}, {9, 2}, {10, 2}, {10, 3}, {11, 3}};
    FloatSource source(20240611);
    Mismatches mismatches;
    const int values = 40'000 * sampleScale;
    for (int i = 0; i < values; ++i) {
        const float x = source.next(-8, 11);
        const Digits digits = digitsOf(x);
        for (const Shape& s : shapes) mismatches.check(x, s.w, s.d, digits);
    }
    EXPECT_EQ(mismatches.count, 0);
}

TEST(EditFixed, AgreesWithTheLiteralRuleInEveryWidth) {
    FloatSource source(777);
    Mismatches mismatches;
    const int valuesPerShape = 200 * sampleScale;
    for (int w = 1; w <= EditedField::capacity; ++w) {
        for (int d = 0; d <= w; ++d) {
            for (int i = 0; i < valuesPerShape; ++i) {
                const float x = source.next(-d - 3, w - d + 1);
                mismatches.check(x, w, d, digitsOf(x));
            }
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

#ifndef NDEBUG
TEST(EditFixedDeathTest, RefusesValuesThatAreNotFinite) {
    EXPECT_DEATH(editFixed(std::numeric_limits<float>::quiet_NaN(), 10, 3), "isfinite");
    EXPECT_DEATH(editFixed(-std::numeric_limits<float>::infinity(), 10, 3), "isfinite");
}
#endif

TEST(EditInteger, RightAlignsOrFillsWithAsterisks) {
    const struct {
        std::int32_t value;
        int w;
        const char* expected;
    } cases[] = {
        {101, 3, "101"},
        {1000, 3, "***"},
        {0, 3, "  0"},
        {7, 1, "7"},
        {-5, 3, " -5"},
        {-100, 3, "***"},
        {-99, 3, "-99"},
        {99999, 5, "99999"},
        {100000, 5, "*****"},
        {INT32_MAX, 10, "2147483647"},
        {INT32_MIN, 11, "-2147483648"},
        {INT32_MIN, 10, "**********"},
        {42, 32, "                              42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editInteger(c.value, c.w).view(), c.expected) << c.value << " in " << c.w;
    }
}

TEST(PlaceField, OverwritesFromTheColumnAndKeepsTheLineLength) {
    std::string line = "  LT (m) =       |";
    placeField(line, 10, editFixed(1000.0f, 8, 3).view());
    EXPECT_EQ(line, "  LT (m) 1000.000|");

    std::string start = "XXXX.XXX tail";
    placeField(start, 1, "   3.454");
    EXPECT_EQ(start, "   3.454 tail");

    std::string end = "abcdef";
    placeField(end, 5, "123");
    EXPECT_EQ(end, "abcd12");
    placeField(end, 7, "9");
    placeField(end, 40, "9");
    EXPECT_EQ(end, "abcd12");
}

}  // namespace
}  // namespace canal
