#pragma once
// The console: standard output written record by record, and the one owner of
// its line state (OutputChannel's console state). The console takes the first
// character of every record as its line-advance control and writes the line
// end before a record. In interactive mode reading an answer changes the line
// state through the hooks below; otherwise reading leaves it alone.

#include <string_view>

#include "textio/channel.hpp"

namespace canal {

/// The console output channel (standard output), with the console state.
OutputChannel& consoleChannel();

/// True when standard input and standard output are both terminals; fixed at start.
bool isInteractive();

// The writes below return 0, or the refusal of standard output, which the
// caller reports (WRITE, CON). A console that refused a write refuses the
// line end too: after a refusal the line counts as ended.

/// Emits one record on the console: the line end of the previous record, then
/// the record without its first character (all of it after an unanswered
/// prompt record). `prompt` marks a prompt record, whose line stays open.
[[nodiscard]] platform::Error writeConsoleRecord(std::string_view record, bool prompt);

/// Writes bytes to standard output at once, outside the record rules and
/// without touching the line state (the stop message, the prompt for a
/// missing file name).
[[nodiscard]] platform::Error writeConsoleBytes(std::string_view bytes);

/// Hook of a reader starting an answer: in interactive mode, after a complete
/// record a line end first, so that the answer is typed on a new line.
[[nodiscard]] platform::Error beforeAnswer();

/// Hook of a reader consuming the line end of a typed line: in interactive
/// mode the Enter key has ended the console line.
void afterAnswer();

/// Ends an open console line with CR LF.
[[nodiscard]] platform::Error endOpenLine();

}  // namespace canal
