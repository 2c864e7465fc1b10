#pragma once
// Starting a program of the build and waiting for it, for the validation runs
// and the pictures of the chapter.

#include <string>
#include <vector>

namespace canal::validation {

/// Runs argv[0] with its arguments in `folder` (the current one when empty),
/// standard input from the file `input` (none when empty) and both output
/// streams into the file `output` (discarded when empty). Returns the exit
/// status, or -1 when the program could not be started or ended by a signal.
int runProgram(const std::vector<std::string>& argv, const std::string& folder = {}, const std::string& input = {},
               const std::string& output = {});

/// A fresh folder under TMPDIR (or /tmp); empty when it cannot be made.
std::string makeTemporaryFolder(const std::string& prefix);

}  // namespace canal::validation
