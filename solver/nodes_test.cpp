#include "solver/nodes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "solver/lanes.hpp"
#include "solver/section.hpp"
#include "solver/test_channels.hpp"
#include "tests/util/process.hpp"
#include "textio/fpmath.hpp"

namespace canal {
namespace {

using test::uniformState;

// ---- Inflow hydrograph -------------------------------------------------------

TEST(InflowHydrograph, ThreeBranchesInOrder) {
    struct Case {
        float TASC, QMAX, TDEP, T, QUP;
    };
    const Case cases[] = {
        {100, 50, 200, 50, 30},    // rising limb
        {100, 50, 200, 100, 50},   // T = TASC is still the rising limb: the peak
        {100, 50, 200, 200, 30},   // falling limb
        {100, 50, 200, 300, 10},   // T = TASC + TDEP: exactly Qo
        {100, 50, 200, 1e6f, 10},
        {0, 50, 200, 50, 40},      // no rise: the inflow starts on the falling limb
        {100, 50, 0, 100, 50},     // no depletion: T = TASC is still the rising limb's peak
        {100, 50, 0, 150, 10},     // and Qo as soon as T passes TASC
        {100, 50, -20, 100.5f, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inflowHydrograph(c.TASC, c.QMAX, c.TDEP, c.T, 10.0f), c.QUP)
            << "TASC " << c.TASC << " TDEP " << c.TDEP << " T " << c.T;
    }
    EXPECT_EQ(inflowHydrograph(100, 50, 200, 1, 10), static_cast<float>((40.0 * 1.0) / 100.0 + 10.0));
}

// ---- The scheme's formulas, written out node by node ------------------------
//
// Real = double is the program's arithmetic: single operands widened, stored
// values rounded. Real = float is what the code would compute if an operand
// were left unwidened; the test state must tell the two apart.

struct NodeValues {
    float H, U, Q;
    bool operator==(const NodeValues&) const = default;
};

template <typename Real>
NodeValues referenceInterior(const RunState& s, int i) {
    const Real B = s.B, Z = s.Z, Jf = s.Jf, n = s.n, DT = s.DT, DX = s.DX, G = g;
    const Real r = DT / DX;
    const Real h = s.H(1, i), u = s.U(1, i);
    const Real hm = s.H(1, i - 1), hp = s.H(1, i + 1), um = s.U(1, i - 1), up = s.U(1, i + 1);
    const Real D = ((h * Z + B) * h) / ((h * Z) * Real(2) + B);
    const float H2 = static_cast<float>((D * (um - up) + (hm - hp) * u) * r * Real(0.5) + h);
    const Real h2 = H2;
    const float W = static_cast<float>(((um - up) * u * r * Real(0.5) + (hm - hp) * r * G * Real(0.5)) + u + (DT * G) * Jf);
    const float R = static_cast<float>(((h2 * Z + B) * h2) / ((h2 * std::sqrt(std::pow(Z, Real(2)) + Real(1))) * Real(2) + B));
    const Real Mq = std::pow(Real(R), Real(fourThirds)) / ((std::pow(n, Real(2)) * DT) * G);
    const float M = static_cast<float>(Mq);
    const float U2 = static_cast<float>((std::sqrt(Mq * Real(W) * Real(4) + std::pow(Real(M), Real(2))) - Real(M)) * Real(0.5));
    const float Q2 = static_cast<float>(((h2 * Z + B) * h2) * Real(U2));
    // It goes on past a depth that fails its test, to a root of a negative
    // number, say: the flags it raises are not the program's.
    std::feclearexcept(FE_ALL_EXCEPT);
    return {H2, U2, Q2};
}

NodeValues referenceUpstream(const RunState& s, float QUP) {
    const double B = s.B, Z = s.Z, r = double{s.DT} / s.DX;
    const double h = s.H(1, 1), u = s.U(1, 1), hp = s.H(1, 2), up = s.U(1, 2);
    const double D = ((h * Z + B) * h) / ((h * Z) * 2 + B);
    const float H2 = static_cast<float>((D * (u - up) + (h - hp) * u) * r + h);
    const float A = static_cast<float>((H2 * Z + B) * H2);
    return {H2, static_cast<float>(double{QUP} / A), QUP};
}

NodeValues referenceDownstream(const RunState& s) {
    const int N = s.NN;
    const double B = s.B, Z = s.Z, r = double{s.DT} / s.DX;
    const double h = s.H(1, N), u = s.U(1, N), hm = s.H(1, N - 1), um = s.U(1, N - 1);
    const double D = ((h * Z + B) * h) / ((h * Z) * 2 + B);
    const float H2 = static_cast<float>((D * (um - u) + (hm - h) * u) * r + h);
    const float A = static_cast<float>((H2 * Z + B) * H2);
    const double R = A / ((H2 * std::sqrt(std::pow(Z, 2.0) + 1.0)) * 2 + B);
    const float U2 = static_cast<float>((std::pow(R, double{twoThirds}) * std::sqrt(double{s.Jf})) / s.n);
    return {H2, U2, static_cast<float>(double{U2} * A)};
}

NodeValues level2(const RunState& s, int i) { return {s.H(2, i), s.U(2, i), s.Q(2, i)}; }

// A flood front on the trapezoid: depths and velocities that differ from node
// to node, inside the Courant limit of the interior nodes.
RunState wavyState(int NN) {
    RunState s = uniformState(test::trapezoid, NN, 10.0f, 1.0f, 100.0f);
    s.DT = stored(double{test::timeStepLimit(s)} / 5.0);
    for (int i = 1; i <= NN; ++i) {
        s.H(1, i) = stored(s.hn * (1.0 + 0.05 * std::sin(1.3 * i) + 0.01 * std::sin(7.1 * i)));
        s.U(1, i) = stored(s.Uo * (1.0 + 0.1 * std::cos(0.7 * i) + 0.02 * std::cos(5.3 * i)));
        s.Q(1, i) = -1.0f;  // never read
    }
    return s;
}

TEST(NodeUpdates, EveryStoredValueIsTheDoubleEvaluationOfTheScheme) {
    RunState s = wavyState(NNMAX);
    // A film of water at node 50 between equal neighbours keeps its depth of
    // 1e-20 m: a radius far below the others, whose power takes the long way.
    s.H(1, 50) = 1e-20f;
    s.H(1, 51) = s.H(1, 49);
    s.U(1, 51) = s.U(1, 49);
    OutputChannel results;  // not written: no stop is taken
    const float QUP = 12.5f;
    updateUpstreamNode(s, QUP);
    test::updateInteriorNodes(s, results);
    updateDownstreamNode(s);

    EXPECT_EQ(level2(s, 1), referenceUpstream(s, QUP));
    EXPECT_EQ(s.H(2, 50), 1e-20f);
    int floatDiffers = 0;
    for (int i = 2; i <= s.NN - 1; ++i) {
        EXPECT_EQ(level2(s, i), referenceInterior<double>(s, i)) << "node " << i;
        if (!(referenceInterior<float>(s, i) == referenceInterior<double>(s, i))) ++floatDiffers;
    }
    EXPECT_GT(floatDiffers, 0) << "the state does not tell float from double arithmetic";
    EXPECT_EQ(level2(s, s.NN), referenceDownstream(s));
    for (int i = s.NN + 1; i <= NNMAX; ++i) EXPECT_EQ(level2(s, i), (NodeValues{0, 0, 0}));
}

// The interior nodes go a few at a time: a channel whose interior does not
// fill the last group, or not even one, gives each node the same bits.
TEST(NodeUpdates, EveryNumberOfInteriorNodesGivesTheSameBits) {
    for (int NN = 3; NN <= 9; ++NN) {
        RunState s = wavyState(NN);
        OutputChannel results;
        test::updateInteriorNodes(s, results);
        for (int i = 2; i <= NN - 1; ++i) EXPECT_EQ(level2(s, i), referenceInterior<double>(s, i)) << NN << " nodes, node " << i;
        for (int i = NN; i <= NNMAX; ++i) EXPECT_EQ(level2(s, i), (NodeValues{0, 0, 0})) << NN << " nodes, node " << i;
    }
}

// The tests run again with CANAL_SCALAR_NODES set: that run must take the
// nodes one at a time.
TEST(NodeUpdates, TheScalarPathIsTakenWhenAskedFor) {
    const char* forced = std::getenv("CANAL_SCALAR_NODES");
    if (forced != nullptr && *forced != '\0') {
        EXPECT_EQ(lanes::chosenWidth(), 1);
    } else {
#if defined(CANAL_NODE_PAIRS)
        EXPECT_EQ(lanes::chosenWidth(), 2);
#else
        EXPECT_EQ(lanes::chosenWidth(), 1);
#endif
    }
}

TEST(NodeUpdates, WithTwoNodesTheBoundariesAreEachOthersNeighbours) {
    RunState s = wavyState(2);
    s.H(2, 1) = s.H(2, 2) = -7.0f;
    OutputChannel results;
    test::updateInteriorNodes(s, results);
    EXPECT_EQ(s.H(2, 1), -7.0f);
    EXPECT_EQ(s.H(2, 2), -7.0f);
    updateUpstreamNode(s, 3.0f);
    updateDownstreamNode(s);
    EXPECT_EQ(level2(s, 1), referenceUpstream(s, 3.0f));
    EXPECT_EQ(level2(s, 2), referenceDownstream(s));
    EXPECT_EQ(level2(s, 3), (NodeValues{0, 0, 0}));
}

// ---- Uniform flow is a fixed point ------------------------------------------

TEST(NodeUpdates, UniformFlowStaysUniform) {
    for (const test::Channel& channel : {test::trapezoid, test::rectangle}) {
        RunState s = uniformState(channel, 5, 50.0f, 1.0f, 100.0f);
        s.DT = stored(double{test::timeStepLimit(s)} / 5.0);
        OutputChannel results;
        updateUpstreamNode(s, s.Qo);
        test::updateInteriorNodes(s, results);
        updateDownstreamNode(s);

        EXPECT_EQ(s.H(2, 1), s.hn);
        EXPECT_EQ(s.U(2, 1), static_cast<float>(double{s.Qo} / static_cast<float>(sectionArea(s.B, s.Z, s.hn))));
        EXPECT_NEAR(s.U(2, 1), s.Uo, 2e-7 * s.Uo);
        EXPECT_EQ(s.Q(2, 1), s.Qo);
        for (int i = 2; i <= 4; ++i) {
            EXPECT_EQ(s.H(2, i), s.hn) << "node " << i;
            EXPECT_NEAR(s.U(2, i), s.Uo, 4e-7 * s.Uo) << "node " << i;
        }
        EXPECT_EQ(s.H(2, 5), s.hn);
        EXPECT_EQ(s.U(2, 5), s.Uo);
        EXPECT_EQ(s.Q(2, 5), s.Qo);
    }
}

// ---- The two stops ------------------------------------------------------------
//
// A stop ends the process: each runs in a child, with the console on the
// captured standard output and the results file on a file opened by hand.

constexpr float unwritten = -99.0f;

// The state lives in memory shared with the child, so that the test sees
// which nodes the child reached before it stopped.
struct SharedState {
    RunState* state;
    SharedState() {
        void* p = mmap(nullptr, sizeof(RunState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(p, MAP_FAILED);
        state = static_cast<RunState*>(p);
    }
    ~SharedState() { munmap(state, sizeof(RunState)); }
};

struct Stopped {
    test::ChildResult child;
    std::string results;
    std::string reached;  // per interior node: x when its new velocity was computed
};

Stopped stepUntilStop(const RunState& start, bool started = false) {
    test::TempDir dir;
    const std::string path = dir.file("RESULT.TXT");
    SharedState shared;
    RunState& s = *shared.state;
    s = start;
    for (int i = 1; i <= NNMAX; ++i) s.U(2, i) = unwritten;
    Stopped stopped;
    stopped.child = test::runInChild(
        [&] {
            static OutputChannel results;
            test::openResultsByHand(results, path);
            if (started) startFloatingPoint();
            test::updateInteriorNodes(s, results);
        },
        "\n");
    stopped.results = test::readFile(path);
    for (int i = 2; i <= s.NN - 1; ++i) stopped.reached += s.U(2, i) == unwritten ? '-' : 'x';
    return stopped;
}

const std::string courantConsole =
    "\r\nERREUR ! LA CONDITION DE COURANT NE PEUT PAS"
    "\r\nETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME"
    "\r\nAVEC UN PAS DE TEMPS PLUS PETIT"
    "\r\n"
    "\r\nFIN ANORMALE DU PROGRAMME !"
    "\r\n"
    "\r\n"
    "\r\nTAPER RETURN POUR TERMINER LE PROGRAMME."
    "\r\nStop - Program terminated.\r\n";
const std::string courantFile =
    " ERREUR ! LA CONDITION DE COURANT NE PEUT PAS\r\n"
    " ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME\r\n"
    " AVEC UN PAS DE TEMPS PLUS PETIT\r\n"
    "\r\n"
    " FIN ANORMALE DU PROGRAMME !\r\n"
    "\r\n"
    "\r\n";
const std::string depthConsole =
    "\r\nERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !"
    "\r\nESSAYER DE RELANCER LE PROGRAMME EN UTILISANT"
    "\r\nUN PAS DE TEMPS PLUS PETIT"
    "\r\n"
    "\r\nFIN ANORMALE DU PROGRAMME !"
    "\r\n"
    "\r\n"
    "\r\nTAPER RETURN POUR TERMINER LE PROGRAMME."
    "\r\nStop - Program terminated.\r\n";
const std::string depthFile =
    " ERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !\r\n"
    " ESSAYER DE RELANCER LE PROGRAMME EN UTILISANT\r\n"
    " UN PAS DE TEMPS PLUS PETIT\r\n"
    "\r\n"
    " FIN ANORMALE DU PROGRAMME !\r\n"
    "\r\n"
    "\r\n";

TEST(InteriorStops, HalfTheLimitFailsTheCourantTestAtTheFirstNode) {
    RunState s = uniformState(test::trapezoid, 6, 10.0f, 1.0f, 100.0f);
    s.DT = stored(double{test::timeStepLimit(s)} / 2.0);
    const Stopped stopped = stepUntilStop(s);
    EXPECT_EQ(stopped.child.exitStatus, 2);
    EXPECT_EQ(stopped.child.out, courantConsole);
    EXPECT_EQ(stopped.results, courantFile);
    EXPECT_EQ(stopped.reached, "x---");  // node 2 computed, nodes 3..5 never finished
    EXPECT_EQ(stopped.child.err, "");
}

TEST(InteriorStops, ExactlyZeroDepthIsNotPositive) {
    // Rectangle, B = 1, DT = DX = 1, no velocity difference: H(2,2) = (0 - 2) 0.5 + 1 = 0.
    RunState s{};
    s.B = 1.0f;
    s.Jf = 0.001f;
    s.n = 0.02f;
    s.NN = 3;
    s.DX = 1.0f;
    s.DT = 1.0f;
    s.H(1, 1) = 0.0f;
    s.H(1, 2) = 1.0f;
    s.H(1, 3) = 2.0f;
    for (int i = 1; i <= 3; ++i) s.U(1, i) = 1.0f;
    const Stopped stopped = stepUntilStop(s);
    EXPECT_EQ(stopped.child.exitStatus, 2);
    EXPECT_EQ(stopped.child.out, depthConsole);
    EXPECT_EQ(stopped.results, depthFile);
}

TEST(InteriorStops, NodesAreCheckedOneAfterTheOther) {
    // Node 2 breaks the Courant condition, node 3 would get a negative depth
    // from a towering node 4: the Courant message is the one written.
    RunState courantFirst = uniformState(test::trapezoid, 6, 10.0f, 1.0f, 100.0f);
    courantFirst.DT = stored(double{test::timeStepLimit(courantFirst)} / 2.0);
    courantFirst.H(1, 4) = 1000.0f;
    EXPECT_LT(referenceInterior<double>(courantFirst, 3).H, 0.0f);
    const Stopped a = stepUntilStop(courantFirst);
    EXPECT_EQ(a.child.out, courantConsole);
    EXPECT_EQ(a.results, courantFile);
    EXPECT_EQ(a.reached, "x---");

    // Node 2 passes, node 3 runs ten times faster than the flow and fails:
    // the second node of a group is the one that stops, after the first.
    RunState fastThird = uniformState(test::trapezoid, 6, 10.0f, 1.0f, 100.0f);
    fastThird.DT = stored(double{test::timeStepLimit(fastThird)} / 5.0);
    fastThird.U(1, 3) = 10.0f;
    const Stopped c = stepUntilStop(fastThird);
    EXPECT_EQ(c.child.out, courantConsole);
    EXPECT_EQ(c.results, courantFile);
    EXPECT_EQ(c.reached, "xx--");

    // The other way round: a negative depth at node 2 stops before node 3.
    RunState depthFirst = courantFirst;
    depthFirst.H(1, 4) = depthFirst.hn;
    depthFirst.H(1, 3) = 1000.0f;
    EXPECT_LT(referenceInterior<double>(depthFirst, 2).H, 0.0f);
    const Stopped b = stepUntilStop(depthFirst);
    EXPECT_EQ(b.child.out, depthConsole);
    EXPECT_EQ(b.results, depthFile);
    EXPECT_EQ(b.reached, "----");
}

TEST(InteriorStops, AFailureBeyondTheFirstStopDoesNotComeFirst) {
    // Node 3 of the triangle has no depth: its hydraulic depth is 0 / 0, an
    // invalid operation. With DT = DTMAX / 2 node 2 breaks the Courant
    // condition first; with DT = DTMAX / 5 the invalid operation is the failure.
    RunState dry = uniformState(test::triangle, 5, 10.0f, 1.0f, 100.0f);
    dry.H(1, 3) = 0.0f;
    RunState dryCourant = dry;
    dryCourant.DT = stored(double{test::timeStepLimit(dry)} / 2.0);
    RunState dryOnly = dry;
    dryOnly.DT = stored(double{test::timeStepLimit(dry)} / 5.0);

    // A negative bottom width, B = -1 with Z = 1: at node 3 the area of the
    // new depth 0.9 is negative, and R^(4/3) has no value; node 2, 3 m deep,
    // breaks the Courant condition first.
    RunState negativeWidth{};
    negativeWidth.B = -1.0f;
    negativeWidth.Z = 1.0f;
    negativeWidth.Jf = 0.001f;
    negativeWidth.n = 0.02f;
    negativeWidth.NN = 5;
    negativeWidth.DX = 1.0f;
    negativeWidth.DT = 1.0f;
    const float H[] = {3, 3, 0.9f, 0.9f, 0.9f};
    for (int i = 1; i <= 5; ++i) negativeWidth.H(1, i) = H[i - 1];

    // Shallow still water, 5 cm deep, with DT / DX = 0.24; node 4 lies at the
    // bottom of single precision. Node 3 passes its depth test, but the
    // gradient towards node 4 makes its explicit velocity too large to store.
    RunState overflow{};
    overflow.B = 1.0f;
    overflow.Jf = 0.001f;
    overflow.n = 0.02f;
    overflow.NN = 5;
    overflow.DX = 1.0f;
    overflow.DT = 0.24f;
    for (int i = 1; i <= 5; ++i) overflow.H(1, i) = 0.05f;
    overflow.H(1, 4) = -3.4e38f;

    struct Case {
        const char* name;
        RunState state;
        std::string out, err;
        int status;
    };
    const Case cases[] = {
        {"Courant before the invalid operation", dryCourant, courantConsole, "", 2},
        {"the invalid operation alone", dryOnly, "\r\n",
         "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n", 1},
        {"Courant before the power", negativeWidth, courantConsole, "", 2},
        {"an overflow alone", overflow, "\r\n",
         "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n", 1},
    };
    for (const Case& c : cases) {
        const Stopped stopped = stepUntilStop(c.state, true);
        EXPECT_EQ(stopped.child.out, c.out) << c.name;
        EXPECT_EQ(stopped.child.err, c.err) << c.name;
        EXPECT_EQ(stopped.child.exitStatus, c.status) << c.name;
    }
}

TEST(InteriorStops, ASquareRootOfANegativeNumberIsARunTimeFailure) {
    // Rectangle B = 1, DT = DX = 1. Node 2 flows back against a strong
    // gradient of velocity: W = -51 lies below -M/4 and the root of the friction quadratic has
    // no real value. Node 3 would get a negative depth, but node 2 fails first.
    RunState s{};
    s.B = 1.0f;
    s.Jf = 0.001f;
    s.n = 0.02f;
    s.NN = 5;
    s.DX = 1.0f;
    s.DT = 1.0f;
    const float H[] = {1, 1, 1, 1, 1}, U[] = {50, -1, -50, 10, 0};
    for (int i = 1; i <= 5; ++i) {
        s.H(1, i) = H[i - 1];
        s.U(1, i) = U[i - 1];
    }
    EXPECT_LT(referenceInterior<double>(s, 3).H, 0.0f);
    const Stopped stopped = stepUntilStop(s, true);
    EXPECT_EQ(stopped.child.exitStatus, 1);
    EXPECT_EQ(stopped.child.out, "\r\n");
    EXPECT_EQ(stopped.child.err, "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n");
    EXPECT_EQ(stopped.results, "");
}

}  // namespace
}  // namespace canal
