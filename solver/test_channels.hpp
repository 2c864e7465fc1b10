#pragma once
// Channels and run states shared by the solver tests and benchmarks: the
// worked channels and a uniform initial state built as the dialogue and the
// driver build it.

#include <cstring>
#include <string>

#include "solver/nodes.hpp"
#include "solver/run_state.hpp"
#include "solver/section.hpp"
#include "textio/channel.hpp"
#include "textio/console.hpp"
#include "textio/platform.hpp"

namespace canal::test {

struct Channel {
    float B, Z, Jf, n, hn;
};

inline constexpr Channel trapezoid{2.0f, 1.0f, 0.001f, 0.02f, 1.0f};
inline constexpr Channel rectangle{5.0f, 0.0f, 0.0005f, 0.025f, 2.0f};
inline constexpr Channel triangle{0.0f, 1.0f, 0.001f, 0.02f, 1.0f};

/// A state at the uniform flow of `channel` on NN nodes spaced DX apart,
/// with level 1 at hn, Uo, Qo and a hydrograph that stays at Qo.
inline RunState uniformState(const Channel& channel, int NN, float DX, float DT, float TMAX) {
    RunState s{};
    s.B = channel.B;
    s.Z = channel.Z;
    s.Jf = channel.Jf;
    s.n = channel.n;
    s.hn = channel.hn;
    s.NN = NN;
    s.NDIV = NN - 1;
    s.DX = DX;
    s.LT = stored(double{DX} * (NN - 1));
    const UniformFlow flow = computeUniformFlow(s.B, s.Z, s.Jf, s.n, s.hn);
    s.Uo = flow.Uo;
    s.Qo = flow.Qo;
    s.Co = computeTimeStepLimit(s.B, s.Z, s.hn, g, s.Uo, s.DX).Co;
    s.TASC = 100.0f;
    s.QMAX = s.Qo;
    s.TDEP = 200.0f;
    s.DT = DT;
    s.TMAX = TMAX;
    s.STATION[0] = 1;
    s.STATION[1] = NN / 2 + 1;
    s.STATION[2] = NN;
    s.FREQ = 1;
    std::memset(s.resultsFileName, ' ', sizeof s.resultsFileName);
    for (int i = 1; i <= NN; ++i) {
        s.H(1, i) = s.hn;
        s.U(1, i) = s.Uo;
        s.Q(1, i) = s.Qo;
    }
    return s;
}

/// The Courant limit of the time step of the uniform flow of `s`.
inline float timeStepLimit(const RunState& s) {
    return computeTimeStepLimit(s.B, s.Z, s.hn, g, s.Uo, s.DX).DTMAX;
}

/// One step of the interior nodes from level 1 alone, as the first step of a
/// run takes it: no hydraulic depths kept from a step before.
inline void updateInteriorNodes(RunState& state, OutputChannel& results) {
    KeptDepths fresh;
    canal::updateInteriorNodes(state, results, fresh);
}

/// Opens `results` on a new file at `path` (which must not exist) by hand, as
/// the dialogue would, and enters it in the channel table so that a stop
/// empties it into its file. The console is left as after the dialogue: its
/// line open.
inline void openResultsByHand(OutputChannel& results, const std::string& path) {
    results.kind = ChannelKind::File;
    if (platform::createExclusive(path.c_str(), results.fd) != 0) results.fd = -1;
    results.isOpen = true;
    results.ownsDescriptor = true;
    std::strcpy(results.name, "RESULT.TXT");
    addToChannelTable(results);
    consoleChannel().lineOpen = true;
    consoleChannel().continuing = false;
}

}  // namespace canal::test
