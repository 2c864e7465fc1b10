#pragma once
// The run-time failure report: the one way the process ends on a failure that
// no caller handles.

#include <cstdint>
#include <string_view>

namespace canal {

/// Writes the report on standard error, runs the end-of-run processing and
/// ends the process with status 1. `operation` is READ, WRITE, OPEN, CLOSE or MATH.
[[noreturn]] void reportRunTimeFailure(std::int32_t number, std::string_view operation,
                                       std::string_view channelName, std::string_view message);

/// The message of a reading, writing or opening failure number.
std::string_view failureMessage(std::int32_t number);

/// A console read that has no failure status failed (6501 for end of input).
[[noreturn]] void reportReadFailure(std::int32_t number);

/// A write to the named channel was refused with errno `error`.
[[noreturn]] void reportWriteFailure(std::string_view channelName, int error);

}  // namespace canal
