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

struct StationExtremes {
    Extreme Q, H, U;
};

/// Everything the summary tells, gathered in one pass over the table.
struct ReportSummary {
    ReportHeader header;
    long rows = 0;
    ShownValue firstTime, lastTime;
    long asterisks = 0;  // table values shown as asterisks, left out
    std::array<StationExtremes, 3> stations;
    ReportEnd end;
};

/// Reads the rest of `stream` into `summary` (its header taken from
/// `header`). Returns false with the reason in `error` when a line of the
/// report cannot be read.
bool summariseReport(ReportStream& stream, const ReportHeader& header, ReportSummary& summary,
                     std::string& error);

/// The summary as aligned text, units on every figure, CR LF line ends.
std::string formatSummary(const ReportSummary& summary, const std::string& fileName);

}  // namespace canal::results
