/*
 * Pairs both series on the observed times, then makes two passes over the pairs: the first for the
 * means, the second for the sums that the figures share. The result is reset at the start, so a
 * figure whose condition fails stays empty even when the same object is used again.
 */
#include "sweep/hydrograph_agreement.hpp"

#include <algorithm>
#include <cmath>

#include "sweep/case_file.hpp"

namespace canal::sweep {
namespace {

// The index of the first largest value.
std::size_t firstLargest(const std::vector<double>& values) {
    return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

}  // namespace

bool compareHydrographs(const ObservedHydrograph& observed, const ObservedHydrograph& simulated,
                        HydrographAgreement& a, std::string& why) {
    a = HydrographAgreement{};
    // Without a point the means would divide by 0 and the peaks would index an empty vector.
    if (observed.time.empty()) {
        why = "no observed points";
        return false;
    }
    if (!interpolateInTime(simulated, observed.time, a.simulated, why)) return false;
    const std::vector<double>& o = observed.discharge;
    const std::vector<double>& s = a.simulated;
    const std::size_t n = o.size();
    a.points = n;
    const double count = static_cast<double>(n);

    double sumO = 0.0, sumS = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sumO += o[i];
        sumS += s[i];
    }
    const double meanO = sumO / count, meanS = sumS / count;
    double squaredError = 0.0, spreadO = 0.0, spreadS = 0.0, together = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        squaredError += (s[i] - o[i]) * (s[i] - o[i]);
        spreadO += (o[i] - meanO) * (o[i] - meanO);
        spreadS += (s[i] - meanS) * (s[i] - meanS);
        together += (s[i] - meanS) * (o[i] - meanO);
    }
    a.rmse = std::sqrt(squaredError / count);
    // The sums stay undivided because the count cancels in each ratio: o = 1, 3 and s = 2, 6 give
    // spreads 2 and 8, so variability is sqrt(8/2) = 2 and correlation 4 / sqrt(16) = 1.
    if (spreadO > 0.0) {
        a.nse = 1.0 - squaredError / spreadO;
        a.variability = std::sqrt(spreadS / spreadO);
        if (spreadS > 0.0) a.correlation = together / std::sqrt(spreadS * spreadO);
    }
    if (meanO != 0.0) a.bias = meanS / meanO;
    if (a.correlation && a.variability && a.bias)
        a.kge = 1.0 - std::sqrt(std::pow(*a.correlation - 1.0, 2.0) + std::pow(*a.variability - 1.0, 2.0) +
                                std::pow(*a.bias - 1.0, 2.0));

    // The simulated peak is sought among the interpolated values, so a higher row between two
    // observed times does not count.
    const std::size_t peakO = firstLargest(o), peakS = firstLargest(s);
    a.observedPeak = o[peakO];
    a.observedPeakTime = observed.time[peakO];
    a.simulatedPeak = s[peakS];
    a.simulatedPeakTime = observed.time[peakS];
    if (a.observedPeak != 0.0) a.peakErrorPercent = (a.simulatedPeak - a.observedPeak) / a.observedPeak * 100.0;
    a.peakTimeError = a.simulatedPeakTime - a.observedPeakTime;
    return true;
}

}  // namespace canal::sweep
