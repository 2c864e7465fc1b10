#include "solver/nodes.hpp"
#include "solver/section.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

template <class Real>
float hydrographAt(float TASC, float QMAX, float TDEP, float T, float Qo) {
    const Real tasc = TASC, qmax = QMAX, tdep = TDEP, t = T, qo = Qo;
    // The end of the falling limb is formed here, in double, at every call:
    // not the single-precision TEND that the dialogue shows.
    if (!(T > TASC)) return stored(((qmax - qo) * t) / tasc + qo);
    if (t < tasc + tdep) return stored(qmax - ((qmax - qo) * (t - tasc)) / tdep);
    return Qo;
}

template <class Real>
void upstreamNode(RunState& state, float QUP) {
    const Real B = state.B, Z = state.Z, DT = state.DT, DX = state.DX;
    const Real r = DT / DX;
    const Real h = state.H(1, 1), u = state.U(1, 1);
    const Real hp = state.H(1, 2), up = state.U(1, 2);

    // Forward differences towards node 2, without the 0.5 of the interior nodes.
    const Real D = hydraulicDepth<Real>(B, Z, h);
    const float h2 = state.H(2, 1) = stored((D * (u - up) + (h - hp) * u) * r + h);
    const float A = stored(sectionArea<Real>(B, Z, h2));
    state.Q(2, 1) = QUP;
    state.U(2, 1) = stored(Real{QUP} / A);
}

template <class Real>
void downstreamNode(RunState& state) {
    const int N = state.NN;
    const Real B = state.B, Z = state.Z, DT = state.DT, DX = state.DX;
    const Real r = DT / DX;
    const Real h = state.H(1, N), u = state.U(1, N);
    const Real hm = state.H(1, N - 1), um = state.U(1, N - 1);

    // Backward differences towards node N-1; the flow leaves at Manning's
    // velocity of the new depth, with the storage points of the uniform flow.
    const Real D = hydraulicDepth<Real>(B, Z, h);
    const float h2 = state.H(2, N) = stored((D * (um - u) + (hm - h) * u) * r + h);
    const NormalVelocity<Real> v = normalVelocity<Real>(state.B, state.Z, state.Jf, state.n, h2);
    state.U(2, N) = v.V;
    state.Q(2, N) = stored(Real{v.V} * v.A);
}

}  // namespace

float inflowHydrograph(float TASC, float QMAX, float TDEP, float T, float Qo) {
    const float QUP = hydrographAt<double>(TASC, QMAX, TDEP, T, Qo);
    checkFloatingPoint(QUP, [&] { hydrographAt<Checked>(TASC, QMAX, TDEP, T, Qo); });
    return QUP;
}

void updateUpstreamNode(RunState& state, float QUP) {
    upstreamNode<double>(state, QUP);
    checkFloatingPoint(state, [&] { upstreamNode<Checked>(state, QUP); });
}

void updateDownstreamNode(RunState& state) {
    downstreamNode<double>(state);
    checkFloatingPoint(state, [&] { downstreamNode<Checked>(state); });
}

}  // namespace canal
