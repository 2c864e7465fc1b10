#pragma once
// The console input: standard input taken in requests of one console line
// (132 bytes), and the read position in what the last request delivered.

#include <cstdint>
#include <string_view>

namespace canal {

/// What stands at the read position of the console input.
enum class InputMark : std::uint8_t {
    Character,   // an ordinary character
    LineEnd,     // LF, or CR LF
    End,         // end of input (nothing, or a request ending in Ctrl+Z and a line end)
    TooLong,     // interactive mode: a terminal line that does not fit in one request
};

/// Longest answer line taken from a file or a pipe: far above any real
/// answer, it stops input that never ends a line (a device of zeros).
inline constexpr long longestAnswerLine = 1L << 20;

/// Makes the console input read from `fd` (standard input at start-up) and
/// forgets anything buffered. Tests use it to read from a pipe.
void attachConsoleInput(int fd);

/// Makes the console input read the bytes of `text`, as it would read them
/// from a pipe that holds them, until it is attached again; `text` must live
/// until then.
void attachConsoleText(std::string_view text);

/// Shows the character or line end at the read position without consuming
/// it, making one new request when everything held has been consumed. End
/// and TooLong leave nothing held, and the next call asks again. A request
/// that the platform refuses, and a line longer than longestAnswerLine, end
/// the run with the failure report (READ, CON): asking again would read or
/// fail for ever. `longLines` lets a terminal line longer than one request go
/// on in the next one instead of giving TooLong.
InputMark peekInput(char& c, bool longLines = false);

/// Consumes what peekInput last showed (both bytes of a CR LF).
void advanceInput();

/// Forgets whatever is held: in interactive mode, the rest of the typed line.
void dropInput();

}  // namespace canal
