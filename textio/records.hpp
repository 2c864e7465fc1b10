#pragma once
// Records: layouts of literal text, blanks and fields, cut into records and
// emitted on a channel. The console takes the first character of a record as
// its line-advance control; files keep every character and end each record
// with CR LF.

#include <cstdint>
#include <span>
#include <string_view>

#include "textio/channel.hpp"
#include "textio/console.hpp"

namespace canal {

enum class ItemKind : std::uint8_t {
    Text, Blanks, FixedField, IntegerField, TextField, EndOfRecord, RepeatGroup, PromptEnd
};

/// One item of a layout. For a repeat group, `a` is the count and `b` the
/// number of items that follow it and belong to the group.
struct Item {
    ItemKind kind;
    std::string_view text = {};
    int a = 0;  // blanks: count; fixed: width; integer: width; repeat: count
    int b = 0;  // fixed: decimals; repeat: items in the group
};

using RecordLayout = std::span<const Item>;

constexpr Item text(std::string_view literal) { return {ItemKind::Text, literal}; }
constexpr Item blanks(int count) { return {ItemKind::Blanks, {}, count}; }
constexpr Item fixedField(int w, int d) { return {ItemKind::FixedField, {}, w, d}; }
constexpr Item integerField(int w) { return {ItemKind::IntegerField, {}, w}; }
constexpr Item textField() { return {ItemKind::TextField}; }
constexpr Item repeatGroup(int count, int items) { return {ItemKind::RepeatGroup, {}, count, items}; }
inline constexpr Item endRecord{ItemKind::EndOfRecord};
inline constexpr Item promptEnd{ItemKind::PromptEnd};

/// The value of one field, taken by the fields of a layout in order.
struct FieldValue {
    enum class Kind : std::uint8_t { Real, Integer, Text } kind;
    float real = 0.0f;
    std::int32_t integer = 0;
    std::string_view text = {};
};

constexpr FieldValue value(float x) { return {FieldValue::Kind::Real, x}; }
constexpr FieldValue value(std::int32_t i) { return {FieldValue::Kind::Integer, 0.0f, i}; }
constexpr FieldValue value(std::string_view t) { return {FieldValue::Kind::Text, 0.0f, 0, t}; }

/// Cuts the layout into records and emits them in order on the channel.
/// The fields take `values` in order; a field without a value is a
/// programming error (asserted).
void writeRecords(OutputChannel& channel, RecordLayout layout,
                  std::span<const FieldValue> values = {});

/// Emits one free-form record: a blank followed by the text (none: the blank alone).
void writeFreeForm(OutputChannel& channel, std::string_view text = {});

/// Emits one record already built. `prompt` marks a prompt record, whose line stays open.
void emitRecord(OutputChannel& channel, std::string_view record, bool prompt);

// A write that the file or the console refuses, in any of the above, ends the
// run with the failure report (WRITE and the channel's name, CON for the console).

/// Writes the filled part of a file channel's block to the file and empties
/// it. A refusal drops the block and ends the run as above.
void writeBlock(OutputChannel& file);

}  // namespace canal
