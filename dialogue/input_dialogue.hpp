#pragma once

#include <string_view>

#include "solver/run_state.hpp"
#include "textio/channel.hpp"

namespace canal {

/// The dialogue log, replaced in the working directory on every run.
inline constexpr std::string_view dialogueLogName = "DIALOG.DAT";

/// Asks every value of the run, shows the derived values, keeps the dialogue
/// log "DIALOG.DAT" and creates the results file on `results`. Returns when
/// the state is complete and the results file exists, new and empty.
void runInputDialogue(RunState& state, OutputChannel& results);

}  // namespace canal
