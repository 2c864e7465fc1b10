#include "solver/nodes.hpp"
#include "solver/section.hpp"

namespace canal {

float inflowHydrograph(float TASC, float QMAX, float TDEP, float T, float Qo) {
    // The end of the falling limb is formed here, in double, at every call:
    // not the single-precision TEND that the dialogue shows.
    if (!(T > TASC)) return stored(((double{QMAX} - Qo) * T) / TASC + Qo);
    if (T < double{TASC} + TDEP) return stored(QMAX - ((double{QMAX} - Qo) * (double{T} - TASC)) / TDEP);
    return Qo;
}

void updateUpstreamNode(RunState& state, float QUP) {
    const float B = state.B, Z = state.Z;
    const double r = double{state.DT} / state.DX;
    const float h = state.H(1, 1), u = state.U(1, 1);
    const float hp = state.H(1, 2), up = state.U(1, 2);

    // Forward differences towards node 2, without the 0.5 of the interior nodes.
    const double D = hydraulicDepth(B, Z, h);
    const float h2 = state.H(2, 1) = stored((D * (double{u} - up) + (double{h} - hp) * u) * r + h);
    const float A = stored(sectionArea(B, Z, h2));
    state.Q(2, 1) = QUP;
    state.U(2, 1) = stored(double{QUP} / A);
}

void updateDownstreamNode(RunState& state) {
    const int N = state.NN;
    const float B = state.B, Z = state.Z;
    const double r = double{state.DT} / state.DX;
    const float h = state.H(1, N), u = state.U(1, N);
    const float hm = state.H(1, N - 1), um = state.U(1, N - 1);

    // Backward differences towards node N-1; the flow leaves at Manning's
    // velocity of the new depth, with the storage points of the uniform flow.
    const double D = hydraulicDepth(B, Z, h);
    const float h2 = state.H(2, N) = stored((D * (double{um} - u) + (double{hm} - h) * u) * r + h);
    const NormalVelocity v = normalVelocity(B, Z, state.Jf, state.n, h2);
    state.U(2, N) = v.V;
    state.Q(2, N) = stored(double{v.V} * v.A);
}

}  // namespace canal
