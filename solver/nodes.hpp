#pragma once
// The updates of one time step: the inflow hydrograph, the two boundary nodes
// and the interior nodes. Each reads level 1 of the node arrays and writes level 2.

#include "solver/run_state.hpp"
#include "textio/channel.hpp"

namespace canal {

// Each update ends the run at the operation that fails, if one does, with
// nothing written before it.

/// Inflow discharge at time T of the triangular hydrograph over the base flow Qo.
float inflowHydrograph(float TASC, float QMAX, float TDEP, float T, float Qo);

/// Node 1: one-sided continuity for the depth, velocity from the inflow QUP.
void updateUpstreamNode(RunState& state, float QUP);

/// The hydraulic depths of the interior nodes at level 1, as the Courant test
/// of the step that made that level formed them: the same doubles that the
/// continuity of the next step would form again. Not current at the start.
struct KeptDepths {
    double D[NNMAX + 1];
    bool current = false;
};

/// Nodes 2..NN-1: the explicit scheme with the friction solved as a quadratic.
/// A depth that is not positive or a violated Courant condition writes its
/// message on the console and in the results file and stops the program; a
/// floating-point failure ends the run at the operation that fails. The
/// hydraulic depths at level 1 are taken from `kept` when it is current;
/// `kept` then holds those of level 2, for the step after.
void updateInteriorNodes(RunState& state, OutputChannel& results, KeptDepths& kept);

/// Node NN: one-sided continuity for the depth, Manning's normal velocity.
void updateDownstreamNode(RunState& state);

}  // namespace canal
