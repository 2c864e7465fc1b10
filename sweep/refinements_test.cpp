// The refinements of a case: the members of the time and space-time
// families, which of them is the case's own run, the stations kept at the
// same x and the rows at the same times.

#include <gtest/gtest.h>
#include <string>

#include "sweep/refinements.hpp"

namespace canal::sweep {
namespace {

Discretisation grid(int reaches, double step, double duration, std::array<int, 3> stations, int every) {
    Discretisation d;
    d.reaches = reaches;
    d.step = step;
    d.duration = duration;
    d.stations = stations;
    d.every = every;
    return d;
}

bool mentions(const Refinement& r, const std::string& words) {
    for (const std::string& note : r.notes)
        if (note.find(words) != std::string::npos) return true;
    return false;
}

// Every member's row interval is the family's: FREQ x DT the same.
void expectSameRowTimes(const Refinement& r) {
    for (const RefinedRun& run : r.runs) EXPECT_DOUBLE_EQ(run.every * run.step, r.rowInterval);
}

TEST(SweepRefinements, TimeFamilyHalvesTheStepTwiceOnTheCasesGrid) {
    const Refinement r = refineInTime(grid(100, 2.0, 7200.0, {1, 41, 101}, 10));
    ASSERT_TRUE(r.possible) << r.reason;
    EXPECT_EQ(r.own, 0u);
    const double steps[] = {2.0, 1.0, 0.5};
    const int every[] = {10, 20, 40};
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_EQ(r.runs[m].reaches, 100);
        EXPECT_EQ(r.runs[m].step, steps[m]);
        EXPECT_EQ(r.runs[m].every, every[m]);
        EXPECT_EQ(r.runs[m].stations, (std::array<int, 3>{1, 41, 101}));
    }
    EXPECT_EQ(r.compared, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(r.rowInterval, 20.0);
    EXPECT_FALSE(r.intervalChosen);
    EXPECT_TRUE(mentions(r, "is the coarse member of the time family"));
}

// Refined where the grid allows it (the case coarse), else coarsened (the
// case fine), else once each way (the case medium); among those that fit, the
// one that keeps the most stations.
TEST(SweepRefinements, SpaceTimeFamilyChoosesTheOwnMemberAsTheGridAllows) {
    struct Case {
        const char* what;
        Discretisation d;
        std::size_t own;
        std::array<int, 3> reaches;
        std::array<double, 3> steps;
        std::array<std::array<int, 3>, 3> stations;  // member by member
        std::array<bool, 3> compared;
    };
    const Case cases[] = {
        // 100 reaches cannot be refined: 25, 50, 100 with DT x 4, x 2, x 1.
        // Node 41 is at 40 % of the channel: node 11 of 25 reaches, 21 of 50.
        {"100 reaches, coarsened twice", grid(100, 2.0, 7200.0, {1, 41, 101}, 8), 2, {25, 50, 100}, {8.0, 4.0, 2.0},
         {{{1, 11, 26}, {1, 21, 51}, {1, 41, 101}}}, {true, true, true}},
        // 20 reaches refine to 40 and 80; node 8 is node 15 and 29 there.
        {"20 reaches, refined twice", grid(20, 3.0, 3600.0, {1, 8, 21}, 4), 0, {20, 40, 80}, {3.0, 1.5, 0.75},
         {{{1, 8, 21}, {1, 15, 41}, {1, 29, 81}}}, {true, true, true}},
        // 7 reaches (odd) can only be refined.
        {"7 reaches", grid(7, 1.0, 600.0, {1, 4, 8}, 1), 0, {7, 14, 28}, {1.0, 0.5, 0.25},
         {{{1, 4, 8}, {1, 7, 15}, {1, 13, 29}}}, {true, true, true}},
        // 40 reaches: coarsening to 10 has no node at node 11 (x = LT / 4 is
        // node 3.5 of 10 reaches); 20, 40, 80 keeps all three.
        {"40 reaches, once each way keeps more stations", grid(40, 2.0, 3600.0, {1, 11, 41}, 2), 1, {20, 40, 80},
         {4.0, 2.0, 1.0}, {{{1, 6, 21}, {1, 11, 41}, {1, 21, 81}}}, {true, true, true}},
        // 30 reaches: neither 120 nor 7.5; 15, 30, 60.
        {"30 reaches, once each way", grid(30, 2.0, 3600.0, {1, 11, 31}, 2), 1, {15, 30, 60}, {4.0, 2.0, 1.0},
         {{{1, 6, 16}, {1, 11, 31}, {1, 21, 61}}}, {true, true, true}},
        // Nodes 2 and 3 of 100 reaches have no node on 25 reaches; they run at
        // the nearest node (1 and 2, halves rounded up) and are not compared.
        {"stations left out", grid(100, 2.0, 7200.0, {2, 3, 5}, 4), 2, {25, 50, 100}, {8.0, 4.0, 2.0},
         {{{1, 2, 2}, {2, 2, 3}, {2, 3, 5}}}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Refinement r = refineInSpaceAndTime(c.d);
        ASSERT_TRUE(r.possible) << r.reason;
        EXPECT_EQ(r.family, Family::spaceTime);
        EXPECT_EQ(r.own, c.own);
        for (std::size_t m = 0; m < 3; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(r.runs[m].reaches, c.reaches[m]);
            EXPECT_EQ(r.runs[m].step, c.steps[m]);
            // DT/DX kept: the step times the reaches is the case's.
            EXPECT_EQ(r.runs[m].step * r.runs[m].reaches, c.d.step * c.d.reaches);
            EXPECT_EQ(r.runs[m].stations, c.stations[m]);
        }
        EXPECT_EQ(r.runs[r.own].reaches, c.d.reaches);
        EXPECT_EQ(r.runs[r.own].step, c.d.step);
        EXPECT_EQ(r.compared, c.compared);
        expectSameRowTimes(r);
        const char* const names[] = {"coarse", "medium", "fine"};
        EXPECT_TRUE(mentions(r, std::string("is the ") + names[c.own] + " member of the space-time family"));
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(mentions(r, "station " + std::to_string(k + 1) + " (node " + std::to_string(c.d.stations[k]) +
                                      ") is left out of the space-time family"),
                      !c.compared[k]);
    }
}

// The case's rows come every FREQ x DT; a coarsened member's step must divide
// that, or the interval is lowered to the nearest multiple of that step
// (at least one step), and said.
TEST(SweepRefinements, RowIntervalIsKeptOrChosenAndSaid) {
    struct Case {
        int every;
        double interval;
        bool chosen;
        std::array<int, 3> memberEvery;
    };
    const Case cases[] = {
        {8, 16.0, false, {2, 4, 8}},  // 16 s: the coarse 8 s step divides it
        {10, 16.0, true, {2, 4, 8}},  // 20 s lowered to 16 s
        {3, 8.0, true, {1, 2, 4}},    // 6 s is below the coarse step: 8 s
        {1, 8.0, true, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        const Refinement r = refineInSpaceAndTime(grid(100, 2.0, 7200.0, {1, 41, 101}, c.every));
        ASSERT_TRUE(r.possible) << r.reason;
        EXPECT_EQ(r.rowInterval, c.interval);
        EXPECT_EQ(r.intervalChosen, c.chosen);
        EXPECT_EQ((std::array<int, 3>{r.runs[0].every, r.runs[1].every, r.runs[2].every}), c.memberEvery);
        expectSameRowTimes(r);
        EXPECT_EQ(mentions(r, "rows every "), c.chosen);
    }
    // Refining never needs another interval: FREQ is doubled with each halving.
    const Refinement refined = refineInSpaceAndTime(grid(20, 3.0, 3600.0, {1, 8, 21}, 1));
    ASSERT_TRUE(refined.possible);
    EXPECT_FALSE(refined.intervalChosen);
    EXPECT_EQ(refined.rowInterval, 3.0);
}

TEST(SweepRefinements, RefusalsSayWhy) {
    struct Case {
        const char* what;
        Discretisation d;
        bool time;  // false: space-time
        const char* reason;
    };
    const Case cases[] = {
        {"no reaches", grid(0, 2.0, 100.0, {1, 1, 1}, 1), true, "not a case canal runs: NDIV = 0 is not 1 to 100"},
        {"no step", grid(10, 0.0, 100.0, {1, 2, 3}, 1), true, "not a case canal runs: DT = 0 s is not above 0"},
        {"station off the grid", grid(10, 1.0, 100.0, {1, 2, 12}, 1), false,
         "not a case canal runs: station node 12 is not 1 to 11"},
        {"no grid", grid(99, 1.0, 100.0, {1, 50, 100}, 1), false,
         "the grid of 99 reaches can be neither refined twice by 2 (at most 25 reaches) nor coarsened twice (a "
         "multiple of 4) nor once each way (even, at most 50) within 1 to 100 reaches"},
        {"no station on the coarse grid", grid(100, 1.0, 100.0, {2, 3, 4}, 1), false,
         "no station falls on a node of the 25-reach grid"},
        {"too short for the coarse step", grid(100, 2.0, 5.0, {1, 41, 101}, 1), false,
         "TMAX = 5 s is shorter than the coarse member's step of 8 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Refinement r = c.time ? refineInTime(c.d) : refineInSpaceAndTime(c.d);
        EXPECT_FALSE(r.possible);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_TRUE(r.notes.empty());
    }
}

}  // namespace
}  // namespace canal::sweep
