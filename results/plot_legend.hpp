#pragma once
// The legend of a figure laid out in its box: each column as wide as its
// longest entry needs, the text made smaller where the entries would not fit
// otherwise, and an entry too wide even then shortened in its middle.

#include <string>
#include <vector>

namespace canal::results {

/// The room of an entry's coloured line and the gaps beside it, as shares of
/// the box's width; the smallest size the text is made (of its own).
inline constexpr double legendLineRoom = 0.05;
inline constexpr double legendMargin = 0.012;
inline constexpr double smallestLegendText = 0.7;

struct LegendLayout {
    std::vector<std::string> texts;  // the entries as they are drawn
    double scale = 1.0;              // of the text's size
    std::vector<double> widths;      // of the columns, shares of the box, together 1 or less
};

/// Lays out `texts` in rows of `columns`, given `unit`, the width of a small
/// letter at the legend's size as a share of the box's width (an entry is
/// as wide as drawnWidth makes it).
LegendLayout layOutLegend(std::vector<std::string> texts, int columns, double unit);

}  // namespace canal::results
