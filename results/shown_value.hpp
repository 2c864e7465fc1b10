#pragma once
// A number read back from a fixed-width field of the results report, kept both
// as a value and as the decimal text the report shows.

#include <cstdint>
#include <string_view>

namespace canal::results {

/// One field of the report. The text is the field's own digits, blanks taken
/// off and a 0 put before a leading point (".850" reads "0.850", "-.250"
/// "-0.250"), so that a copy of it carries exactly what the report says.
struct ShownValue {
    static constexpr int capacity = 16;
    bool shown = false;  // false: the field is asterisks, its value too wide
    double value = 0.0;  // the decimal text, correctly rounded to double
    char text[capacity] = {};
    std::uint8_t length = 0;

    std::string_view view() const { return {text, length}; }
    /// The text, or "***" for a field of asterisks.
    std::string_view viewOrAsterisks() const { return shown ? view() : std::string_view("***"); }
};

/// Reads a fixed field (blanks, an optional minus, digits, a point, digits)
/// or a field of asterisks. Returns false, `out` unspecified, when the field
/// is neither (blank, damaged, or wider than 15 characters).
bool readFixedField(std::string_view field, ShownValue& out);

/// Reads an integer field (blanks, an optional minus, digits) or a field of
/// asterisks. Returns false when it is neither.
bool readIntegerField(std::string_view field, ShownValue& out);

}  // namespace canal::results
