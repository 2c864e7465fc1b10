// Editing of numbers into fixed-width fields, and placing a field in a text line.
//
// A fixed field shows the value as its first 17 significant digits (the
// correctly rounded conversion of the widened double) would show it, rounded
// once more, half up, to at most 7 significant digits or d decimals. The
// digits come from exact integer arithmetic on the float's m x 2^e: a field
// is written for every results row, so no formatting library takes part.

#include "textio/fields.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

namespace canal {

namespace {

using u128 = unsigned __int128;

// Single precision never shows more significant digits than this.
constexpr int shownDigits = 7;

constexpr std::uint64_t tenTo(int p) {
    std::uint64_t r = 1;
    for (int i = 0; i < p; ++i) r *= 10;
    return r;
}

constexpr u128 fiveTo(int p) {
    u128 r = 1;
    for (int i = 0; i < p; ++i) r *= 5;
    return r;
}

// 10^0 .. 10^19, the largest that fits 64 bits.
constexpr auto powersOfTen = [] {
    std::array<std::uint64_t, 20> t{};
    for (int p = 0; p < 20; ++p) t[p] = tenTo(p);
    return t;
}();

// The largest scale 18 - k that a field needs digits for: d is at most 31,
// as a field shows at least d + 1 characters, and k at least -(d + 1).
constexpr int maxScale = 50;

constexpr auto powersOfFive = [] {
    std::array<u128, maxScale + 1> t{};
    for (int p = 0; p <= maxScale; ++p) t[p] = fiveTo(p);
    return t;
}();

// 5^27 is the largest power of five below 2^64.
constexpr int maxScaleIn64 = 27;
static_assert(fiveTo(maxScaleIn64) < (u128{1} << 64) && fiveTo(maxScaleIn64 + 1) >= (u128{1} << 64));

// floor(m x 2^e x 10^s) for a result known to lie below 10^19.
std::uint64_t scaledFloor(std::uint32_t m, int e, int s) {
    if (s < 0) {
        // Only values of 10^18 and more come here: they are integers.
        assert(e >= 0 && -s <= 19);
        const u128 whole = u128{m} << e;
        return static_cast<std::uint64_t>(whole / powersOfTen[-s]);
    }
    const int shift = e + s;  // m x 5^s x 2^shift
    if (s <= maxScaleIn64) {
        const u128 product = u128{m} * static_cast<std::uint64_t>(powersOfFive[s]);
        if (shift >= 0) return static_cast<std::uint64_t>(product << shift);
        assert(-shift < 128);
        return static_cast<std::uint64_t>(product >> -shift);
    }
    // m x 5^s needs up to 141 bits: three 64-bit words, high:low.
    const u128 five = powersOfFive[s];
    const u128 lowProduct = u128{m} * static_cast<std::uint64_t>(five);
    const u128 high = u128{m} * static_cast<std::uint64_t>(five >> 64) + (lowProduct >> 64);
    const std::uint64_t low = static_cast<std::uint64_t>(lowProduct);
    const int r = -shift;
    assert(r > 0 && r < 192);
    if (r >= 64) return static_cast<std::uint64_t>(high >> (r - 64));
    return static_cast<std::uint64_t>((high << (64 - r)) | (low >> r));
}

// Division by 10^(18 - n), n = 0..7, of a dividend below 2^61, as a multiply
// and a shift: with l = ceil(log2 u) and M = ceil(2^(61+l) / u), the product
// x M / 2^(61+l) has the floor of x / u for every x below 2^61.
struct UnitDivisor {
    std::uint64_t multiplier;
    int shift;
};

constexpr int dividendBits = 61;

constexpr auto unitDivisors = [] {
    std::array<UnitDivisor, shownDigits + 1> t{};
    for (int n = 0; n <= shownDigits; ++n) {
        const std::uint64_t unit = tenTo(18 - n);
        const int l = std::bit_width(unit - 1);
        const u128 power = u128{1} << (dividendBits + l);
        t[n] = {static_cast<std::uint64_t>((power + unit - 1) / unit), dividendBits + l};
    }
    return t;
}();

std::uint64_t divideByUnit(std::uint64_t x, int n) {
    assert(x < (std::uint64_t{1} << dividendBits));
    const UnitDivisor& u = unitDivisors[n];
    return static_cast<std::uint64_t>((u128{x} * u.multiplier) >> u.shift);
}

void fillAsterisks(EditedField& field) { std::memset(field.text, '*', static_cast<std::size_t>(field.width)); }

// "." and d zeros in a blank field: zero, and every value below 10^-(d+1).
void fillZero(EditedField& field, int d) {
    const int w = field.width;
    field.text[w - d - 1] = '.';
    std::memset(field.text + (w - d), '0', static_cast<std::size_t>(d));
}

}  // namespace

EditedField editFixed(float x, int w, int d) {
    assert(std::isfinite(x));
    assert(w >= 1 && w <= EditedField::capacity && d >= 0);
    EditedField field;
    field.width = w;
    std::memset(field.text, ' ', sizeof field.text);

    // Every text has at least the point and d decimals.
    if (d >= w) {
        fillAsterisks(field);
        return field;
    }

    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const bool minus = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (biased == 0 && fraction == 0) {
        fillZero(field, d);
        return field;
    }
    // |x| = m x 2^e exactly.
    const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000u);
    const int e = biased == 0 ? -149 : biased - 150;

    // |x| = 0.(digits) x 10^k with 10^(k-1) <= |x| < 10^k. From the binary
    // exponent E, k is floor(E log10 2) + 1 or one more; 78913 / 2^18 gives
    // that floor exactly for every float exponent.
    const int binaryExponent = e + std::bit_width(m) - 1;
    int k = ((binaryExponent * 78913) >> 18) + 1;

    // Too wide for the field even before any rounding: k digits, the point and d decimals.
    if (k >= w - d) {
        fillAsterisks(field);
        return field;
    }
    // Below 10^-(d+1) even when the 17 digits round up to the next power of ten.
    if (k + 1 < -d) {
        fillZero(field, d);
        return field;
    }

    // |x| x 10^(18-k), floor: an integer of 18 digits.
    std::uint64_t scaled = scaledFloor(m, e, 18 - k);
    if (scaled >= powersOfTen[18]) {
        scaled /= 10;
        ++k;
        if (k >= w - d) {
            fillAsterisks(field);
            return field;
        }
    }
    // The 17 digits of a value of exponent -(d+1) are shown as "." and zeros
    // even when they round up to 10^-d: n would be 0 and the next digit a 1.
    if (k < -d) {
        fillZero(field, d);
        return field;
    }

    // Keep n digits, the last of unit u = 10^(k-n). The 17-digit string R
    // rounds |x| to the unit 10^(k-17), then R is rounded half up at u. Each
    // step is monotonic and the threshold (j + 1/2) u lies on R's grid with an
    // even last digit, where a halfway |x| is rounded up; so the result is
    // floor((|x| + 10^(k-17)/2) / u + 1/2) in one step. Scaled by 10^(18-k)
    // the half-unit of R is 5 and u is 10^(18-n); the floor of the scaled
    // value suffices, as both addends are integers. (No float lies within 5
    // scaled units below a threshold, so the term changes no field; it keeps
    // the rule exact without resting on that.)
    const int n = std::min(shownDigits, k + d);
    const std::uint64_t halfUnit = powersOfTen[18 - n] / 2;
    const std::uint32_t kept = static_cast<std::uint32_t>(divideByUnit(scaled + 5 + halfUnit, n));
    // Zeros between the last kept digit and the last decimal.
    const int trailingZeros = k + d - n;
    // Every kept digit was 9 (or n = 0 and the next digit 5 or more): a 1
    // followed by n zeros, one position further left.
    if (kept == powersOfTen[n]) ++k;

    const bool negative = minus && kept != 0;
    const int integerDigits = std::max(k, 0);
    const int length = (negative ? 1 : 0) + integerDigits + 1 + d;
    if (length > w) {
        fillAsterisks(field);
        return field;
    }

    // Right to left: the decimals, the point, the digits before it; positions
    // past the kept digits on either side are zeros. Up to 19 positions the
    // digits shown make one 64-bit integer; a wider text writes its trailing
    // zeros one by one.
    char* out = field.text + w;
    std::uint64_t shown = kept;
    int zeros = trailingZeros;
    if (d + integerDigits <= 19) {
        shown *= powersOfTen[trailingZeros];
        zeros = 0;
    }
    auto putDigit = [&] {
        if (zeros > 0) {
            *--out = '0';
            --zeros;
            return;
        }
        *--out = static_cast<char>('0' + shown % 10);
        shown /= 10;
    };
    for (int i = 0; i < d; ++i) putDigit();
    *--out = '.';
    for (int i = 0; i < integerDigits; ++i) putDigit();
    assert(shown == 0);
    if (negative) *--out = '-';
    return field;
}

EditedField editInteger(std::int32_t value, int w) {
    assert(w >= 1 && w <= EditedField::capacity);
    EditedField field;
    field.width = w;

    // The magnitude in unsigned arithmetic: INT32_MIN has no positive counterpart.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;
    char digits[11];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[length++] = '-';

    if (length > w) {
        fillAsterisks(field);
        return field;
    }
    std::memset(field.text, ' ', static_cast<std::size_t>(w - length));
    for (int i = 0; i < length; ++i) field.text[w - 1 - i] = digits[i];
    return field;
}

void placeField(std::span<char> line, int column, std::string_view field) {
    assert(column >= 1);
    const std::size_t start = static_cast<std::size_t>(column - 1);
    if (start >= line.size()) return;
    const std::size_t count = std::min(field.size(), line.size() - start);
    std::memcpy(line.data() + start, field.data(), count);
}

}  // namespace canal
