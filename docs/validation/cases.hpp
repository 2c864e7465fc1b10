#pragma once
// The validation cases of the manual: real runs of canal on the answer files
// of docs/validation/cases/, read back with the report library of
// canal-results, and the figures the manual's validation chapter shows.
// The tests of this folder check the figures; make_chapter writes them into
// the manual. Both compute them here, so the two cannot differ.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "results/report.hpp"
#include "results/summary.hpp"
#include "tests/util/process.hpp"

namespace canal::validation {

/// Where the programs and the answer files are.
struct Setup {
    std::string canal;     // the canal executable
    std::string casesDir;  // the folder of the answer files
};

/// One run of canal on an answer file, read back.
struct Run {
    std::string name;    // the answer file without ".txt"
    int exitStatus = -1;
    std::string error;   // why the run or its reading failed; empty when both worked
    results::ReportSummary summary;
    std::vector<results::ReportRow> rows;
    std::string reportPath;  // the report, kept in the run's folder until the Run is gone
    std::unique_ptr<test::TempDir> folder;
};

/// Runs canal in a fresh folder with `name`.txt piped in as its answers and
/// reads its report (named by the file's last answer, `name`-results.txt).
Run runCase(const Setup& setup, const std::string& name);

// ---- The figures, each computed from runs -------------------------------

/// Uniform-flow discharge of a channel against a published value.
struct NormalFlow {
    std::string caseName;
    std::string channel;    // the section in words, with its data
    std::string published;  // the published Qo, with its digits
    std::string shown;      // Qo as canal shows it
    std::string rounded;    // the shown Qo rounded to the published digits
    bool agrees = false;
};
NormalFlow normalFlow(const Run& run, const std::string& channel, const std::string& published);

/// The uniform flow kept for a whole run.
struct UniformKept {
    std::string caseName;
    long rows = 0;
    long rowsDiffering = 0;  // rows with a Q, H or U at any station unlike the first row's
    std::string Q, H, U;     // the first row, station 1
    bool normalEnd = false;
};
UniformKept uniformKept(const Run& run);

/// The flood volume that left the channel against the one that entered.
struct Conservation {
    double inflowVolume = 0.0;   // m3 at the first station
    double outflowVolume = 0.0;  // m3 at the last station
    double share = 0.0;          // outflow / inflow
    bool known = false;          // the companion knows the share: the wave has passed both
    double exactInflow = 0.0;    // (QMAX - Q0) (t' + t'') / 2 from the header
};
Conservation conservation(const Run& run);

/// The largest discharge at one station and its time.
struct Peak {
    double x = 0.0;  // m
    double Q = 0.0;  // m3/s
    double T = 0.0;  // s
    double U = 0.0;  // m/s, the velocity of the row of the peak
    double H = 0.0;  // m, the depth of that row
    bool found = false;
};
Peak peakAt(const Run& run, int station);  // station 0, 1 or 2 of the table

/// One grid of the convergence study.
struct Grid {
    int reaches = 0;
    double DX = 0.0, DT = 0.0;
    std::array<Peak, 2> peaks;  // stations 2 and 3 of the table
};
Grid grid(const Run& run);

/// The peak's travel between the two last stations against 5V/3.
struct KinematicWave {
    Peak middle, end;
    double speed = 0.0;       // distance over the peak's travel time, m/s
    double kinematic = 0.0;   // 5V/3 with V the mean of the two peaks' velocities, m/s
    double ratio = 0.0;       // speed / kinematic
    double exact = 0.0;       // dQ/dA of the section at the normal depth of each peak, their mean, m/s
    double attenuation = 0.0; // 1 - the end's peak over the middle's
    double radiusShare = 0.0; // R / H at the middle's peak
};
KinematicWave kinematicWave(const Run& run);

/// The two limits of DT at the peak of one station (the manual's stability
/// section): the friction bound kappa DX^2 / (c + U)^2, with kappa = 2 g Jf / U,
/// which the scheme needs and nothing tests, and the bound DX / (4 (c + U))
/// of the interior nodes' Courant test.
struct StabilityBounds {
    Peak peak;
    double c = 0.0;         // m/s, the celerity at the peak's depth
    double kappa = 0.0;     // 1/s
    double friction = 0.0;  // s
    double courant = 0.0;   // s
};
StabilityBounds stabilityBounds(const Run& run, int station);

/// A peak of canal against a converged reference value.
struct ReferencePeak {
    std::string caseName;
    double x = 0.0;
    double Qref = 0.0, Tref = 0.0;
    Peak canal;
    double dQ = 0.0, dT = 0.0;  // relative differences, canal over reference less one
};
ReferencePeak referencePeak(const Run& run, int station, double Qref, double Tref);

/// What the companion says of a run's stability.
struct Stability {
    std::string caseName;
    double DT = 0.0;
    std::string end;                   // how the run ended, in words
    std::array<double, 3> oscillation{};
    bool unstable = false;
    Peak last;                         // the peak at the last station
};
Stability stability(const Run& run);

// ---- The cases --------------------------------------------------------------

/// The three channels of published uniform-flow examples: answer file,
/// section in words and published Qo.
struct PublishedChannel {
    const char* caseName;
    const char* channel;
    const char* published;
};
inline constexpr PublishedChannel publishedChannels[] = {
    {"normal-trapezoid-wide", "trapezoid B = 6.1 m, Z = 1.5, Jf = 0.0008, n = 0.013, hn = 3.2864 m", "126"},
    {"normal-trapezoid-steep", "trapezoid B = 3 m, Z = 2, Jf = 0.0005, n = 0.013, hn = 1.83 m", "22.2"},
    {"normal-rectangle", "rectangle B = 30.48 m, Jf = 0.001, n = 0.045, hn = 0.521604 m", "7.08"},
};

/// The reference values of an independent solver (conservative MacCormack
/// scheme, 1000 cells, converged): answer file, table station, peak
/// discharge (m3/s) and its time (s).
struct ReferenceValue {
    const char* caseName;
    int station;
    double Q, T;
};
inline constexpr ReferenceValue referenceValues[] = {
    {"wide", 1, 222.8, 6420.0},
    {"wide", 2, 197.6, 11320.0},
    {"trapezoid-dt-0.75", 1, 16.24, 2052.0},
    {"trapezoid-dt-0.75", 2, 13.99, 3576.0},
};

/// The grids of the convergence study, coarse to fine, at one DT / DX.
inline constexpr const char* gridCases[] = {"wide-grid-25", "wide-grid-50", "wide-grid-100"};

/// The time steps of the stability study on the trapezoid.
inline constexpr const char* stabilityCases[] = {
    "trapezoid-dt-0.75", "trapezoid-dt-1", "trapezoid-dt-1.5",
    "trapezoid-dt-1.75", "trapezoid-dt-2", "trapezoid-dt-2.5",
};

}  // namespace canal::validation
