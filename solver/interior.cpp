#include <algorithm>
#include <bit>
#include <cstdlib>
#include <type_traits>

#include "solver/lanes.hpp"
#include "solver/nodes.hpp"
#include "solver/section.hpp"
#include "solver/stops.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

// What does not change along the channel in one step. Each is the same value
// that the formula forms at every node, so taking it once changes no bit.
// Real is double, Checked, or the doubles of several lanes.
template <class Real>
struct Scheme {
    Real B, Z, DX, G;
    Real r;              // DT / DX
    Real bank;           // sqrt(Z^2 + 1), of the wetted perimeter
    Real gravityDrive;   // (DT g) Jf
    Real frictionScale;  // (n^2 DT) g
    Real courantStep;    // DT 4
    double clearSpeed;   // DX / (DT 4), less a margin: the screen of the Courant test
};

template <class Real>
Scheme<Real> schemeOf(const RunState& s) {
    const Real DT = s.DT, DX = s.DX, G = g;
    Scheme<Real> k{s.B, s.Z, DX, G, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    k.r = DT / DX;
    k.bank = bankFactor<Real>(s.Z);
    k.gravityDrive = (DT * G) * Real{s.Jf};
    k.frictionScale = (checkedPow(Real{s.n}, Real{2.0}) * DT) * G;
    k.courantStep = DT * 4.0;
    // A millionth below the limit: a node whose speed c + |u| stays below it
    // passes the exact test, whatever the rounding of either test. Without a
    // positive DT nothing is screened, and nothing here can raise a flag.
    k.clearSpeed = s.DT > 0.0f ? double{s.DX} / (double{s.DT} * 4.0) * (1.0 - 0x1p-20) : 0.0;
    return k;
}

// The same values in every lane.
template <class L>
Scheme<typename L::V> spread(const Scheme<double>& k) {
    return {L::splat(k.B),
            L::splat(k.Z),
            L::splat(k.DX),
            L::splat(k.G),
            L::splat(k.r),
            L::splat(k.bank),
            L::splat(k.gravityDrive),
            L::splat(k.frictionScale),
            L::splat(k.courantStep),
            k.clearSpeed};
}

// ---- The formulas of node i, the same for every kind of Real ----------------
//
// h, u are level 1 at the node, hm, um at node i-1, hp, up at node i+1; D is
// the hydraulic depth at h.

// Continuity with central differences: the new depth, before it is stored.
template <class Real>
Real newDepth(const Scheme<Real>& k, Real D, Real h, Real u, Real hm, Real hp, Real um, Real up) {
    return (D * (um - up) + (hm - hp) * u) * k.r * 0.5 + h;
}

// Explicit momentum: the two bracketed terms are added first, then u, then
// DT g Jf.
template <class Real>
Real explicitVelocity(const Scheme<Real>& k, Real u, Real hm, Real hp, Real um, Real up) {
    return ((um - up) * u * k.r * 0.5 + (hm - hp) * k.r * k.G * 0.5) + u + k.gravityDrive;
}

// The hydraulic radius at the new depth h2 from the unrounded area A2.
template <class Real>
Real radiusAt(const Scheme<Real>& k, Real A2, Real h2) {
    return A2 / ((h2 * k.bank) * 2.0 + k.B);
}

// The positive root of U^2 + M U - M W = 0: the unrounded quotient Mq serves
// in M W 4, the stored M in M^2 and in the subtraction. M^2 of a single value
// is exact in double: it is pow(M, 2.0) to the bit.
template <class Real>
Real newVelocity(Real Mq, Real M, Real W) {
    return (checkedSqrt(Mq * W * 4.0 + M * M) - M) * 0.5;
}

// The Courant test at the new level, four times tighter than DTMAX: fails
// when DT 4 > DX / (c + |u2|), c = sqrt(D2 g).
template <class Real>
bool failsCourant(const Scheme<Real>& k, Real D2, Real u2) {
    const Real c = checkedSqrt(D2 * k.G);
    return k.courantStep > k.DX / (c + magnitude(u2));
}

// ---- The step in Checked numbers ----------------------------------------------

// The step of the interior nodes again in Checked numbers, node by node and
// operation by operation in the order of the scheme: it ends the run at the
// first operation that fails, or at the stop that comes before it.
void replayInteriorNodes(const RunState& s, OutputChannel& results) {
    const Scheme<Checked> k = schemeOf<Checked>(s);
    for (int i = 2; i <= s.NN - 1; ++i) {
        const Checked h = s.H(1, i), u = s.U(1, i);
        const Checked hm = s.H(1, i - 1), hp = s.H(1, i + 1), um = s.U(1, i - 1), up = s.U(1, i + 1);
        const Checked D = hydraulicDepth<Checked>(k.B, k.Z, h);
        const float depth = stored(newDepth(k, D, h, u, hm, hp, um, up));
        // A depth of exactly zero fails as well.
        if (!(depth > 0.0f)) stopOnNegativeDepth(results);
        const Checked h2 = depth;
        const Checked W = stored(explicitVelocity(k, u, hm, hp, um, up));
        const Checked A2 = sectionArea<Checked>(k.B, k.Z, h2);
        const Checked R = stored(radiusAt(k, A2, h2));
        const Checked Mq = checkedPow(R, Checked{fourThirds}) / k.frictionScale;
        const Checked M = stored(Mq);
        const Checked u2 = stored(newVelocity(Mq, M, W));
        if (failsCourant(k, A2 / topWidth<Checked>(k.B, k.Z, h2), u2)) stopOnCourant(results);
        stored(A2 * u2);
    }
}

// ---- The step a few nodes at a time ---------------------------------------------

using lanes::One;

// The values of one step node by node, each in its own array so that the
// nodes lie side by side for the lanes. Index i is node i.
struct Step {
    float h[NNMAX + 1], u[NNMAX + 1];  // level 1
    float h2[NNMAX + 1];  // new depth, stored
    float W[NNMAX + 1];   // explicit velocity, stored
    float R[NNMAX + 1];   // hydraulic radius at the new depth, stored
    double A2[NNMAX + 1];  // area at the new depth, unrounded
    double powerOfR[NNMAX + 1];  // R^(4/3)
    float u2[NNMAX + 1];  // new velocity, stored
    float Q2[NNMAX + 1];  // discharge, stored
};

// Runs `block` over the nodes first..end-1, L::width nodes at a time, while it
// gives true. The last block ends at the last node, over nodes done already if
// need be (a node done twice gives the same bits and raises the same flags),
// so a lane never holds anything but a node of the channel; fewer nodes than
// one block are taken one at a time.
template <class L, class Block>
void acrossNodes(int first, int end, Block&& block) {
    if (end - first < L::width) {
        for (int i = first; i < end; ++i)
            if (!block(One{}, i)) return;
        return;
    }
    int i = first;
    for (; i + L::width <= end; i += L::width)
        if (!block(L{}, i)) return;
    if (i < end) block(L{}, end - L::width);
}

template <class L>
constexpr unsigned allLanes = (1u << L::width) - 1;

// Continuity, explicit momentum and the radius of nodes i.. of the block.
// Gives the lanes whose new depth fails its test (a depth of exactly zero
// fails as well); what the other values of such a node raise, the replay
// sorts out, since the depth's stop comes first.
template <class L>
unsigned predictBlock(const Scheme<typename L::V>& k, Step& t, const KeptDepths& kept, int i) {
    using V = typename L::V;
    const V h = L::load(t.h + i), u = L::load(t.u + i);
    const V hm = L::load(t.h + i - 1), hp = L::load(t.h + i + 1);
    const V um = L::load(t.u + i - 1), up = L::load(t.u + i + 1);
    const V D = kept.current ? L::load(kept.D + i) : hydraulicDepth<V>(k.B, k.Z, h);
    const V h2 = L::store(t.h2 + i, newDepth(k, D, h, u, hm, hp, um, up));
    L::store(t.W + i, explicitVelocity(k, u, hm, hp, um, up));
    const V A2 = sectionArea<V>(k.B, k.Z, h2);
    L::put(t.A2 + i, A2);
    L::store(t.R + i, radiusAt(k, A2, h2));
    return ~L::positive(h2) & allLanes<L>;
}

// Friction, new velocity, the screen of the Courant test and the discharge of
// nodes i.. of the block; the hydraulic depth at the new depth is kept for
// the next step. Gives the lanes that the screen does not let through: a node
// whose speed keeps well inside the limit passes without the square root and
// the division, since D2 g < (DX / (DT 4) - |u2|)^2 with a margin far wider
// than the rounding of either side. The exact test decides the rest (the
// narrow band next to the limit, a negative or non-finite value).
template <class L>
unsigned completeBlock(const Scheme<typename L::V>& k, Step& t, KeptDepths& kept, int i) {
    using V = typename L::V;
    const V Mq = L::load(t.powerOfR + i) / k.frictionScale;
    const V M = L::round(Mq);
    const V u2 = L::store(t.u2 + i, newVelocity(Mq, M, L::load(t.W + i)));
    const V h2 = L::load(t.h2 + i), A2 = L::load(t.A2 + i);
    // The hydraulic depth that the next step's continuity forms again from
    // the same stored depth.
    const V D2 = A2 / topWidth<V>(k.B, k.Z, h2);
    L::put(kept.D + i, D2);
    const V Dg = D2 * k.G;
    const V room = L::splat(k.clearSpeed) - L::abs(u2);
    const unsigned screened = L::positive(room) & L::less(Dg, room * room) & ~L::less(Dg, L::splat(0.0));
    L::store(t.Q2 + i, A2 * u2);
    return ~screened & allLanes<L>;
}

// Level 2 of the nodes 2..: the depths up to `depths`, the velocities up to
// `velocities`, the discharges up to `discharges`, as far as the step came.
void handOver(RunState& s, const Step& t, int depths, int velocities, int discharges) {
    int i = 2;
    for (; i <= discharges; ++i) {
        s.H(2, i) = t.h2[i];
        s.U(2, i) = t.u2[i];
        s.Q(2, i) = t.Q2[i];
    }
    for (int j = i; j <= velocities; ++j) s.U(2, j) = t.u2[j];
    for (int j = i; j <= depths; ++j) s.H(2, j) = t.h2[j];
}

// The powers cost most of a node, and they run best one after the other: so
// the depths, explicit velocities and radii are taken first, up to the first
// depth that fails its test, then the powers, then the rest. No decision
// moves: a Courant stop before that node still comes first, and the flags are
// looked at before either stop and before the step is handed on.
template <class L>
void interiorStep(RunState& state, OutputChannel& results, KeptDepths& kept) {
    using V = typename L::V;
    const Scheme<double> k = schemeOf<double>(state);
    const Scheme<V> kv = spread<L>(k);
    auto schemeFor = [&](auto lanes) -> const auto& {
        if constexpr (std::is_same_v<decltype(lanes), One>) return k;
        else return kv;
    };
    const int last = state.NN - 1;
    Step t;
    for (int i = 1; i <= state.NN; ++i) {
        t.h[i] = state.H(1, i);
        t.u[i] = state.U(1, i);
    }
    auto replay = [&] { replayInteriorNodes(state, results); };

    int end = last + 1;  // the first node whose new depth fails, or past the last
    acrossNodes<L>(2, last + 1, [&](auto lanes, int i) {
        const unsigned failed = predictBlock<decltype(lanes)>(schemeFor(lanes), t, kept, i);
        if (failed == 0) return true;
        end = std::min(end, i + std::countr_zero(failed));
        return false;
    });
    for (int i = 2; i < end; ++i) t.powerOfR[i] = checkedPow(double{t.R[i]}, double{fourThirds});
    int courantAt = 0;  // the first node that fails the Courant test
    acrossNodes<L>(2, end, [&](auto lanes, int i) {
        for (unsigned unsure = completeBlock<decltype(lanes)>(schemeFor(lanes), t, kept, i); unsure != 0;
             unsure &= unsure - 1) {
            const int j = i + std::countr_zero(unsure);
            if (failsCourant<double>(k, kept.D[j], t.u2[j])) {
                courantAt = j;
                return false;
            }
        }
        return true;
    });

    if (courantAt != 0) [[unlikely]] {
        handOver(state, t, std::min(end, last), courantAt, courantAt - 1);
        // A value that failed earlier may be what took this node here.
        checkFloatingPoint(state, replay);
        stopOnCourant(results);
    }
    if (end <= last) [[unlikely]] {
        handOver(state, t, end, end - 1, end - 1);
        checkFloatingPoint(state, replay);
        stopOnNegativeDepth(results);
    }
    handOver(state, t, last, last, last);
    kept.current = true;
    checkFloatingPoint(state, replay);
}

#if defined(CANAL_NODE_PAIRS)
using Widest = lanes::Two;
#else
using Widest = One;
#endif

// Read once, at start-up: the scalar path can be asked for on any machine.
const bool scalarForced = [] {
    const char* value = std::getenv("CANAL_SCALAR_NODES");
    return value != nullptr && *value != '\0';
}();

}  // namespace

int lanes::chosenWidth() { return scalarForced ? One::width : Widest::width; }

void updateInteriorNodes(RunState& state, OutputChannel& results, KeptDepths& kept) {
    if (scalarForced) interiorStep<One>(state, results, kept);
    else interiorStep<Widest>(state, results, kept);
}

}  // namespace canal
