#pragma once
// The flood summary of a results report: the peaks at each station, their
// travel and attenuation along the channel, and how the run ended.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "results/report.hpp"

namespace canal::results {

/// The largest value of one quantity at one station, with the time of the
/// first row that shows it.
struct Extreme {
    bool found = false;  // false: no row shows a value
    ShownValue value;
    ShownValue time;
    long row = 0;  // 0-based row of the table
};

/// What the summary tells of one station of the table.
struct StationExtremes {
    Extreme Q, H, U;
    /// The first discharge the table shows at the station (the initial
    /// uniform flow, in a report that starts at T = 0).
    ShownValue firstQ;
    /// The discharge rose above the first row by more than the report's
    /// rounding (one unit of its last decimal): only then has the station a
    /// peak to follow. False where no flood has reached it, where the inflow
    /// only falls below Q0, and in a table of one row.
    bool rose = false;
    /// The volume of the flood wave that has passed the station by the end of
    /// the table: the integral of Q - Q0 over the table's time, trapezoidal
    /// rule over the rows that show Q (m3). 0 without two such rows or Q0.
    double floodVolume = 0.0;
    /// The wave has passed the station by the end of the table: its peak is
    /// not in the last row and the last discharge shown is back within
    /// passedShare of the peak's rise over Q0 (see summary.cpp).
    bool floodPassed = false;
    /// How far the hydrograph is from one smooth rise and fall: the total
    /// variation of Q over the table's time, counting only swings larger than
    /// a tolerance that hides the rounding of the report, over twice the
    /// range of Q. At most 1 for a single rise and fall; 0 for a flat line.
    double oscillation = 0.0;
    bool unstable = false;  // oscillation above unstableOscillation
};

/// Everything the summary tells, gathered in one pass over the table.
struct ReportSummary {
    ReportHeader header;
    long rows = 0;
    ShownValue firstTime, lastTime;
    long asterisks = 0;  // table values shown as asterisks, left out
    std::array<StationExtremes, 3> stations;
    ReportEnd end;

    /// Some station's hydrograph oscillates (StationExtremes::unstable): the
    /// run is numerically unstable, its results are not to be used.
    bool unstable = false;
    /// The flood volume at the last station along the channel (largest node)
    /// over that at the first (smallest node): the share of the inflow volume
    /// that has come out. Known only when the two nodes differ, the wave has
    /// passed both, and the first one's volume is positive.
    bool outflowShareKnown = false;
    double outflowShare = 0.0;
    /// LT and the stations' x computed because the header shows asterisks
    /// for them (see deriveHeaderValues in report.hpp): the computed values
    /// are in `header` (LT, x[k]), shown, with three decimals.
    bool derivedLT = false;
    std::array<bool, 3> derivedX{};
    /// Q0 taken from the table's first row (the initial uniform flow, the
    /// same at every node) because the header shows asterisks for it.
    bool derivedQo = false;

    /// Whether LT or a station's x was computed.
    bool derivedLengthOrPosition() const { return derivedLT || derivedX[0] || derivedX[1] || derivedX[2]; }
};

/// The oscillation above which a station's hydrograph is taken for a
/// numerically unstable one: its swings add up to more than twice a single
/// rise and fall. Measured on real runs of canal (700 random channels,
/// floods and grids, each run again at a quarter of its time step): the 399
/// that ended normally and whose oscillation did not fall by more than 0.3
/// at DT / 4 (stable: the smaller step changes nothing) stayed at or below
/// 1.92, most at 1.00; 25 of the 33 whose oscillation fell with the smaller
/// step are above 2, among them every one that a smaller step smooths from
/// above 3. The trapezoid of examples/unstable.txt gives 6.4 to 10.7 at DT = 2 s (still
/// 2.0 to 2.9 with a row every 50 steps) and 0.93 to 1.00 at DT = 0.75 s;
/// the examples at most 1.00, the random runs of the test suite that end
/// normally at most 1.53 (stable_runs_check.py checks them).
inline constexpr double unstableOscillation = 2.0;

/// The fewest rows in which the stability check can find an unstable
/// station: n rows make at most n - 1 legs, each at most the range of Q, so
/// the oscillation is at most (n - 1) / 2, and it must exceed
/// unstableOscillation.
inline constexpr long stabilityCheckRows = 6;
static_assert((stabilityCheckRows - 1) / 2.0 > unstableOscillation &&
              (stabilityCheckRows - 2) / 2.0 <= unstableOscillation);

/// How close to Q0 the last discharge must be for the wave to have passed a
/// station: this share of the peak's rise over Q0.
inline constexpr double passedShare = 0.02;

/// One station's discharge, row by row: the oscillation and the volume.
///
/// The oscillation is a total variation with a dead band: a reversal counts
/// only once the discharge has moved back from its last extreme by more than
/// `tolerance`, so that the rounding of the report's three decimals, or a
/// ripple far smaller than the flood, does not add up over thousands of rows.
/// A single rise and fall then gives at most 1 (rise + fall <= twice the
/// range); each extra swing adds its height over twice the range.
struct DischargeTrack {
    double tolerance = 0.0;
    bool any = false;
    double low = 0.0, high = 0.0;
    double turn = 0.0, extreme = 0.0;  // the last turning point, the extreme since
    int direction = 0;                 // +1 rising, -1 falling, 0 not yet moved
    double variation = 0.0;            // of the legs between turning points
    double volume = 0.0;               // of Q - Q0 so far, m3
    bool haveLast = false;
    double lastT = 0.0, lastQ = 0.0;

    void add(double T, bool timeShown, double Q, double Qo, bool QoShown);
    double oscillation() const;
};

/// The summary gathered row by row, for a reader that does something else
/// with the rows as well (the CSV, the figure).
class SummaryBuilder {
public:
    /// Takes the header, LT and x derived where it shows asterisks.
    explicit SummaryBuilder(const ReportHeader& header);
    void addRow(const ReportRow& row);
    /// Completes the figures, with how the file ended.
    const ReportSummary& finish(const ReportEnd& end);
    /// The header with its derived values.
    const ReportHeader& header() const { return summary_.header; }

private:
    void setTolerance();  // the dead band of the stations, from QMAX - Q0
    ReportSummary summary_;
    std::array<DischargeTrack, 3> tracks_;
};

/// Reads the rest of `stream` into `summary` (its header taken from
/// `header`, with LT and x derived where they show asterisks) and fills in
/// every figure of ReportSummary. Returns false with the reason in `error`
/// when a line of the report cannot be read. `eachRow`, when given, sees
/// every row as it is read.
bool summariseReport(ReportStream& stream, const ReportHeader& header, ReportSummary& summary,
                     std::string& error, const std::function<void(const ReportRow&)>& eachRow = {});

/// Whether a station's peak has been seen to pass: it rose, and it is not in
/// the last row, where the discharge may still be rising.
inline bool peakPassed(const ReportSummary& s, const StationExtremes& e) { return e.rose && e.Q.row != s.rows - 1; }

/// A flood figure of one station, or none where the table gives none.
struct FloodFigure {
    bool known = false;
    /// The station's peak is in the last row, where the discharge may still
    /// be rising: the figure is a bound, a lower one for a time, an upper one
    /// for an attenuation. A text summary shows it with ">=" or "<="; a table
    /// of values (summary.csv) leaves it out.
    bool bound = false;
    double value = 0.0;
    std::string text;  // the report's own text for a peak and its time; fixed decimals for the others
};

/// The flood figures of one station. Each is empty where the discharge did
/// not rise (StationExtremes::rose) and where a figure it comes from is not
/// shown.
struct StationFlood {
    FloodFigure peak, peakTime;  // a bound in the last row
    FloodFigure volume;          // Q - Q0 over the table's time, m3, one decimal
    /// The station next upstream along the channel (the nearest smaller
    /// node), 3 where there is none; the travel time (s, two decimals) and
    /// the attenuation (%, two decimals) of the peak from it, only where its
    /// peak has been seen to pass.
    std::size_t previous = 3;
    FloodFigure travel, attenuation;
    /// From the inflow peak, exact in the header (QMAX at t'), to the
    /// station's peak; none for a station at node 1, the inflow itself.
    FloodFigure inflowTravel, inflowAttenuation;
};

StationFlood floodFigures(const ReportSummary& summary, std::size_t k);

/// A figure as a table of values holds it: its text, empty where it is not
/// known or only a bound.
inline std::string valueCell(const FloodFigure& f) { return f.known && !f.bound ? f.text : std::string(); }

/// The stability verdict of a station: unstable where its discharge
/// oscillates (StationExtremes::unstable); otherwise not judged when the run
/// stopped before the flood passed any station, or the table has fewer than
/// stabilityCheckRows rows (too few for the check to find anything); else
/// stable. "Not judged" is no warning.
enum class Stability { stable, unstable, notJudged };
Stability stabilityOf(const ReportSummary& summary, std::size_t k);

/// "stable", "unstable", "not judged".
const char* describeStability(Stability verdict);

/// Why the stability of a run is not judged, as the end of a sentence ("the
/// run stopped before the flood passed any station"); empty when it is.
std::string whyNotJudged(const ReportSummary& summary);

/// The warning of an unstable run, one paragraph without line ends: the
/// stations that oscillate, not to use the results, the time step to try.
/// Empty when the run is not unstable.
std::string stabilityWarning(const ReportSummary& summary);

/// The time step to suggest for an unstable run: half its DT, as text ("1"
/// for DT = 2.000 s); empty when the header does not show DT.
std::string suggestedTimeStep(const ReportSummary& summary);

/// The first and the last station along the channel (smallest and largest
/// node), among those the header shows.
void endStations(const ReportHeader& header, std::size_t& first, std::size_t& last);

}  // namespace canal::results
