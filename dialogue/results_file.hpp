#pragma once
// The results report: a 24-line header, a table row every FREQ steps.

#include "solver/run_state.hpp"
#include "textio/channel.hpp"

namespace canal {

/// Fills the header template from the state and writes its 24 lines.
void writeResultsHeader(const RunState& state, OutputChannel& results);

/// Writes the table row of time T (level 1 at the three stations) when the
/// step number derived from T / DT is a multiple of FREQ.
void writeResultsRow(const RunState& state, float T, OutputChannel& results);

}  // namespace canal
