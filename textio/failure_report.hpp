#pragma once
// The text of the run-time failure report, and the messages of the failures
// of reading, writing and opening.

#include <cstdint>
#include <string_view>

#include "textio/failure_numbers.hpp"

namespace canal {

/// The message of one failure number, unpacked from the message table.
struct FailureMessage {
    static constexpr int capacity = 64;
    char text[capacity];
    int length = 0;

    std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

/// The message of a reading, writing or opening failure number.
/// Async-signal-safe.
FailureMessage failureMessage(std::int32_t number);

/// Writes the report, on standard error: a line end, "run-time error ", the
/// letter and number, the operation (READ, WRITE, OPEN, CLOSE with the
/// channel's name, or MATH), then the message. Nothing is left to tell if
/// standard error refuses it. Async-signal-safe.
void writeFailureReport(std::int32_t number, std::string_view operation,
                        std::string_view channelName, std::string_view message);

}  // namespace canal
