#pragma once
// The run-time failure report: the one way the process ends on a failure that
// no caller handles.

#include <cstdint>
#include <string_view>

#include "textio/failure_numbers.hpp"

namespace canal {

/// Writes the report on standard error, runs the end-of-run processing and
/// ends the process with status 1. `operation` is READ, WRITE, OPEN, CLOSE or
/// MATH; WRITE becomes CLOSE during the end-of-run processing.
/// Async-signal-safe.
[[noreturn]] void reportRunTimeFailure(std::int32_t number, std::string_view operation,
                                       std::string_view channelName, std::string_view message);

/// Writes the report alone, on standard error; the end-of-run processing uses
/// it for a channel that cannot be closed, and goes on with the others.
/// Async-signal-safe.
void writeFailureReport(std::int32_t number, std::string_view operation,
                        std::string_view channelName, std::string_view message);

/// The message of a reading, writing or opening failure number; valid until
/// the next call.
std::string_view failureMessage(std::int32_t number);

/// A console read that has no failure status failed (F::endOfInput and others).
[[noreturn]] void reportReadFailure(std::int32_t number);

/// A write to the named channel was refused by the system with `error`.
[[noreturn]] void reportWriteFailure(std::string_view channelName, int error);

}  // namespace canal
