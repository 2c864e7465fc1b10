#pragma once
// An estimate of the largest step canal's Courant test lets through while
// the flood passes: the test takes the speeds of the flood, not those of the
// base flow that DTMAX is computed from, and is four times tighter.

#include <string>

#include "sweep/case_file.hpp"

namespace canal::sweep {

/// DX / (4 (|U| + c)) of the uniform flow at the peak discharge QMAX, each
/// computed by canal's own code (the depth whose uniform discharge is QMAX,
/// then canal's DTMAX at that depth, over 4). The flood's front is steeper
/// than uniform flow and its speeds a little higher: the estimate is an
/// upper bound of the step that works, not a step to run with. Not a number
/// when canal would not read the case or the flow cannot be found.
double courantEstimate(const Case& c);

/// The warning before a run whose step `DT` (the answer given, in seconds)
/// is above that estimate; empty when it is not, or there is none:
/// "DT = 6.427 s is above about 5.1 s, the Courant limit at the flood peak:
/// canal will likely stop".
std::string courantWarning(const Case& c, const std::string& DT);

}  // namespace canal::sweep
