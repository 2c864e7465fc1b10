#include <type_traits>

#include "solver/nodes.hpp"
#include "solver/section.hpp"
#include "solver/stops.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

// What does not change along the channel in one step. Each is the same value
// that the formula forms at every node, so taking it once changes no bit.
template <class Real>
struct Scheme {
    float B, Z, DX;
    Real r;              // DT / DX
    Real bank;           // sqrt(Z^2 + 1), of the wetted perimeter
    Real gravityDrive;   // (DT g) Jf
    Real frictionScale;  // (n^2 DT) g
    Real courantStep;    // DT 4
    double clearSpeed;   // DX / (DT 4), less a margin: the screen of the Courant test
};

template <class Real>
Scheme<Real> schemeOf(const RunState& s) {
    Scheme<Real> k{s.B, s.Z, s.DX, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    k.r = Real{s.DT} / s.DX;
    k.bank = bankFactor<Real>(s.Z);
    k.gravityDrive = (Real{s.DT} * g) * s.Jf;
    k.frictionScale = (checkedPow(Real{s.n}, Real{2.0}) * s.DT) * g;
    k.courantStep = Real{s.DT} * 4.0;
    // A millionth below the limit: a node whose speed c + |u| stays below it
    // passes the exact test, whatever the rounding of either test. Without a
    // positive DT nothing is screened, and nothing here can raise a flag.
    k.clearSpeed = s.DT > 0.0f ? double{s.DX} / (double{s.DT} * 4.0) * (1.0 - 0x1p-20) : 0.0;
    return k;
}

// The Courant test at the new level, four times tighter than DTMAX: fails
// when DT 4 > DX / (c + |u2|), c = sqrt(D2 g). On the program's path a node
// well inside the limit is let through without the square root and the
// division: then D2 g < (DX / (DT 4) - |u2|)^2 with a margin far wider than
// the rounding of either side. The exact test decides the rest (the narrow
// band next to the limit, a negative or non-finite value), so that every
// decision, and every failure of the square root, stays where it is.
template <class Real>
bool failsCourant(const Scheme<Real>& k, Real D2, float u2) {
    const Real Dg = D2 * g;
    if constexpr (!std::is_same_v<Real, Checked>) {
        const double room = k.clearSpeed - magnitude(double{u2});
        if (Dg >= 0.0 && room > 0.0 && Dg < room * room) return false;
    }
    const Real c = checkedSqrt(Dg);
    return k.courantStep > k.DX / (c + magnitude(Real{u2}));
}

// The update of node i in three parts, each named for the equations it
// computes. D is the hydraulic depth at the level-1 depth; D2, the one at the
// new depth, is handed back for the next step.

// Continuity with central differences: the new depth, stored.
template <class Real>
float continuityAt(const Scheme<Real>& k, RunState& s, int i, Real D) {
    const float h = s.H(1, i), u = s.U(1, i);
    const float hm = s.H(1, i - 1), hp = s.H(1, i + 1), um = s.U(1, i - 1), up = s.U(1, i + 1);
    return s.H(2, i) = stored((D * (Real{um} - up) + (Real{hm} - hp) * u) * k.r * 0.5 + h);
}

// What the explicit momentum and the new depth leave for the friction.
template <class Real>
struct Predicted {
    float W;  // explicit velocity, stored
    float R;  // hydraulic radius at the new depth, stored
    Real A2;  // area at the new depth, unrounded
};

// The explicit velocity and the radius of node i, whose new depth h2 has
// passed its test.
template <class Real>
Predicted<Real> predictAt(const Scheme<Real>& k, const RunState& s, int i, float h2) {
    const float u = s.U(1, i);
    const float hm = s.H(1, i - 1), hp = s.H(1, i + 1), um = s.U(1, i - 1), up = s.U(1, i + 1);
    Predicted<Real> p{0.0f, 0.0f, 0.0};
    // Explicit momentum: the two bracketed terms are added first, then u,
    // then DT g Jf.
    p.W = stored(((Real{um} - up) * u * k.r * 0.5 + (Real{hm} - hp) * k.r * g * 0.5) + u + k.gravityDrive);
    // Hydraulic radius at the new depth, from the unrounded area.
    p.A2 = sectionArea<Real>(k.B, k.Z, h2);
    p.R = stored(p.A2 / ((Real{h2} * k.bank) * 2.0 + k.B));
    return p;
}

// Friction, new velocity, Courant test and discharge of node i, given R to
// the power 4/3. False when the node fails the Courant test.
template <class Real>
bool completeAt(const Scheme<Real>& k, RunState& s, int i, const Predicted<Real>& p, Real powerOfR, Real& D2) {
    // Friction parameter: the stored M serves in M^2 and in the subtraction,
    // the unrounded quotient in M W 4. M^2 of a single value is exact in
    // double: it is pow(M, 2.0) to the bit.
    const Real Mq = powerOfR / k.frictionScale;
    const float M = stored(Mq);

    // New velocity: the positive root of U^2 + M U - M W = 0.
    const float u2 = s.U(2, i) = stored((checkedSqrt(Mq * p.W * 4.0 + Real{M} * M) - M) * 0.5);

    // Courant at the new level, on the hydraulic depth that the next step's
    // continuity forms again from the same stored depth.
    const float h2 = s.H(2, i);
    D2 = p.A2 / topWidth<Real>(k.B, k.Z, h2);
    if (failsCourant(k, D2, u2)) return false;

    // Discharge from the unrounded area.
    s.Q(2, i) = stored(p.A2 * u2);
    return true;
}

// The step of the interior nodes again in Checked numbers, node by node and
// part by part in the order of the scheme: it ends the run at the first
// operation that fails, or at the stop that comes before it.
void replayInteriorNodes(RunState& s, OutputChannel& results) {
    const Scheme<Checked> k = schemeOf<Checked>(s);
    for (int i = 2; i <= s.NN - 1; ++i) {
        const float h2 = continuityAt(k, s, i, hydraulicDepth<Checked>(k.B, k.Z, s.H(1, i)));
        // A depth of exactly zero fails as well.
        if (!(h2 > 0.0f)) stopOnNegativeDepth(results);
        const Predicted<Checked> p = predictAt(k, s, i, h2);
        Checked D2 = 0.0;
        if (!completeAt(k, s, i, p, checkedPow(Checked{p.R}, Checked{fourThirds}), D2)) stopOnCourant(results);
    }
}

}  // namespace

// The powers cost most of a node, and they run best one after the other: so
// the depths, explicit velocities and radii are taken first, up to the first
// depth that fails its test, then the powers, then the rest node by node. No
// decision moves: a Courant stop before that node still comes first, and the
// flags are looked at before either stop and before the step is handed on.
void updateInteriorNodes(RunState& state, OutputChannel& results, KeptDepths& kept) {
    const Scheme<double> k = schemeOf<double>(state);
    const int last = state.NN - 1;
    Predicted<double> p[NNMAX + 1];
    double powerOfR[NNMAX + 1];
    auto replay = [&] { replayInteriorNodes(state, results); };

    int end = 2;
    for (; end <= last; ++end) {
        const double D = kept.current ? kept.D[end] : hydraulicDepth(k.B, k.Z, state.H(1, end));
        const float h2 = continuityAt(k, state, end, D);
        if (!(h2 > 0.0f)) [[unlikely]] break;
        p[end] = predictAt(k, state, end, h2);
    }
    for (int i = 2; i < end; ++i) powerOfR[i] = checkedPow(double{p[i].R}, double{fourThirds});
    for (int i = 2; i < end; ++i) {
        if (!completeAt(k, state, i, p[i], powerOfR[i], kept.D[i])) [[unlikely]] {
            // A value that failed earlier may be what took this node here.
            checkFloatingPoint(state, replay);
            stopOnCourant(results);
        }
    }
    if (end <= last) [[unlikely]] {
        checkFloatingPoint(state, replay);
        stopOnNegativeDepth(results);
    }
    kept.current = true;
    checkFloatingPoint(state, replay);
}

void updateInteriorNodes(RunState& state, OutputChannel& results) {
    KeptDepths fresh;
    fresh.current = false;
    updateInteriorNodes(state, results, fresh);
}

}  // namespace canal
