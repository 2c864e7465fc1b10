#pragma once

#include "solver/run_state.hpp"
#include "textio/channel.hpp"

namespace canal {

/// Marches the state from T = 0 in steps of DT while T + DT does not pass
/// TMAX, writing the header, the rows and the normal-end message on `results`.
/// Does not return when a step fails: the node update stops the program.
void marchInTime(RunState& state, OutputChannel& results);

}  // namespace canal
