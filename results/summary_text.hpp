#pragma once
// The summary as text: one report's figures in aligned lines, several
// reports in one table, units on every figure.

#include <cstddef>
#include <string>
#include <vector>

#include "results/summary.hpp"

namespace canal::results {

/// For several reports, the data of each that are not the same in all of
/// them ("DT = 2.000 s, n = 0.0300 m^-1/3 s"), from B, Z, Jf, n, hn, LT,
/// QMAX, t', t'', NDIV, DT, TMAX and FREQ; empty strings when all agree.
std::vector<std::string> differingData(const std::vector<const ReportHeader*>& headers);

/// The order of several reports by the data in which they differ: by the
/// value of the first datum of differingData's list that tells them apart,
/// then the next (n = 0.02 before n = 0.025, whatever the order given); a
/// datum shown as asterisks after every value; reports the same in all of
/// them keep their order.
std::vector<std::size_t> orderByData(const std::vector<const ReportHeader*>& headers);

/// Several reports in one table: a line per report naming its file, its
/// differing data and its end; then a line per report and station (peak
/// discharge, flood volume, passed, oscillation); then the outflow share of
/// each and the warnings of the unstable ones.
std::string formatSummaryTable(const std::vector<ReportSummary>& summaries, const std::vector<std::string>& names);

/// The summary as aligned text, units on every figure.
std::string formatSummary(const ReportSummary& summary, const std::string& fileName);

}  // namespace canal::results
