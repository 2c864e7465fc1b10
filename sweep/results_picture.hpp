#pragma once
// The pictures of verify and fit, drawn by canal-results (canal-sweep draws
// none itself): run when it is found beside canal-sweep, else the command
// that draws them is said.

#include <string>
#include <vector>

namespace canal::sweep {

/// canal-results beside this program (when it is canal-sweep), or an empty
/// string when there is none.
std::string resultsBeside();

/// Draws `picture` by canal-results with `arguments` (after the program's
/// name; the picture is the last of them). Returns the lines to print: the
/// picture's name when it was drawn; else the command a reader can paste,
/// with why it was not run. A canal-results that fails also says why on
/// standard error (its own words); the study's outcome is not changed by it.
std::string drawPicture(const std::vector<std::string>& arguments, const std::string& picture);

/// `arguments` as one command line a shell reads back as they are: each
/// quoted that needs it, control characters escaped as in a message.
std::string commandLine(const std::vector<std::string>& arguments);

}  // namespace canal::sweep
