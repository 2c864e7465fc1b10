#pragma once
// The stops of the scheme: a message on the console and in the results file,
// a wait for Enter, and the end of the program.

#include "textio/channel.hpp"

namespace canal {

/// A computed interior depth that is not positive. Never returns.
[[noreturn]] void stopOnNegativeDepth(OutputChannel& results);

/// An interior node that fails the Courant test. Never returns.
[[noreturn]] void stopOnCourant(OutputChannel& results);

/// A time step too small for T to advance in single precision. Never returns.
[[noreturn]] void stopOnTimeStall(OutputChannel& results);

}  // namespace canal
