/*
 * Marches the explicit scheme from T = 0: each pass offers a row, advances T, computes level 2
 * from level 1 and copies it back.
 */
#include "solver/march.hpp"

#include "dialogue/results_file.hpp"
#include "solver/clock.hpp"
#include "solver/nodes.hpp"
#include "solver/stops.hpp"
#include "textio/interrupts.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

constexpr Item normalEnd[] = {
                                                                                endRecord,
                                                                                endRecord,
    text(" FIM NORMAL DO PROGRAMA"),
};

// Must follow all three node updates, since they read their neighbours at level 1; entries beyond
// NN stay untouched.
void makeNewLevelCurrent(RunState& state) {
    for (int i = 1; i <= state.NN; ++i) {
        state.H(1, i) = state.H(2, i);
        state.U(1, i) = state.U(2, i);
        state.Q(1, i) = state.Q(2, i);
    }
}

}  // namespace

void marchInTime(RunState& state, OutputChannel& results) {
    float T = 0.0f;
    // Outlives the single step, so each step can reuse the hydraulic depths the one before formed.
    KeptDepths kept;
    writeResultsHeader(state, results);
    for (;;) {
        writeResultsRow(state, T, results);
        // Moves T on, so the inflow below belongs to the new time. With DT = 2 and TMAX = 5, 4 + 2
        // passes 5 and the run ends at 4.
        const ClockStep step = stepClock(T, state.DT, state.TMAX);
        if (step == ClockStep::ended) break;
        if (step == ClockStep::standsStill) stopOnTimeStall(results);
        const float QUP = inflowHydrograph(state.TASC, state.QMAX, state.TDEP, T, state.Qo);
        updateUpstreamNode(state, QUP);
        updateInteriorNodes(state, results, kept);
        updateDownstreamNode(state);
        makeNewLevelCurrent(state);
        takePendingInterrupt();
    }
    writeRecords(consoleChannel(), normalEnd);
    writeRecords(results, normalEnd);
}

}  // namespace canal
