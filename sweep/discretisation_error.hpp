#pragma once
// How far a figure of a run (a peak, its time, a volume) lies from what an
// infinitely fine discretisation would give, estimated from three runs whose
// step (or grid and step) is halved twice: Richardson extrapolation and the
// grid convergence index (GCI) of the three-solution procedure, with the
// refinement ratio 2 throughout.
//
// Member 1 is the finest, 3 the coarsest; the differences are
// e21 = phi2 - phi1 and e32 = phi3 - phi2. A difference of at most one unit
// of the last decimal the report shows (the resolution) cannot be told from
// rounding: it has no sign. The type of convergence is decided in this order:
//
// - stopped: a member did not end normally;
// - absent: a member does not show the figure (an empty cell, asterisks);
// - within resolution: |e21| is at most the resolution, whatever e32: the
//   last halving moved the figure by no more than the report can show. The
//   fine value is converged to the digits shown; the GCI is given as below
//   the resolution; no order (a ratio of roundings is no order);
// - divergent: |e32| is at most the resolution but |e21| is not (the finer
//   halving moved the figure more than the coarser one);
// - oscillatory: the two differences have opposite signs;
// - divergent: same sign and |e21| >= |e32| (no convergence seen);
// - monotone: same sign and |e21| < |e32|: the observed order p, the
//   extrapolated value, the relative errors and GCI_fine.
//
// With a constant ratio r the order needs no iteration:
// p = ln(e32 / e21) / ln r, and r^p = e32 / e21.

#include <array>
#include <optional>

namespace canal::sweep {

inline constexpr double refinementRatio = 2.0;  // each member halves the step of the one before
inline constexpr double gciSafetyFactor = 1.25;  // for three solutions

enum class Convergence { monotone, withinResolution, oscillatory, divergent, stopped, absent };

/// One figure as the three members of a family give it.
struct ThreeSolutions {
    std::array<bool, 3> endedNormally{};         // coarse, medium, fine
    std::array<std::optional<double>, 3> value;  // coarse, medium, fine, as the report shows them; empty: not shown
    int shownDecimals = 3;                        // the decimals the report shows the figure with
};

/// What the three solutions tell of the fine one. Each figure is there only
/// where the type of convergence gives it (see above); a relative figure is
/// left out where its denominator is 0.
struct ErrorEstimate {
    Convergence type = Convergence::absent;
    double resolution = 0.0;     // one unit of the last decimal shown
    std::optional<double> fine;  // phi1: every type but stopped and absent
    std::optional<double> approximateRelativeError;  // |e21 / phi1|: where there is a fine value
    std::optional<double> order;                     // p: monotone
    std::optional<double> extrapolated;              // (r^p phi1 - phi2) / (r^p - 1): monotone
    std::optional<double> extrapolatedRelativeError;  // |(phi_ext - phi1) / phi_ext|: monotone
    std::optional<double> gci;          // GCI_fine = Fs ea21 / (r^p - 1), a fraction of phi1: monotone
    std::optional<double> gciAbsolute;  // Fs |e21| / (r^p - 1), in the figure's unit: monotone
};

/// The discretisation-error estimate of the fine member. Never fails: a value
/// that is not finite counts as not shown.
ErrorEstimate estimateDiscretisationError(const ThreeSolutions& solutions);

/// The word of a type, as verify.csv and the table write it: "monotone",
/// "within resolution", "oscillatory", "divergent", "stopped", "absent".
const char* describeConvergence(Convergence type);

/// Whether the type counts as converged (monotone or within resolution): the
/// figure is sound at the digits shown, or its GCI says how far it is.
inline bool converged(Convergence type) {
    return type == Convergence::monotone || type == Convergence::withinResolution;
}

}  // namespace canal::sweep
