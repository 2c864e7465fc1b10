#pragma once
// The command line of canal-results: summary, csv and plot of a results report.

namespace canal::results {

/// Exit statuses.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;  // a file that cannot be read, written or is not a report
inline constexpr int exitUsage = 2;    // a command line that is not understood
inline constexpr int exitUnstable = 3; // summary done, but a run is numerically unstable

/// Runs the command named by the arguments; returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace canal::results
