#pragma once
// The search of `fit`: the least of a function of a few parameters, each
// between two bounds, by NLopt's derivative-free BOBYQA (a bounded quadratic
// model; for one parameter, where it needs two, bounded Nelder-Mead). Each
// evaluation is a canal run, so the search is told how many it may make.
//
// The parameters are searched on [0, 1] each (low + u (high - low)), so that
// a roughness of 0.03 and a peak of 30 m3/s move alike; the search ends when
// a step changes no parameter by more than `tolerance` of its range, or
// after `mostEvaluations`. The best point is the best the function gave,
// whatever NLopt ends with. Start where the function has a value (the case's
// own run): from a start without one, the points around it may all look
// alike and the search end there.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace canal::sweep {

struct SearchParameter {
    std::string name;
    double low = 0.0, high = 1.0;  // low < high
    double start = 0.5;            // low to high
};

struct SearchSettings {
    int mostEvaluations = 100;
    double tolerance = 1e-4;  // of each parameter's range
    // What the search is given for a point where the function has no value
    // (a run that stopped): worse than every value it may give.
    double failedValue = 1e6;
};

/// Thrown by the function to end the search at once (an interrupt): the
/// search returns the best point so far, `stopped` set.
struct SearchStopped {};

/// The function: a value, or none where it cannot be computed.
using SearchFunction = std::function<std::optional<double>(const std::vector<double>&)>;

struct SearchResult {
    bool found = false;          // some evaluation gave a value
    std::vector<double> best;    // the parameters of the least value
    double value = 0.0;
    int evaluations = 0;
    bool stopped = false;        // ended by SearchStopped
    bool exhausted = false;      // ended after mostEvaluations, not on the tolerance
    std::vector<bool> onBound;   // a best parameter within `tolerance` of its range from a bound
    std::string how;             // how NLopt ended, in words
};

/// Searches the least of `f`. Throws std::invalid_argument for parameters
/// that are no search (none, low not below high, a start outside them); an
/// exception of `f` other than SearchStopped goes through.
SearchResult boundedSearch(const std::vector<SearchParameter>& parameters, const SearchFunction& f,
                           const SearchSettings& settings);

}  // namespace canal::sweep
