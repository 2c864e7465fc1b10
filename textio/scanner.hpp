#pragma once
// The free-form scan: the items of one answer, with separators, null values,
// slash and repeat counts, taken from the console input one at a time.

#include <cstdint>
#include <string_view>

#include "textio/read_status.hpp"

namespace canal {

/// What the scan hands the variable under scan.
enum class ScanStep : std::uint8_t { Value, Null, Slash, Failed };

/// The state of one free-form read.
struct FreeFormScan {
    static constexpr int itemCapacity = 519;
    enum class Separator : std::uint8_t { Comma, Blank };

    Separator last = Separator::Comma;  // what ended the previous item
    std::int32_t copies = 0;            // copies of a repeated value still to hand out
    bool copiesAreNull = false;
    bool lineEndConsumed = false;       // the line end ended the last item
    bool quoted = false;                // the item began with a quote or a parenthesis
    bool tooLong = false;               // the item had more characters than the scan holds
    int length = 0;
    char item[itemCapacity + 1];
    std::string_view value;             // the value part of the item (after r*)
    ReadStatus status = readSucceeded;  // the code when a step failed
};

/// Takes the next value, null value or slash for one variable; `malformed` is
/// the code of an item too long to hold (6103 for a real, 6101 for an
/// integer). On Value, scan.value holds the text to convert; on Failed,
/// scan.status holds -1, 6407, 6502, 6503, 6504 or a code of the
/// integer conversion of a repeat count.
ScanStep scanNext(FreeFormScan& scan, ReadStatus malformed);

/// Ends the read with `status`: after success the rest of the current line is
/// discarded (unless the line end ended the last item); after a malformed
/// item in interactive mode the rest of the line is dropped, elsewhere the
/// next read resumes after the item.
void endScan(const FreeFormScan& scan, ReadStatus status);

/// Consumes the line end at the read position, telling the console that the
/// user's Enter has ended the line.
void consumeLineEnd();

}  // namespace canal
