#pragma once
// Editing of numbers into fixed-width fields, and placing a field in a text line.

#include <cstdint>
#include <span>
#include <string_view>

namespace canal {

/// An edited field: exactly `width` characters, held without allocation.
struct EditedField {
    static constexpr int capacity = 32;
    char text[capacity];
    int width;

    std::string_view view() const { return {text, static_cast<std::size_t>(width)}; }
};

/// Edits a single-precision value in exactly w characters with d decimals
/// (1 <= w <= 32, 0 <= d): at most 7 significant digits, rounded on the next
/// one, no digit before the point below one (.500), no sign when nothing
/// nonzero is left, w asterisks when the text is too wide. The value must be
/// finite (asserted in debug builds).
EditedField editFixed(float x, int w, int d);

/// Edits a 32-bit signed value in exactly w characters (1 <= w <= 32),
/// right-aligned, w asterisks when too wide.
EditedField editInteger(std::int32_t value, int w);

/// Writes `field` over `line` from the 1-based `column` on; the line keeps its
/// length (characters that would pass its end are dropped).
void placeField(std::span<char> line, int column, std::string_view field);

}  // namespace canal
