#include "textio/conversion.hpp"

#include <cfenv>
#include <cmath>
#include <cstdlib>

namespace canal {
namespace {

constexpr int maxSignificantDigits = 25;
constexpr int exponentCap = 5201;
constexpr double largestSingle = 3.402823466385289e38;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

// The value of c as a digit of any radix up to 36, or 36 when it is none.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
}

// A decimal number as sign, significant digits and a power of ten, the form
// the library conversion is given.
struct DecimalNumber {
    bool negative = false;
    char digits[maxSignificantDigits];
    int count = 0;
    int exponent = 0;
};

// Reads the item as one real number; false when it is not entirely one.
bool parseReal(std::string_view item, DecimalNumber& number) {
    std::size_t i = 0;
    const std::size_t n = item.size();
    if (i < n && isSign(item[i])) number.negative = item[i++] == '-';
    bool anyDigit = false;
    for (; i < n && isDigit(item[i]); ++i) {
        anyDigit = true;
        if (number.count == 0 && item[i] == '0') continue;
        if (number.count < maxSignificantDigits) {
            number.digits[number.count++] = item[i];
        } else {
            ++number.exponent;  // a digit beyond the 25th still counts for the magnitude
        }
    }
    if (i < n && item[i] == '.') {
        for (++i; i < n && isDigit(item[i]); ++i) {
            anyDigit = true;
            if (number.count == 0 && item[i] == '0') {
                --number.exponent;
            } else if (number.count < maxSignificantDigits) {
                number.digits[number.count++] = item[i];
                --number.exponent;
            }
        }
    }
    if (!anyDigit) return false;
    if (i == n) return true;

    // The exponent: a letter with an optional sign, or a sign alone ('1.5-3').
    const char mark = item[i];
    if (mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') {
        ++i;
    } else if (!isSign(mark)) {
        return false;
    }
    bool negativeExponent = false;
    if (i < n && isSign(item[i])) negativeExponent = item[i++] == '-';
    if (i == n) return false;
    int exponent = 0;
    for (; i < n; ++i) {
        if (!isDigit(item[i])) return false;
        exponent = exponent * 10 + (item[i] - '0');
        if (exponent > exponentCap) exponent = exponentCap;
    }
    number.exponent += negativeExponent ? -exponent : exponent;
    return true;
}

// Writes "[-]digits" "e" "[-]exponent" and its terminating byte into text.
void spell(const DecimalNumber& number, char* text) {
    int k = 0;
    if (number.negative) text[k++] = '-';
    for (int i = 0; i < number.count; ++i) text[k++] = number.digits[i];
    if (number.count == 0) text[k++] = '0';
    text[k++] = 'e';
    int exponent = number.exponent;
    if (exponent < 0) {
        text[k++] = '-';
        exponent = -exponent;
    }
    char reversed[12];
    int m = 0;
    do {
        reversed[m++] = static_cast<char>('0' + exponent % 10);
        exponent /= 10;
    } while (exponent > 0);
    while (m > 0) text[k++] = reversed[--m];
    text[k] = '\0';
}

}  // namespace

ReadStatus convertReal(std::string_view item, float& value) {
    DecimalNumber number;
    if (!parseReal(item, number)) return F::notAReal;
    char text[1 + maxSignificantDigits + 2 + 12];
    spell(number, text);

    // The dialogue reads with overflow trapping: the library conversion runs
    // with every trap held, and the flags it raises are dropped with it.
    std::fenv_t environment;
    std::feholdexcept(&environment);
    const double wide = std::strtod(text, nullptr);
    const bool beyondDouble = std::isinf(wide);
    const bool beyondSingle = !beyondDouble && std::fabs(wide) > largestSingle;
    const float narrow = beyondDouble || beyondSingle ? 0.0f : static_cast<float>(wide);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(&environment);

    if (beyondDouble) return F::realBeyondDouble;
    if (beyondSingle) return F::realBeyondSingle;
    value = narrow;
    return readSucceeded;
}

ReadStatus convertInteger(std::string_view item, std::int32_t& value) {
    if (item == "-2147483648") {
        value = INT32_MIN;
        return readSucceeded;
    }

    const std::size_t hash = item.find('#');
    if (hash != std::string_view::npos) {
        const std::string_view radixText = item.substr(0, hash);
        const std::string_view digits = item.substr(hash + 1);
        int radix = radixText.empty() ? 16 : 0;
        for (char c : radixText) {
            if (!isDigit(c)) return F::notAnInteger;
            if (radix <= 36) radix = radix * 10 + (c - '0');
        }
        if (digits.find('#') != std::string_view::npos) return F::secondRadixMark;
        if (radix < 2 || radix > 36) return F::radixOutOfRange;
        std::uint64_t pattern = 0;
        bool tooWide = false;
        for (char c : digits) {
            const int d = digitValue(c);
            if (d >= radix) return F::notAnInteger;
            if (!tooWide) pattern = pattern * std::uint64_t(radix) + std::uint64_t(d);
            if (pattern > 0xFFFFFFFFu) tooWide = true;
        }
        if (tooWide) return F::integerOutOfRange;
        // The 32-bit pattern is the value: 16#FFFFFFFF is -1.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
        return readSucceeded;
    }

    std::size_t i = 0;
    bool negative = false;
    if (i < item.size() && isSign(item[i])) negative = item[i++] == '-';
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    for (; i < item.size(); ++i) {
        if (!isDigit(item[i])) return F::notAnInteger;
        if (!tooLarge) magnitude = magnitude * 10 + (item[i] - '0');
        if (magnitude > INT32_MAX) tooLarge = true;
    }
    if (tooLarge) return F::integerOutOfRange;
    // A sign without digits is zero, as is the empty count of a repeat ('*5').
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return readSucceeded;
}

}  // namespace canal
