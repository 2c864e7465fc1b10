#pragma once
// How well a simulated hydrograph reproduces an observed one, on the
// observed times: the simulated discharge is interpolated linearly in time
// between the rows that bracket each observed time, and every figure is
// taken over those pairs.
//
// - NSE, the Nash-Sutcliffe efficiency: 1 - sum (s - o)^2 / sum (o - mean o)^2;
//   1 is a perfect fit, 0 no better than the observed mean.
// - KGE, the Kling-Gupta efficiency: 1 - sqrt((r - 1)^2 + (alpha - 1)^2 +
//   (beta - 1)^2), with r the linear correlation of s and o, alpha = sd s /
//   sd o and beta = mean s / mean o (standard deviations over n).
// - RMSE: sqrt(sum (s - o)^2 / n), m3/s.
// - The peak: the largest discharge of each series on the observed times
//   (the first time it is reached), its error in % of the observed one and
//   the simulated time less the observed one.
// A figure whose denominator is 0 (a flat observed series, a flat simulated
// one for r, a zero mean or peak) is left out.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/observed_hydrograph.hpp"

namespace canal::sweep {

using common::ObservedHydrograph;
using common::interpolateInTime;

struct HydrographAgreement {
    std::size_t points = 0;
    std::vector<double> simulated;  // at each observed time, m3/s
    std::optional<double> nse, kge;
    std::optional<double> correlation, variability, bias;  // r, alpha, beta of the KGE
    double rmse = 0.0;
    double observedPeak = 0.0, observedPeakTime = 0.0;
    double simulatedPeak = 0.0, simulatedPeakTime = 0.0;
    std::optional<double> peakErrorPercent;  // (simulated - observed) / observed x 100
    double peakTimeError = 0.0;              // simulated less observed, s
};

/// Compares `simulated` (a run's rows at one station) with `observed`.
/// Returns false with the reason when the rows do not cover every observed
/// time.
bool compareHydrographs(const ObservedHydrograph& observed, const ObservedHydrograph& simulated,
                        HydrographAgreement& agreement, std::string& why);

}  // namespace canal::sweep
