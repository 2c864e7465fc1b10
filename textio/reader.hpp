#pragma once
// Free-form reading of answers typed at the console.

#include <cstdint>
#include <span>

#include "textio/read_status.hpp"

namespace canal {

/// Reads one real. Returns the status; `value` changes only on success with a value.
ReadStatus readReal(float& value);

/// Reads one integer. Returns the status; `value` changes only on success with a value.
ReadStatus readInteger(std::int32_t& value);

/// Reads values.size() integers in one answer. Values stored before a
/// malformed item keep their new contents.
ReadStatus readIntegers(std::span<std::int32_t> values);

/// Reads one line into a blank-padded buffer. End of input or a read failure
/// ends the run with the failure report (READ, CON).
void readText(std::span<char> buffer);

/// Reads one line and throws it away. Failures end the run as for readText.
void waitForEnter();

/// Reads one line for a file name asked for on standard output: at most
/// buffer.size() characters are kept, without the line end; the rest of the
/// line is dropped. Returns the length kept, or -1 at end of input; a read
/// failure ends the run as for readText.
int readNameLine(std::span<char> buffer);

}  // namespace canal
