/*
 * Divides the DTMAX that canal's code gives at the uniform depth of the peak discharge by 4 and
 * warns of a step above the result, a case without an estimate passing through as not-a-number.
 */
#include "sweep/courant_estimate.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dialogue/acceptance.hpp"
#include "sweep/canal_reading.hpp"
#include "sweep/normal_depth.hpp"

namespace canal::sweep {
namespace {

// The Courant test of canal's march: the step times 4 against DX / (c + |U|).
constexpr double courantFactor = 4.0;

}  // namespace

double courantEstimate(const Case& c) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    CanalValues v;
    std::string key, reason;
    if (!readAsCanal(c, v, key, reason) || !(v.QMAX > 0.0f)) return none;
    const NormalDepth peak = normalDepthFor(v.B, v.Z, v.Jf, v.n, double{v.QMAX});
    if (!peak.found) return none;
    const TimeStepData data = deriveTimeStepData(v.B, v.Z, v.Jf, v.n, peak.hn, v.LT, v.NDIV);
    if (data.failed || !(data.DTMAX > 0.0f)) return none;
    return double{data.DTMAX} / courantFactor;
}

std::string courantWarning(const Case& c, const std::string& DT) {
    double seconds = 0.0;
    const auto [end, ec] = std::from_chars(DT.data(), DT.data() + DT.size(), seconds, std::chars_format::fixed);
    if (ec != std::errc() || end != DT.data() + DT.size()) return {};
    const double estimate = courantEstimate(c);
    // Written so that a NaN estimate compares false and gives no warning; past this line the
    // estimate is a positive number, as log10 needs.
    if (!(seconds > estimate)) return {};
    // Two significant digits: it is an estimate.
    char about[32];
    // For 4.4 the magnitude is 0 and one decimal is printed; for 0.044 it is -2 and three are;
    // from 10 up, none.
    const int magnitude = static_cast<int>(std::floor(std::log10(estimate)));
    std::snprintf(about, sizeof about, "%.*f", magnitude >= 1 ? 0 : 1 - magnitude, estimate);
    return "DT = " + DT + " s is above about " + about +
           " s, the Courant limit at the flood peak: canal will likely stop";
}

}  // namespace canal::sweep
