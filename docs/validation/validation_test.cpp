// The validation cases of the manual, each a real run of canal read back with
// the report library of canal-results. The bounds are those the manual
// states: published values, an independent converged solver, conservation of
// volume, the kinematic wave speed and the companion's stability check.

#include <gtest/gtest.h>

#include <cmath>

#include "docs/validation/cases.hpp"

namespace canal::validation {
namespace {

const Setup setup{CANAL_EXE, CANAL_SOURCE_DIR "/docs/validation/cases"};

// A run that worked: canal ended with `status` and its report was read.
Run ranWith(const std::string& name, int status = 0) {
    Run run = runCase(setup, name);
    EXPECT_EQ(run.error, "") << name;
    EXPECT_EQ(run.exitStatus, status) << name;
    return run;
}

TEST(Validation, UniformFlowDischargeAgreesWithPublishedValuesToTheirDigits) {
    for (const PublishedChannel& c : publishedChannels) {
        const auto run = ranWith(c.caseName);
        const NormalFlow f = normalFlow(run, c.channel, c.published);
        EXPECT_TRUE(f.agrees) << c.caseName << ": shown " << f.shown << ", published " << c.published;
    }
}

TEST(Validation, UniformFlowStaysUniformAtEveryStationForTheWholeRun) {
    for (const PublishedChannel& c : publishedChannels) {
        const auto run = ranWith(c.caseName);
        const UniformKept u = uniformKept(run);
        EXPECT_TRUE(u.normalEnd) << c.caseName;
        // TMAX / DT steps and the initial row.
        EXPECT_EQ(u.rows, 10001) << c.caseName;
        EXPECT_EQ(u.rowsDiffering, 0) << c.caseName;
        // The first row is the uniform flow the dialogue computed.
        EXPECT_EQ(u.Q, std::string(run.summary.header.Qo.view())) << c.caseName;
        EXPECT_EQ(u.H, std::string(run.summary.header.hn.view())) << c.caseName;
    }
}

TEST(Validation, FloodVolumeAtTheLastStationWithinHalfAPercentOfTheInflow) {
    const auto run = ranWith("wide");
    const Conservation c = conservation(run);
    ASSERT_TRUE(c.known) << "the wave must have passed the last station by TMAX";
    EXPECT_NEAR(c.share, 1.0, 0.005);
    // The inflow volume read from the table is the hydrograph's triangle.
    EXPECT_NEAR(c.inflowVolume / c.exactInflow, 1.0, 0.001);
}

TEST(Validation, PeaksConvergeAsTheGridIsRefinedAtOneCourantRatio) {
    std::vector<Grid> grids;
    for (const char* name : gridCases) grids.push_back(grid(ranWith(name)));
    ASSERT_EQ(grids.size(), 3u);
    for (std::size_t i = 1; i < grids.size(); ++i) {
        EXPECT_EQ(grids[i].reaches, 2 * grids[i - 1].reaches);
        EXPECT_DOUBLE_EQ(grids[i].DT / grids[i].DX, grids[0].DT / grids[0].DX) << "one DT / DX for every grid";
    }
    for (std::size_t k = 0; k < 2; ++k) {
        // The same places along the channel on every grid.
        EXPECT_EQ(grids[0].peaks[k].x, grids[2].peaks[k].x);
        const double coarse = std::abs(grids[1].peaks[k].Q - grids[0].peaks[k].Q);
        const double fine = std::abs(grids[2].peaks[k].Q - grids[1].peaks[k].Q);
        // The coarser the grid, the higher the peak (the manual explains why).
        EXPECT_GT(grids[0].peaks[k].Q, grids[1].peaks[k].Q) << "station " << k + 2;
        EXPECT_GT(grids[1].peaks[k].Q, grids[2].peaks[k].Q) << "station " << k + 2;
        // At least first order: halving DX at least halves the change.
        EXPECT_LT(2 * fine, coarse) << "station " << k + 2;
        EXPECT_LT(fine / grids[2].peaks[k].Q, 0.005) << "station " << k + 2;
    }
}

TEST(Validation, PeakTravelsSomewhatSlowerThanFiveThirdsOfItsVelocity) {
    const KinematicWave w = kinematicWave(ranWith("wide"));
    ASSERT_GT(w.speed, 0.0);
    // An attenuating, diffusing peak lags the kinematic wave, but not by much
    // in a channel this wide and steep.
    EXPECT_LT(w.ratio, 1.0);
    EXPECT_GT(w.ratio, 0.85);
    // The lag belongs to the equations: the converged solver's peak takes the
    // same time for the same travel, within a few tenths of a per cent.
    const double referenceTravel = referenceValues[1].T - referenceValues[0].T;
    EXPECT_NEAR((w.end.T - w.middle.T) / referenceTravel, 1.0, 0.005);
}

TEST(Validation, PeaksWithinOnePercentAndTheirTimesWithinTwoOfAConvergedSolver) {
    for (const ReferenceValue& v : referenceValues) {
        const ReferencePeak r = referencePeak(ranWith(v.caseName), v.station, v.Q, v.T);
        ASSERT_TRUE(r.canal.found) << v.caseName;
        EXPECT_LT(std::abs(r.dQ), 0.01) << v.caseName << " at x = " << r.x << ": " << r.canal.Q;
        EXPECT_LT(std::abs(r.dT), 0.02) << v.caseName << " at x = " << r.x << ": " << r.canal.T;
    }
}

TEST(Validation, CompanionFlagsTheTrapezoidUnstableAtTwoSecondsButNotAtThreeQuarters) {
    const Stability unstable = stability(ranWith("trapezoid-dt-2"));
    // The run passes every Courant test and ends normally: only the companion can tell.
    EXPECT_EQ(unstable.end, std::string(results::describeRunEnd(results::RunEnd::normal)));
    EXPECT_TRUE(unstable.unstable);
    const Stability stable = stability(ranWith("trapezoid-dt-0.75"));
    EXPECT_FALSE(stable.unstable);
    for (double o : stable.oscillation) EXPECT_LE(o, 1.0);
    // The swings lift the largest discharge at the end above the true peak.
    ASSERT_TRUE(unstable.last.found && stable.last.found);
    EXPECT_GT(unstable.last.Q, stable.last.Q * 1.05);
}

TEST(Validation, FrictionBoundAtThePeakLiesBelowTheCourantTestBetweenTheStableAndTheUnstableStep) {
    // What the manual says of the trapezoid: the Courant test would let DT = 2 s
    // pass at the peak, the friction bound does not.
    const StabilityBounds b = stabilityBounds(ranWith("trapezoid-dt-0.75"), 1);
    ASSERT_TRUE(b.peak.found);
    EXPECT_GT(b.courant, 2.0);
    EXPECT_LT(b.friction, b.courant);
    EXPECT_GT(b.friction, 0.75);
    EXPECT_LT(b.friction, 2.0);
}

TEST(Validation, TheLargerTimeStepOfTheStabilityStudyStopsOnTheCourantTest) {
    // Status 2 after the error stop: the answer file ends with the Enter it waits for.
    const auto run = ranWith("trapezoid-dt-2.5", 2);
    EXPECT_EQ(run.summary.end.how, results::RunEnd::courant);
}

}  // namespace
}  // namespace canal::validation
