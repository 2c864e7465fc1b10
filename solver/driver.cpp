#include "solver/driver.hpp"

#include "dialogue/input_dialogue.hpp"
#include "solver/march.hpp"
#include "textio/stop.hpp"

namespace canal {
namespace {

// The one state of the run, zero at start, living until the process ends.
RunState state;
OutputChannel resultsFile;

}  // namespace

void setInitialState(RunState& s) {
    for (int i = 1; i <= s.NN; ++i) {
        s.H(1, i) = s.hn;
        s.U(1, i) = s.Uo;
        s.Q(1, i) = s.Qo;
    }
}

void runProgram() {
    runInputDialogue(state, resultsFile);
    setInitialState(state);
    marchInTime(state, resultsFile);
    stopRun();
}

}  // namespace canal
