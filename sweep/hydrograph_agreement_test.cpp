// The agreement of a simulated hydrograph with an observed one: NSE, KGE,
// RMSE and the peak on the observed times, against a case worked by hand.

#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "sweep/hydrograph_agreement.hpp"

namespace canal::sweep {
namespace {

ObservedHydrograph series(std::vector<double> time, std::vector<double> discharge) {
    return ObservedHydrograph{std::move(time), std::move(discharge)};
}

// Observed o = 1, 2, 3, 4, 5 at 0, 10, 20, 30, 40 s; rows at 0, 15 and 40 s
// with 2, 5, 5 give s = 2, 2 + 3 x 10/15 = 4, 5, 5, 5 on the observed times.
// s - o = 1, 2, 2, 1, 0: sum of squares 10; mean o = 3, sum (o - 3)^2 = 10:
// NSE = 1 - 10/10 = 0; RMSE = sqrt(10/5) = sqrt 2.
// mean s = 4.2, beta = 1.4; sum (s - 4.2)^2 = 4.84 + 0.04 + 3 x 0.64 = 6.8,
// alpha = sqrt(6.8/10) = sqrt 0.68; sum (s - 4.2)(o - 3) = 4.4 + 0.2 + 0 +
// 0.8 + 1.6 = 7, r = 7 / sqrt(6.8 x 10) = 7 / sqrt 68.
// KGE = 1 - sqrt((r - 1)^2 + (alpha - 1)^2 + 0.4^2) = 0.53783...
// Peaks: 5 at 40 s observed, 5 first at 20 s simulated: 0 %, -20 s.
TEST(SweepHydrographAgreement, WorkedExample) {
    const ObservedHydrograph observed = series({0, 10, 20, 30, 40}, {1, 2, 3, 4, 5});
    const ObservedHydrograph rows = series({0, 15, 40}, {2, 5, 5});
    HydrographAgreement a;
    std::string why;
    ASSERT_TRUE(compareHydrographs(observed, rows, a, why)) << why;
    EXPECT_EQ(a.points, 5u);
    ASSERT_EQ(a.simulated.size(), 5u);
    const double s[] = {2, 4, 5, 5, 5};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(a.simulated[i], s[i], 1e-12) << i;
    ASSERT_TRUE(a.nse && a.kge && a.correlation && a.variability && a.bias && a.peakErrorPercent);
    EXPECT_NEAR(*a.nse, 0.0, 1e-12);
    EXPECT_NEAR(a.rmse, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(*a.bias, 1.4, 1e-12);
    EXPECT_NEAR(*a.variability, std::sqrt(0.68), 1e-12);
    EXPECT_NEAR(*a.correlation, 7.0 / std::sqrt(68.0), 1e-12);
    const double r = 7.0 / std::sqrt(68.0), alpha = std::sqrt(0.68);
    EXPECT_NEAR(*a.kge, 1.0 - std::sqrt((r - 1) * (r - 1) + (alpha - 1) * (alpha - 1) + 0.16), 1e-12);
    EXPECT_NEAR(*a.kge, 0.53783, 1e-5);
    EXPECT_EQ(a.observedPeak, 5.0);
    EXPECT_EQ(a.observedPeakTime, 40.0);
    EXPECT_EQ(a.simulatedPeak, 5.0);
    EXPECT_EQ(a.simulatedPeakTime, 20.0);
    EXPECT_NEAR(*a.peakErrorPercent, 0.0, 1e-12);
    EXPECT_EQ(a.peakTimeError, -20.0);
}

TEST(SweepHydrographAgreement, PerfectScaledAndFlatSeries) {
    const ObservedHydrograph observed = series({0, 100, 200, 300, 400}, {5, 10, 30, 20, 5});
    HydrographAgreement a;
    std::string why;
    // The same hydrograph, with rows between the observed times.
    ASSERT_TRUE(compareHydrographs(observed,
                                   series({0, 50, 100, 150, 200, 250, 300, 350, 400}, {5, 7.5, 10, 20, 30, 25, 20, 12.5, 5}),
                                   a, why))
        << why;
    EXPECT_NEAR(*a.nse, 1.0, 1e-12);
    EXPECT_NEAR(*a.kge, 1.0, 1e-12);
    EXPECT_NEAR(a.rmse, 0.0, 1e-12);
    EXPECT_EQ(a.peakTimeError, 0.0);

    // Everything 10 % higher: r = 1, alpha = beta = 1.1, KGE = 1 - 0.1 sqrt 2;
    // peak error +10 %; NSE = 1 - 0.01 sum o^2 / sum (o - 14)^2 = 1 - 0.01 x
    // 1450 / 470.
    ASSERT_TRUE(compareHydrographs(observed, series({0, 100, 200, 300, 400}, {5.5, 11, 33, 22, 5.5}), a, why));
    EXPECT_NEAR(*a.correlation, 1.0, 1e-12);
    EXPECT_NEAR(*a.kge, 1.0 - 0.1 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(*a.nse, 1.0 - 14.5 / 470.0, 1e-12);
    EXPECT_NEAR(*a.peakErrorPercent, 10.0, 1e-9);

    // A flat simulated series: no correlation, no KGE; NSE and RMSE stay.
    ASSERT_TRUE(compareHydrographs(observed, series({0, 400}, {14, 14}), a, why));
    EXPECT_FALSE(a.correlation || a.kge);
    EXPECT_NEAR(*a.nse, 0.0, 1e-12);
    EXPECT_NEAR(*a.variability, 0.0, 1e-12);

    // A flat observed series: no NSE, alpha, r or KGE.
    ASSERT_TRUE(compareHydrographs(series({0, 1, 2, 3, 4}, {3, 3, 3, 3, 3}), series({0, 4}, {2, 6}), a, why));
    EXPECT_FALSE(a.nse || a.kge || a.correlation || a.variability);
    EXPECT_NEAR(*a.bias, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(a.rmse, std::sqrt((1.0 + 0 + 1 + 4 + 9) / 5.0), 1e-12);  // s = 2, 3, 4, 5, 6

    // Zero observed mean and peak: no beta, no KGE, no peak error.
    ASSERT_TRUE(compareHydrographs(series({0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}), series({0, 4}, {0, 0}), a, why));
    EXPECT_FALSE(a.bias || a.kge || a.peakErrorPercent);
}

TEST(SweepHydrographAgreement, RowsMustCoverTheObservedTimes) {
    const ObservedHydrograph observed = series({0, 600, 1200, 1800, 3600}, {5, 12, 30, 21, 6});
    HydrographAgreement a;
    std::string why;
    EXPECT_FALSE(compareHydrographs(observed, series({0, 600, 1200, 1800}, {5, 12, 30, 21}), a, why));
    EXPECT_EQ(why, "the run's rows go from 0 s to 1800 s, the observed time 3600 s is outside them");
    EXPECT_FALSE(compareHydrographs(observed, series({30, 3600}, {5, 6}), a, why));
    EXPECT_EQ(why, "the run's rows go from 30 s to 3600 s, the observed time 0 s is outside them");
    EXPECT_FALSE(compareHydrographs(observed, series({}, {}), a, why));
    EXPECT_EQ(why, "the run has no rows");
    // Rows ending exactly at the last observed time cover it.
    EXPECT_TRUE(compareHydrographs(observed, series({0, 3600}, {5, 6}), a, why)) << why;
}

}  // namespace
}  // namespace canal::sweep
