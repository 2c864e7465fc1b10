#pragma once
// The run-time failure report: the one way the process ends on a failure that
// no caller handles.

#include <cstdint>
#include <string_view>

#include "textio/failure_report.hpp"

namespace canal {

/// Writes the report on standard error, runs the end-of-run processing and
/// ends the process with ExitStatus::failure. `operation` is READ, WRITE,
/// OPEN, CLOSE or MATH; WRITE becomes CLOSE during the end-of-run processing.
/// Async-signal-safe.
[[noreturn]] void reportRunTimeFailure(std::int32_t number, std::string_view operation,
                                       std::string_view channelName, std::string_view message);

/// A console read that has no failure status failed (F::endOfInput and others).
[[noreturn]] void reportReadFailure(std::int32_t number);

/// A write to the named channel was refused by the system with `error`.
[[noreturn]] void reportWriteFailure(std::string_view channelName, int error);

}  // namespace canal
