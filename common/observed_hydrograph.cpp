/*
 * Parses an observed discharge series into parallel vectors of times and discharges, and
 * interpolates a simulated series at given times. readObservedHydrograph loads the file and passes
 * its text to parseObservedHydrograph, which stops at the first line that breaks the format and
 * then leaves the series empty. interpolateInTime expects the simulated times in ascending order
 * and does not check it. Failures are returned as false with a message for the user.
 */
#include "common/observed_hydrograph.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/printable.hpp"
#include "common/read_all.hpp"

namespace canal::common {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string quoted(std::string_view text) { return "\"" + printable(text) + "\""; }

// TMAX as the case gives it: its shortest form without an exponent.
std::string secondsText(double value) {
    // Fixed notation can be long: the largest double has 309 digits and the tiniest take over 320
    // characters, so 512 are enough.
    char text[512];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

// A cell holding a finite number and nothing else.
bool readNumber(std::string_view cell, double& value) {
    if (cell.empty()) return false;
    const char* end = cell.data() + cell.size();
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused; the end
    // check refuses "5 m", and isfinite refuses "inf" and "nan", which from_chars accepts.
    const auto [ptr, ec] = std::from_chars(cell.data(), end, value, std::chars_format::general);
    return ec == std::errc{} && ptr == end && std::isfinite(value);
}

}  // namespace

bool parseObservedHydrograph(std::string_view content, const std::string& name, double duration,
                             ObservedHydrograph& observed, std::string& error) {
    observed = ObservedHydrograph{};
    const std::string file = printable(name);
    long lineNumber = 0;
    // Empties the series as well, so that points stored from earlier lines do not outlive a
    // refusal.
    auto refuse = [&](const std::string& reason) {
        error = file + ": line " + std::to_string(lineNumber) + ": " + reason;
        observed = ObservedHydrograph{};
        return false;
    };
    if (content.substr(0, byteOrderMark.size()) == byteOrderMark) content.remove_prefix(byteOrderMark.size());
    if (content.empty()) {
        error = file + ": empty: the first line must be the header " + std::string(observedHeader);
        return false;
    }
    // A view into the caller's text, which outlives the loop, so that a message can quote the time
    // as it was written.
    std::string_view previousTime;
    while (!content.empty()) {
        ++lineNumber;
        const std::size_t lineEnd = content.find('\n');
        std::string_view line = content.substr(0, lineEnd);
        // A last line without a newline is still read, and a single final newline does not count
        // as a blank line.
        content.remove_prefix(lineEnd == std::string_view::npos ? content.size() : lineEnd + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (line.find_first_not_of(" \t") == std::string_view::npos)
            return refuse(lineNumber == 1 ? "a blank line where the header " + std::string(observedHeader) +
                                                " must be"
                                          : "a blank line: the file holds the header and one point a line, nothing else");
        // The blank-line test must come first: here find_first_not_of is sure to find a character.
        if (line[line.find_first_not_of(" \t")] == '#')
            return refuse("a comment line: the file holds the header and one point a line, nothing else");
        if (lineNumber == 1) {
            // Compared byte for byte, so even a trailing blank is refused.
            if (line != observedHeader)
                return refuse("the header is " + quoted(line) + ", not " + std::string(observedHeader));
            continue;
        }
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
            return refuse(quoted(line) + " is not two cells, a time and a discharge");
        const std::string_view timeCell = line.substr(0, comma), dischargeCell = line.substr(comma + 1);
        double time = 0.0, discharge = 0.0;
        if (!readNumber(timeCell, time)) return refuse("time_s " + quoted(timeCell) + " is not a number");
        if (!readNumber(dischargeCell, discharge))
            return refuse("Q_m3s " + quoted(dischargeCell) + " is not a number");
        // Both ends are allowed: a point at 0 or exactly at TMAX is kept.
        if (time < 0.0 || time > duration)
            return refuse("time " + quoted(timeCell) + " s is outside the run, 0 to TMAX = " +
                          secondsText(duration) + " s");
        // Equal times are refused too, which keeps the stored times strictly increasing.
        if (!observed.time.empty() && !(time > observed.time.back()))
            return refuse("time " + quoted(timeCell) + " s is not after the one before, " + quoted(previousTime) + " s");
        previousTime = timeCell;
        observed.time.push_back(time);
        observed.discharge.push_back(discharge);
    }
    // A file with only the header gets this far, with 0 points.
    if (observed.time.size() < fewestObservedPoints) {
        error = file + ": " + std::to_string(observed.time.size()) + (observed.time.size() == 1 ? " point" : " points") +
                ", at least " + std::to_string(fewestObservedPoints) + " are needed";
        observed = ObservedHydrograph{};
        return false;
    }
    return true;
}

bool interpolateInTime(const ObservedHydrograph& simulated, const std::vector<double>& times,
                       std::vector<double>& values, std::string& why) {
    values.clear();
    const std::vector<double>& t = simulated.time;
    const std::vector<double>& q = simulated.discharge;
    if (t.empty()) {
        why = "the run has no rows";
        return false;
    }
    for (double time : times) {
        // No extrapolation. This check also ensures that upper_bound below never returns the first
        // row, so after - 1 is a valid index.
        if (time < t.front() || time > t.back()) {
            why = "the run's rows go from " + secondsText(t.front()) + " s to " + secondsText(t.back()) + " s" +
                  ", the observed time " + secondsText(time) + " s is outside them";
            values.clear();
            return false;
        }
        // The first row after `time`; the one before it is at or before.
        const std::size_t after = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin());
        // The time equals that of the last row, which has no later row to interpolate towards.
        if (after == t.size()) {
            values.push_back(q.back());
            continue;
        }
        const std::size_t before = after - 1;
        // Since t[before] <= time < t[after], the divisor is positive even when rows repeat a
        // time. With 10 at 0 s and 20 at 100 s, time 25 gives 10 + 10 * 0.25 = 12.5.
        values.push_back(q[before] + (q[after] - q[before]) * ((time - t[before]) / (t[after] - t[before])));
    }
    return true;
}

bool readObservedHydrograph(const std::string& path, double duration, ObservedHydrograph& observed,
                            std::string& error) {
    std::string content;
    if (!readWholeFile(path, content, error)) {
        // Relies on the message starting with the path as given; that prefix is swapped for its
        // printable form.
        error = printable(path) + error.substr(path.size());
        return false;
    }
    return parseObservedHydrograph(content, path, duration, observed, error);
}

}  // namespace canal::common
