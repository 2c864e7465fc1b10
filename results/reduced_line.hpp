#pragma once
// A line of the figure reduced as the report is read: each bin of the time
// axis keeps its smallest and largest value, so that memory stays the same
// whatever the report's length and every peak stays where it is.

#include <cstddef>
#include <vector>

namespace canal::results {

/// One line of the figure, reduced as it is read so that its memory stays
/// the same whatever the report's length: the time axis is cut into at most
/// `bins` bins of one width, and each bin keeps its smallest and its largest
/// value (with their times), which keeps every peak where it is at any
/// resolution the figure has (a bin is narrower than a pixel). The first
/// width comes from the header (TMAX / bins); a time past the last bin
/// doubles the width, merging the bins in pairs.
class ReducedLine {
public:
    static constexpr std::size_t bins = 1024;

    /// Starts empty with bins of `width` seconds from time `origin`.
    void start(double origin, double width);
    /// Adds a row's value at time t; a NaN value (asterisks) breaks the line.
    void add(double t, double value);
    /// The points to draw, in time order; a NaN value breaks the line.
    void points(std::vector<double>& t, std::vector<double>& y) const;
    /// The smallest and largest value shown (unchanged when none).
    void range(double& low, double& high) const;

private:
    struct Bin {
        int rows = 0, shown = 0;
        double tLow = 0, low = 0, tHigh = 0, high = 0;
        double tFirst = 0;
    };
    static void merge(Bin& into, const Bin& other);
    std::vector<Bin> bins_;
    double origin_ = 0.0, width_ = 1.0;
};

}  // namespace canal::results
