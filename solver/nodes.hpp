#pragma once
// The updates of one time step: the inflow hydrograph, the two boundary nodes
// and the interior nodes. Each reads level 1 of the node arrays and writes level 2.

#include "solver/run_state.hpp"
#include "textio/channel.hpp"

namespace canal {

/// Inflow discharge at time T of the triangular hydrograph over the base flow Qo.
float inflowHydrograph(float TASC, float QMAX, float TDEP, float T, float Qo);

/// Node 1: one-sided continuity for the depth, velocity from the inflow QUP.
void updateUpstreamNode(RunState& state, float QUP);

/// Nodes 2..NN-1: the explicit scheme with the friction solved as a quadratic.
/// A depth that is not positive or a violated Courant condition writes its
/// message on the console and in the results file and stops the program.
void updateInteriorNodes(RunState& state, OutputChannel& results);

/// Node NN: one-sided continuity for the depth, Manning's normal velocity.
void updateDownstreamNode(RunState& state);

}  // namespace canal
