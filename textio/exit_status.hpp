#pragma once
// Every exit status of canal.

namespace canal {

enum class ExitStatus : int {
    normalEnd = 0,      // the stop after the normal end of the run
    failure = 1,        // a run-time failure report, or a file that could not be written and closed
    abnormalEnd = 2,    // the stop after the scheme's own error message
};

}  // namespace canal
