#include "sweep/refinements.hpp"

#include "dialogue/acceptance.hpp"
#include "sweep/case_file.hpp"

namespace canal::sweep {
namespace {

// A family's shape: each member's reaches as a multiple of the case's, as
// numerator over denominator (NDIV x 4 / 1, NDIV x 1 / 4, ...); the step
// goes the other way.
struct Shape {
    std::size_t own;
    std::array<int, 3> times, over;  // coarse, medium, fine: reaches = NDIV x times / over
};

// In the order they are preferred: the case coarse, fine, medium.
constexpr Shape spaceTimeShapes[] = {
    {0, {1, 2, 4}, {1, 1, 1}},
    {2, {1, 1, 1}, {4, 2, 1}},
    {1, {1, 1, 2}, {2, 1, 1}},
};
constexpr Shape timeShape = {0, {1, 1, 1}, {1, 1, 1}};

const char* const memberNames[] = {"coarse", "medium", "fine"};

std::string seconds(double s) { return numberText(s, false) + " s"; }

std::string invalid(const Discretisation& d) {
    if (!acceptsReaches(d.reaches)) return "NDIV = " + std::to_string(d.reaches) + " is not 1 to 100";
    if (!(d.step > 0.0)) return "DT = " + seconds(d.step) + " is not above 0";
    if (!(d.duration >= d.step)) return "TMAX = " + seconds(d.duration) + " is below DT";
    if (d.every < 1) return "FREQ = " + std::to_string(d.every) + " is below 1";
    for (int node : d.stations)
        if (node < 1 || node > d.reaches + 1)
            return "station node " + std::to_string(node) + " is not 1 to " + std::to_string(d.reaches + 1);
    return {};
}

// Whether a shape fits: its grids exist within 1 to 100 reaches, and then
// whether its runs and stations do.
enum class Fit { fits, noGrid, noRuns };

// The members of one shape, or the reason it does not fit.
Fit buildShape(const Discretisation& d, Family family, const Shape& shape, Refinement& out, std::string& why) {
    out = Refinement{};
    out.family = family;
    out.own = shape.own;
    // The step factor of the coarse member over the case's (1, 2 or 4): the
    // case's FREQ must be a multiple of it for its rows to fall on that
    // member's steps.
    const int coarseFactor = shape.over[0] / shape.times[0];
    for (std::size_t m = 0; m < 3; ++m) {
        if ((d.reaches * shape.times[m]) % shape.over[m] != 0) {
            why = std::to_string(d.reaches) + " reaches cannot be divided by " + std::to_string(shape.over[m]);
            return Fit::noGrid;
        }
        const int reaches = d.reaches * shape.times[m] / shape.over[m];
        if (!acceptsReaches(reaches)) {
            why = "the " + std::string(memberNames[m]) + " member would have " + std::to_string(reaches) + " reaches";
            return Fit::noGrid;
        }
        out.runs[m].reaches = reaches;
        // The reaches grow by the factor by which the step shrinks: DT/DX kept.
        out.runs[m].step = family == Family::time ? d.step / static_cast<double>(1 << m)
                                                  : d.step * shape.over[m] / shape.times[m];
    }

    int every = d.every;
    if (every % coarseFactor != 0) every = every < coarseFactor ? coarseFactor : every / coarseFactor * coarseFactor;
    out.rowInterval = every * d.step;
    out.intervalChosen = every != d.every;
    if (out.runs[0].step > d.duration) {
        why = "TMAX = " + seconds(d.duration) + " is shorter than the coarse member's step of " + seconds(out.runs[0].step);
        return Fit::noRuns;
    }
    if (out.rowInterval > d.duration) {
        why = "TMAX = " + seconds(d.duration) + " is shorter than the row interval of " + seconds(out.rowInterval) +
              " that the coarse member's step of " + seconds(out.runs[0].step) + " needs";
        return Fit::noRuns;
    }
    for (std::size_t m = 0; m < 3; ++m) {
        // FREQ x DT the same in every member: the case's FREQ (or the chosen
        // one) scaled by the case's step over the member's.
        const RefinedRun& run = out.runs[m];
        out.runs[m].every = family == Family::time ? every << m : every * run.reaches / d.reaches;
    }

    int kept = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const int gap = d.stations[k] - 1;  // reaches from node 1 on the case's grid
        bool onEveryGrid = true;
        for (std::size_t m = 0; m < 3; ++m) {
            const int reaches = out.runs[m].reaches;
            onEveryGrid = onEveryGrid && (gap * reaches) % d.reaches == 0;
            // The nearest node, halves rounded up.
            out.runs[m].stations[k] = (2 * gap * reaches + d.reaches) / (2 * d.reaches) + 1;
        }
        out.compared[k] = onEveryGrid;
        kept += onEveryGrid ? 1 : 0;
    }
    if (kept == 0) {
        why = "no station falls on a node of the " + std::to_string(out.runs[0].reaches) + "-reach grid";
        return Fit::noRuns;
    }
    return Fit::fits;
}

void addNotes(const Discretisation& d, Refinement& r) {
    const RefinedRun& own = r.runs[r.own];
    r.notes.push_back("the case's own run (" + std::to_string(own.reaches) + " reaches, DT = " + seconds(own.step) +
                      ") is the " + memberNames[r.own] + " member of the " + describeFamily(r.family) + " family");
    int coarsest = r.runs[0].reaches;
    for (std::size_t k = 0; k < 3; ++k) {
        if (r.compared[k]) continue;
        r.notes.push_back("station " + std::to_string(k + 1) + " (node " + std::to_string(d.stations[k]) +
                          ") is left out of the " + describeFamily(r.family) + " family: the grid of " +
                          std::to_string(coarsest) + " reaches has no node at its x");
    }
    if (r.intervalChosen)
        r.notes.push_back("rows every " + seconds(r.rowInterval) + " in every member of the " +
                          describeFamily(r.family) + " family (the case's are every " + seconds(d.every * d.step) +
                          "): the coarse member's step of " + seconds(r.runs[0].step) + " must divide the interval");
}

}  // namespace

const char* describeFamily(Family family) { return family == Family::time ? "time" : "space-time"; }

Refinement refineInTime(const Discretisation& d) {
    Refinement r;
    r.family = Family::time;
    if (std::string why = invalid(d); !why.empty()) {
        r.reason = "not a case canal runs: " + why;
        return r;
    }
    std::string why;
    if (buildShape(d, Family::time, timeShape, r, why) != Fit::fits) {
        r.reason = why;  // not reached for a valid case: nothing is coarser than it
        return r;
    }
    r.possible = true;
    addNotes(d, r);
    return r;
}

Refinement refineInSpaceAndTime(const Discretisation& d) {
    Refinement best;
    best.family = Family::spaceTime;
    if (std::string why = invalid(d); !why.empty()) {
        best.reason = "not a case canal runs: " + why;
        return best;
    }
    auto count = [](const Refinement& r) {
        return static_cast<int>(r.compared[0]) + static_cast<int>(r.compared[1]) + static_cast<int>(r.compared[2]);
    };
    std::string firstWhy;
    bool anyGrid = false;
    for (const Shape& shape : spaceTimeShapes) {
        Refinement r;
        std::string why;
        const Fit fit = buildShape(d, Family::spaceTime, shape, r, why);
        const bool fits = fit == Fit::fits;
        // A shape whose grids exist but fail on the stations or TMAX gives
        // the reason; the grids themselves only when none exists.
        if (fit == Fit::noRuns && !anyGrid) firstWhy = why;
        anyGrid = anyGrid || fit != Fit::noGrid;
        if (fits && (!best.possible || count(r) > count(best))) {
            best = std::move(r);
            best.possible = true;
        }
    }
    if (!best.possible) {
        best.reason = anyGrid ? firstWhy
                              : "the grid of " + std::to_string(d.reaches) +
                                    " reaches can be neither refined twice by 2 (at most 25 reaches) nor coarsened "
                                    "twice (a multiple of 4) nor once each way (even, at most 50) within 1 to 100 reaches";
        return best;
    }
    addNotes(d, best);
    return best;
}

}  // namespace canal::sweep
