#pragma once
// `canal-sweep fit`: the values of a few keys of a case that make canal's
// discharge at one station agree best with an observed hydrograph there
// (the least 1 - NSE on the observed times), each evaluation a canal run.

#include <string>
#include <vector>

#include "sweep/case_file.hpp"

namespace canal::sweep {

// The runs a search may be given (--most-runs), and how many when none is said.
inline constexpr int fewestFitRuns = 3, mostFitRuns = 10000, defaultFitRuns = 60;
// The roughness searched when no parameter is given (m^-1/3 s).
inline constexpr double defaultLowestN = 0.010, defaultHighestN = 0.080;

/// The parameter searched when none is given, as --parameter takes it: "n=0.01:0.08".
std::string defaultFitParameter();

struct FitSetup {
    std::string canal;                    // absolute path of the program
    std::string dir;                      // the folder of the runs, fit.csv and best/
    std::string observed;                 // the observed hydrograph's CSV file
    int station = 0;                      // its node: one of the case's stations
    std::vector<std::string> parameters;  // "KEY=LOW:HIGH"; none: the default roughness range
    int mostRuns = defaultFitRuns;
};

inline constexpr std::string_view fitName = "fit.csv";
inline constexpr std::string_view bestName = "best";
inline constexpr std::string_view fitRunsName = "runs";
inline constexpr std::string_view fitStepTrialsName = "step-trials";  // the trial runs of an "auto" step
inline constexpr std::string_view fitPictureName = "fit.png";  // drawn by canal-results
/// Fits the case: runs in DIR/runs/NNN, every evaluation in DIR/fit.csv,
/// the best run's folder moved to DIR/best, the outcome on standard output.
/// Returns 0 when a best fit was found, 3 when no run gave one, 1 when the
/// runs could not be made or were interrupted, 2 for a case with a sweep, an
/// observed file, station, parameter or folder refused.
int fitCase(const CaseFile& file, const FitSetup& setup);

}  // namespace canal::sweep
