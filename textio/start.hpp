#pragma once
// Start-up of the text I/O layer.

namespace canal {

/// Creates the console channel, decides interactive mode, sets up the
/// floating-point environment (textio/fpmath.hpp), registers the end-of-run
/// processing and installs the mend for the interrupts. The arguments after
/// the program name may stand in for blank file names.
void startTextIo(int argc, char** argv);

}  // namespace canal
