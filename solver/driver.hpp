#pragma once

#include "solver/run_state.hpp"

namespace canal {

/// Level 1 of H, U, Q at nodes 1..NN = hn, Uo, Qo.
void setInitialState(RunState& state);

/// Runs one whole run, from the first question to the stop. Never returns.
[[noreturn]] void runProgram();

}  // namespace canal
