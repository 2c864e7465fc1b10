#pragma once
// The run-time failure report: the one way the process ends on a failure that
// no caller handles.

#include <cstdint>
#include <string_view>

namespace canal {

// Failure numbers of opening and writing beyond those named by createNew
// (6412 invalid name, 6413 already open, 6414 access refused, 6415 exists,
// 6416 not found, 6417 too many files).
inline constexpr std::int32_t otherOpenFailure = 6418;   // any other refusal to open or create
inline constexpr std::int32_t diskFull = 6420;           // no space left (or file size limit)
inline constexpr std::int32_t writeRefused = 6421;       // access refused (a read-only log cut)
inline constexpr std::int32_t otherWriteFailure = 6422;  // any other refusal to write

/// Writes the report on standard error, runs the end-of-run processing and
/// ends the process with status 1. `operation` is READ, WRITE, OPEN, CLOSE or
/// MATH; WRITE becomes CLOSE during the end-of-run processing, which then
/// stops and keeps the exit status of the end already under way.
/// Async-signal-safe.
[[noreturn]] void reportRunTimeFailure(std::int32_t number, std::string_view operation,
                                       std::string_view channelName, std::string_view message);

/// The message of a reading, writing or opening failure number; valid until
/// the next call.
std::string_view failureMessage(std::int32_t number);

/// The failure number of an open or creation refused with errno `error`.
std::int32_t openFailureNumber(int error);

/// The failure number of a write or cut refused with errno `error`.
std::int32_t writeFailureNumber(int error);

/// A console read that has no failure status failed (6501 for end of input).
[[noreturn]] void reportReadFailure(std::int32_t number);

/// A write to the named channel was refused with errno `error`.
[[noreturn]] void reportWriteFailure(std::string_view channelName, int error);

}  // namespace canal
