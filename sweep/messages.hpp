#pragma once
// Exit statuses of canal-sweep and its one-line messages on standard error.

#include <string_view>

namespace canal::sweep {

inline constexpr int exitSuccess = 0;     // every variant ended normally
inline constexpr int exitFailure = 1;     // the sweep could not run, or was interrupted
inline constexpr int exitUsage = 2;       // a command line, case file or output folder refused
inline constexpr int exitSomeFailed = 3;  // the sweep ran; some variants did not end normally

/// "canal-sweep: MESSAGE" and a line end on standard error, in one write.
/// Outside text quoted in MESSAGE (a key, a value, a file name) shows its
/// control characters escaped: a message is one line, never a terminal command.
void reportError(std::string_view message);
/// "canal-sweep: warning: MESSAGE".
void reportWarning(std::string_view message);
/// "canal-sweep: MESSAGE", for what a finished command tells.
void reportNote(std::string_view message);
/// `bytes` as they are (the progress shown), under the same rule as the messages.
void reportProgress(std::string_view bytes);

/// While one lives, reportProgress and reportNote show nothing: a command
/// that runs sweeps of its own (each evaluation of fit is one) tells of
/// them in its own lines, by reportStep. Errors and warnings still show,
/// without the advice on a sweep's folder (--resume) such a command has not.
class QuietSweeps {
public:
    QuietSweeps();
    ~QuietSweeps();
    QuietSweeps(const QuietSweeps&) = delete;
    QuietSweeps& operator=(const QuietSweeps&) = delete;
};
/// `line` (its control characters escaped) and a line end, quiet or not.
void reportStep(std::string_view line);
/// Whether a QuietSweeps lives.
bool sweepsQuiet();

/// From now on a message whose write would block gives up once `stop` is
/// readable (an event or a signal descriptor), or after `timeoutMs`
/// milliseconds when that is not negative; -1 for `stop`: a write waits for
/// as long as it takes. Either way no lock is held meanwhile.
void stopMessagesOn(int stop, int timeoutMs = -1);

}  // namespace canal::sweep
