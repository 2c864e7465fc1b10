#pragma once
// The command line of canal-sweep: answers, run, plan and collect.

namespace canal::sweep {

/// Runs the command named by the arguments; returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace canal::sweep
