#pragma once
// The runs that verify a case: three members refined by 2, in time alone
// (the case's grid, DT, DT/2, DT/4) or in space and time (the grid refined or
// coarsened by 2 with DT/DX kept), their stations at the same x and their
// rows at the same times.
//
// Which member is the case's own run:
// - in time, the coarse one (DT, DT/2, DT/4): canal admits any step below
//   the case's, while a doubled step may pass DTMAX or the Courant bound of
//   the flood;
// - in space and time, the coarse one when the grid can be refined twice
//   (NDIV at most 25: NDIV, 2 NDIV, 4 NDIV), else the fine one when it can be
//   coarsened twice (NDIV a multiple of 4: NDIV/4, NDIV/2, NDIV), else the
//   medium one (NDIV even, at most 50: NDIV/2, NDIV, 2 NDIV). Where more than
//   one fits, the one that keeps more of the case's stations, and of those
//   the first in that order. Keeping DT/DX keeps the Courant number, so a
//   coarsened member stays as admissible as the case.
//
// A station is compared where it falls on a node of every member's grid
// (node i of NDIV reaches is at x = (i - 1) LT / NDIV); a refined grid always
// has one there, a coarsened one only every 2 or 4 nodes.
//
// Rows: the case's row interval, FREQ x DT, is kept where every member's step
// divides it (always when no member's step is coarser than the case's);
// otherwise the interval is the nearest multiple of the coarsest step at or
// below it (at least that step), and said.
//
// These are the shapes of the runs; each member is still a case to check
// against canal's own rules (checkCase) before it runs.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace canal::sweep {

/// What the refinements of a case depend on, resolved: its grid, step,
/// duration, stations and row interval.
struct Discretisation {
    int reaches = 100;              // NDIV, 1 to 100
    double step = 0.0;              // DT, s: the step canal is answered (auto and DTMAX/k resolved)
    double duration = 0.0;          // TMAX, s
    std::array<int, 3> stations{};  // node numbers, 1 to NDIV + 1
    int every = 1;                  // FREQ: a row every so many steps (interval / DT with an interval)
};

enum class Family { time, spaceTime };

/// One member of a family: the answers that differ from the case's.
struct RefinedRun {
    int reaches = 0;
    double step = 0.0;              // s; halving and doubling are exact in canal's single precision too
    int every = 0;                  // FREQ, so that the rows fall at the multiples of the family's interval
    std::array<int, 3> stations{};  // each case station's node on this grid; one left out: the node nearest its x
};

struct Refinement {
    Family family = Family::time;
    bool possible = false;             // false: `reason` says why, nothing else is filled in
    std::string reason;
    std::array<RefinedRun, 3> runs{};  // coarse, medium, fine
    std::size_t own = 0;               // the member that is the case's own run: 0 coarse, 1 medium, 2 fine
    std::array<bool, 3> compared{};    // which of the case's stations are compared (on every member's grid)
    double rowInterval = 0.0;          // s: every member has a row at each multiple of it
    bool intervalChosen = false;       // true: not the case's own interval (FREQ x DT)
    std::vector<std::string> notes;    // what the output says: the own member, stations left out, the interval
};

/// The time family: the case's grid at DT, DT/2 and DT/4, the case's run the
/// coarse member. Not possible only for a description that is not a case
/// canal would run (reaches, step, duration, stations or FREQ out of range).
Refinement refineInTime(const Discretisation& d);

/// The space-time family (see above for which member the case's run is).
/// Not possible when the grid can be neither refined nor coarsened twice
/// within 1 to 100 reaches, when no station falls on a node of every
/// member's grid, or when TMAX is shorter than the coarsest member's step or
/// row interval; `reason` says which.
Refinement refineInSpaceAndTime(const Discretisation& d);

/// "time" or "space-time", as verify.csv and the table name the family.
const char* describeFamily(Family family);

}  // namespace canal::sweep
