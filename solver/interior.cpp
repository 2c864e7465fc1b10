#include <cfenv>
#include <cmath>

#include "solver/nodes.hpp"
#include "solver/section.hpp"
#include "solver/stops.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

// What does not change along the channel in one step. Each is the same double
// that the formula forms at every node, so taking it once changes no bit.
struct Scheme {
    float B, Z, DT, DX;
    double r;              // DT / DX
    double bank;           // sqrt(Z^2 + 1), of the wetted perimeter
    double gravityDrive;   // (DT g) Jf
    double frictionScale;  // (n^2 DT) g
    double courantStep;    // DT 4
};

Scheme schemeOf(const RunState& s) {
    Scheme k;
    k.B = s.B;
    k.Z = s.Z;
    k.DT = s.DT;
    k.DX = s.DX;
    k.r = double{s.DT} / s.DX;
    k.bank = checkedSqrt(checkedPow(s.Z, 2.0) + 1.0);
    k.gravityDrive = (double{s.DT} * g) * s.Jf;
    k.frictionScale = (checkedPow(s.n, 2.0) * s.DT) * g;
    k.courantStep = double{s.DT} * 4.0;
    return k;
}

// The new depth, unrounded: continuity with central differences.
double continuity(const Scheme& k, const RunState& s, int i) {
    const float h = s.H(1, i), u = s.U(1, i);
    const float hm = s.H(1, i - 1), hp = s.H(1, i + 1), um = s.U(1, i - 1), up = s.U(1, i + 1);
    const double D = hydraulicDepth(k.B, k.Z, h);
    return (D * (double{um} - up) + (double{hm} - hp) * u) * k.r * 0.5 + h;
}

// The explicit velocity W, unrounded. The two bracketed terms are added
// first, then u, then DT g Jf.
double explicitMomentum(const Scheme& k, const RunState& s, int i) {
    const float u = s.U(1, i);
    const float hm = s.H(1, i - 1), hp = s.H(1, i + 1), um = s.U(1, i - 1), up = s.U(1, i + 1);
    return ((double{um} - up) * u * k.r * 0.5 + (double{hm} - hp) * k.r * g * 0.5) + u + k.gravityDrive;
}

// The wetted perimeter with sqrt(Z^2 + 1) taken once per step.
double perimeterAt(const Scheme& k, float h2) { return (double{h2} * k.bank) * 2.0 + k.B; }

// What the depth, the explicit velocity and the radius leave for the friction and the tests.
struct Predicted {
    float W;    // explicit velocity, stored
    float R;    // hydraulic radius at the new depth, stored
    double A2;  // area at the new depth, unrounded
};

// The explicit velocity and the radius of node i, whose new depth h2 has passed its test.
Predicted predict(const Scheme& k, const RunState& s, int i, float h2) {
    Predicted p;
    p.W = stored(explicitMomentum(k, s, i));
    p.A2 = sectionArea(k.B, k.Z, h2);
    p.R = stored(hydraulicRadius(p.A2, perimeterAt(k, h2)));
    return p;
}

// Friction, new velocity, Courant test and discharge of node i, given R to the power 4/3.
void complete(const Scheme& k, RunState& s, int i, const Predicted& p, double powerOfR,
              OutputChannel& results) {
    // Friction parameter: the stored M serves in M^2 and in the subtraction,
    // the unrounded quotient in M W 4. M^2 of a single value is exact in
    // double: it is pow(M, 2.0) to the bit.
    const double Mq = powerOfR / k.frictionScale;
    const float M = stored(Mq);

    // New velocity: the positive root of U^2 + M U - M W = 0.
    const float u2 = s.U(2, i) = stored((checkedSqrt(Mq * p.W * 4.0 + double{M} * M) - M) * 0.5);

    // Courant at the new level, four times tighter than DTMAX.
    const double c = waveCelerity(k.B, k.Z, s.H(2, i), g);
    if (k.courantStep > k.DX / (c + std::fabs(double{u2}))) stopOnCourant(results);

    // Discharge from the unrounded area.
    s.Q(2, i) = stored(p.A2 * u2);
}

// The whole update of node i, each failure where the scheme meets it.
void updateNode(const Scheme& k, RunState& s, int i, OutputChannel& results) {
    const float h2 = s.H(2, i) = stored(continuity(k, s, i));
    // A depth of exactly zero fails as well.
    if (!(h2 > 0.0f)) stopOnNegativeDepth(results);
    const Predicted p = predict(k, s, i, h2);
    complete(k, s, i, p, checkedPow(p.R, fourThirds), results);
}

// The powers cost most of a node, and they run best one after the other. So
// depth, explicit velocity and radius are taken for a run of nodes first, then
// the powers, then the rest node by node. The values are the same, and so is
// the first failure: the first part of the run is computed with the traps held, and the run ends
// before the first node whose depth fails its test or whose radius lies where
// the power could fail; that node is then taken alone. A run in which anything
// would have trapped is dropped and its first node taken alone.
//
// Returns the first node after the run.
int predictRun(const Scheme& k, RunState& s, int first, int last, Predicted* run) {
    std::fenv_t held;
    std::feholdexcept(&held);
    int i = first;
    for (; i <= last; ++i) {
        const float h2 = s.H(2, i) = stored(continuity(k, s, i));
        if (!(h2 > 0.0f)) break;
        run[i] = predict(k, s, i, h2);
        // Between these bounds R^(4/3) has no domain, pole or overflow to report.
        if (!(run[i].R >= 0x1p-60f && run[i].R <= 0x1p60f)) break;
    }
    const bool trapped = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
    std::fesetenv(&held);
    return trapped ? first : i;
}

}  // namespace

void updateInteriorNodes(RunState& state, OutputChannel& results) {
    const Scheme k = schemeOf(state);
    const int last = state.NN - 1;
    Predicted run[NNMAX + 1];
    double powerOfR[NNMAX + 1];
    int i = 2;
    while (i <= last) {
        const int end = predictRun(k, state, i, last, run);
        for (int j = i; j < end; ++j) powerOfR[j] = checkedPow(run[j].R, fourThirds);
        for (int j = i; j < end; ++j) complete(k, state, j, run[j], powerOfR[j], results);
        if (end <= last) updateNode(k, state, end, results);
        i = end + 1;
    }
}

}  // namespace canal
