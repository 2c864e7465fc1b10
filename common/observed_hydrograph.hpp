#pragma once
// An observed hydrograph (read by canal-sweep's fit and drawn by
// canal-results' plot, by this one reader): the discharges measured at one node, read from a
// CSV file with the header time_s,Q_m3s and one time (s) and discharge
// (m3/s) a line. LF or CR LF line ends, a UTF-8 byte-order mark before the
// header allowed. Refused, in one line naming the file and the line:
// - a missing header or another one;
// - a blank line or a comment line (a final line end is fine);
// - a line without exactly two cells, or a cell that is not a finite number
//   written plainly (no blanks around it);
// - a time not after the time before it, or outside 0 to TMAX;
// - fewer than 5 points.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace canal::common {

inline constexpr std::string_view observedHeader = "time_s,Q_m3s";
inline constexpr std::size_t fewestObservedPoints = 5;

struct ObservedHydrograph {
    std::vector<double> time;       // s, strictly increasing, 0 to TMAX
    std::vector<double> discharge;  // m3/s
};

/// Reads the file at `path` against a run of `duration` (TMAX, s). Returns
/// false with one line in `error`: "FILE: line N: reason", or "FILE: reason"
/// for the file as a whole; outside text in it escaped.
bool readObservedHydrograph(const std::string& path, double duration, ObservedHydrograph& observed,
                            std::string& error);

/// The same for the content of a file named `name`.
bool parseObservedHydrograph(std::string_view content, const std::string& name, double duration,
                             ObservedHydrograph& observed, std::string& error);

/// The simulated series at `times`: linear in time between the rows of
/// `simulated` (times strictly increasing) that bracket each time. Returns
/// false with the reason when a time lies outside the rows (a run that
/// ended before it).
bool interpolateInTime(const ObservedHydrograph& simulated, const std::vector<double>& times,
                       std::vector<double>& values, std::string& why);

}  // namespace canal::common
