#pragma once
// The flood summary of a results report: the peaks at each station, their
// travel and attenuation along the channel, and how the run ended.

#include <array>
#include <string>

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
};

/// The oscillation above which a station's hydrograph is taken for a
/// numerically unstable one (see summary.cpp for why this value).
inline constexpr double unstableOscillation = 1.5;

/// How close to Q0 the last discharge must be for the wave to have passed a
/// station: this share of the peak's rise over Q0.
inline constexpr double passedShare = 0.02;

/// Reads the rest of `stream` into `summary` (its header taken from
/// `header`, with LT and x derived where they show asterisks) and fills in
/// every figure of ReportSummary. Returns false with the reason in `error`
/// when a line of the report cannot be read.
bool summariseReport(ReportStream& stream, const ReportHeader& header, ReportSummary& summary,
                     std::string& error);

/// The summary as aligned text, units on every figure, CR LF line ends.
std::string formatSummary(const ReportSummary& summary, const std::string& fileName);

}  // namespace canal::results
