/*
 * Sorts three successively halved runs into a type of convergence by a chain of tests and
 * extrapolates for the monotone type alone. The order of the tests matters. The first two return
 * early with no figure but the resolution, and the division by e21 is reached only once
 * differences too small to see, opposite in sign or not shrinking are ruled out.
 */
#include "sweep/discretisation_error.hpp"

#include <cmath>

namespace canal::sweep {
namespace {

// Two values the report shows with d decimals differ by a whole number of
// units 10^-d; in binary that number comes out a little off, never by a
// millionth of a unit.
constexpr double unitSlack = 1e-6;

}  // namespace

ErrorEstimate estimateDiscretisationError(const ThreeSolutions& s) {
    ErrorEstimate e;
    e.resolution = std::pow(10.0, -static_cast<double>(s.shownDecimals));
    for (bool normal : s.endedNormally) {
        if (!normal) {
            e.type = Convergence::stopped;
            return e;
        }
    }
    for (const std::optional<double>& v : s.value) {
        if (!v || !std::isfinite(*v)) {
            e.type = Convergence::absent;
            return e;
        }
    }
    const double phi3 = *s.value[0], phi2 = *s.value[1], phi1 = *s.value[2];
    const double e32 = phi3 - phi2;
    const double e21 = phi2 - phi1;
    e.fine = phi1;
    if (phi1 != 0.0) e.approximateRelativeError = std::fabs(e21 / phi1);

    // With 3 decimals this is 0.001000001: a change of 0.001 counts as unseen, one of 0.002 does
    // not.
    const double seen = e.resolution * (1.0 + unitSlack);
    if (std::fabs(e21) <= seen) {
        e.type = Convergence::withinResolution;
    } else if (std::fabs(e32) <= seen) {
        e.type = Convergence::divergent;
    } else if ((e21 > 0.0) != (e32 > 0.0)) {
        e.type = Convergence::oscillatory;
    } else if (std::fabs(e21) >= std::fabs(e32)) {
        e.type = Convergence::divergent;
    } else {
        e.type = Convergence::monotone;
        const double r = refinementRatio;
        // Here e32 / e21 is above 1, as a positive p and the divisions by rp - 1 need. For 9.500,
        // 9.540, 9.550 the ratio is 4, p is 2 and the extrapolated value is (4 x 9.550 - 9.540) /
        // 3 = 9.5533.
        const double p = std::log(e32 / e21) / std::log(r);
        const double rp = std::pow(r, p);
        const double extrapolated = (rp * phi1 - phi2) / (rp - 1.0);
        e.order = p;
        e.extrapolated = extrapolated;
        if (extrapolated != 0.0) e.extrapolatedRelativeError = std::fabs((extrapolated - phi1) / extrapolated);
        if (e.approximateRelativeError) e.gci = gciSafetyFactor * *e.approximateRelativeError / (rp - 1.0);
        e.gciAbsolute = gciSafetyFactor * std::fabs(e21) / (rp - 1.0);
    }
    return e;
}

const char* describeConvergence(Convergence type) {
    switch (type) {
        case Convergence::monotone: return "monotone";
        case Convergence::withinResolution: return "within resolution";
        case Convergence::oscillatory: return "oscillatory";
        case Convergence::divergent: return "divergent";
        case Convergence::stopped: return "stopped";
        case Convergence::absent: return "absent";
    }
    return "absent";
}

}  // namespace canal::sweep
