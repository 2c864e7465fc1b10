#pragma once
// The table of a results report as one tidy CSV time series.

#include <string>

#include "results/output.hpp"
#include "results/report.hpp"
#include "results/summary.hpp"

namespace canal::results {

/// The header row of the CSV.
inline constexpr std::string_view csvHeader = "time_s,station,node,x_m,Q_m3s,H_m,U_ms";

/// What a conversion wrote.
struct CsvCounts {
    long rows = 0;        // table rows read
    long emptyCells = 0;  // cells left empty: the report shows asterisks there
};

/// Writes the header row and one line per station and table row (RFC 4180,
/// CR LF line ends, the values as the report shows them with a 0 before a
/// leading point; x as derived by the builder where the header shows
/// asterisks), reading `stream` to its end and giving each row to `figures`
/// too. Returns false with the reason in `error` when a line of the report
/// cannot be read; `how` tells how the file ended otherwise.
bool convertToCsv(ReportStream& stream, SummaryBuilder& figures, OutputFile& out, CsvCounts& counts,
                  ReportEnd& how, std::string& error);

}  // namespace canal::results
