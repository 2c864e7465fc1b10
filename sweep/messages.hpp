#pragma once
// Exit statuses of canal-sweep and its one-line messages on standard error.

#include <string_view>

namespace canal::sweep {

inline constexpr int exitSuccess = 0;     // every variant ended normally
inline constexpr int exitFailure = 1;     // the sweep could not run, or was interrupted
inline constexpr int exitUsage = 2;       // a command line, case file or output folder refused
inline constexpr int exitSomeFailed = 3;  // the sweep ran; some variants did not end normally

/// "canal-sweep: MESSAGE" and a line end on standard error, in one write.
void reportError(std::string_view message);
/// "canal-sweep: warning: MESSAGE".
void reportWarning(std::string_view message);
/// "canal-sweep: MESSAGE", for what a finished command tells.
void reportNote(std::string_view message);

}  // namespace canal::sweep
