/*
 * Accumulates timed values into a fixed number of equal bins and gives back a curve of at most two
 * points per bin. Each bin counts the rows it received apart from those with a value, so an empty
 * stretch of time differs from one whose values were all NaN. Adding a time past the end coarsens
 * the bins in place until it fits; drawing and range queries only read them.
 */
#include "results/reduced_line.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace canal::results {
namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

}  // namespace

void ReducedLine::start(double origin, double width) {
    bins_.assign(bins, Bin{});
    origin_ = origin;
    width_ = width > 0 && std::isfinite(width) ? width : 1.0;
}

void ReducedLine::merge(Bin& into, const Bin& other) {
    if (other.rows == 0) return;
    if (into.rows == 0) {
        into = other;
        return;
    }
    into.rows += other.rows;
    if (other.shown > 0) {
        if (into.shown == 0) {
            into.low = other.low;
            into.tLow = other.tLow;
            into.high = other.high;
            into.tHigh = other.tHigh;
        } else {
            // Strict comparisons keep the time already in the bin on a tie, which is the earlier
            // one when the left bin of a pair is the target.
            if (other.low < into.low) {
                into.low = other.low;
                into.tLow = other.tLow;
            }
            if (other.high > into.high) {
                into.high = other.high;
                into.tHigh = other.tHigh;
            }
        }
        into.shown += other.shown;
    }
}

void ReducedLine::add(double t, double value) {
    if (std::isnan(t)) return;  // a time shown as asterisks has no place on the axis
    if (bins_.empty()) start(t, 1.0);
    double at = std::max(0.0, (t - origin_) / width_);
    // With origin 0 and width 1, t = 3000 doubles the width twice: 3000, 1500, then 750, the bin
    // used.
    while (at >= static_cast<double>(bins)) {
        for (std::size_t i = 0; i < bins / 2; ++i) {
            Bin merged = bins_[2 * i];
            merge(merged, bins_[2 * i + 1]);
            bins_[i] = merged;
        }
        // The upper half has been folded into the lower; left as is, its rows would count twice.
        std::fill(bins_.begin() + bins / 2, bins_.end(), Bin{});
        width_ *= 2;
        at = (t - origin_) / width_;
    }
    Bin& b = bins_[static_cast<std::size_t>(at)];
    if (b.rows == 0) b.tFirst = t;
    ++b.rows;
    if (std::isnan(value)) return;
    if (b.shown == 0 || value < b.low) {
        b.low = value;
        b.tLow = t;
    }
    if (b.shown == 0 || value > b.high) {
        b.high = value;
        b.tHigh = t;
    }
    ++b.shown;
}

void ReducedLine::points(std::vector<double>& t, std::vector<double>& y) const {
    t.clear();
    y.clear();
    for (const Bin& b : bins_) {
        if (b.rows == 0) continue;
        // Only a bin without a single value gives a NaN point.
        if (b.shown == 0) {
            t.push_back(b.tFirst);
            y.push_back(missing);
        } else if (b.tLow == b.tHigh) {
            t.push_back(b.tLow);
            y.push_back(b.low);
        } else {
            bool lowFirst = b.tLow < b.tHigh;
            t.push_back(lowFirst ? b.tLow : b.tHigh);
            y.push_back(lowFirst ? b.low : b.high);
            t.push_back(lowFirst ? b.tHigh : b.tLow);
            y.push_back(lowFirst ? b.high : b.low);
        }
    }
}

void ReducedLine::range(double& low, double& high) const {
    // The arguments are only widened, so the caller sets their starting values.
    for (const Bin& b : bins_) {
        if (b.shown == 0) continue;
        low = std::min(low, b.low);
        high = std::max(high, b.high);
    }
}

}  // namespace canal::results
