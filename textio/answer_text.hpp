#pragma once
// canal's reading of one answer given as text: the bytes canal would find on
// standard input, a file or a pipe, for one question. A companion that writes
// canal's answers reads them back with these, so that it checks the value
// canal will see (not its own conversion of the number). They never end the
// process and write nothing; they use the process's one console input, so one
// thread reads at a time, and a process that runs canal's dialogue does not
// call them.

#include <cstdint>
#include <span>
#include <string_view>

#include "textio/read_status.hpp"

namespace canal {

/// Reads `answer` as readReal reads it (textio/reader.hpp); `value` keeps
/// what it holds for a null value or a slash, as the dialogue's preset does.
/// Any status but readSucceeded is an answer that canal does not take: it
/// asks again (a positive code) or ends the run (endOfInput), and a text
/// longer than canal reads in one line is F::lineTooLong.
ReadStatus readRealAnswer(std::string_view answer, float& value);

/// Reads `answer` as readInteger reads it.
ReadStatus readIntegerAnswer(std::string_view answer, std::int32_t& value);

/// Reads `answer` as readIntegers reads it.
ReadStatus readIntegersAnswer(std::string_view answer, std::span<std::int32_t> values);

}  // namespace canal
