/*
 * Fits legend entries into columns in two steps: each entry is first cut to what an even column
 * holds at the smallest text size, then one scale is chosen for all. Column widths follow from
 * that scale, and spare room is split evenly.
 */
#include "results/plot_legend.hpp"

#include <algorithm>

#include "results/plot_heading.hpp"

namespace canal::results {

LegendLayout layOutLegend(std::vector<std::string> texts, int columns, double unit) {
    LegendLayout layout;
    const std::size_t count = static_cast<std::size_t>(std::max(1, columns));
    // Shortened in the middle, where a long path repeats itself least.
    const double share = (1.0 / static_cast<double>(count) - legendLineRoom - legendMargin) / (unit * smallestLegendText);
    // With unit 1/170 and two columns, share is (0.5 - 0.062) * 170 / 0.7, about 106.
    for (std::string& text : texts) text = shortenedInMiddle(text, share);
    std::vector<double> longest(count, 0.0);
    double needed = 0;
    for (std::size_t column = 0; column < count; ++column) {
        for (std::size_t i = column; i < texts.size(); i += count)
            longest[column] = std::max(longest[column], drawnWidth(texts[i]));
        needed += longest[column] * unit;
    }
    const double room = 1.0 - static_cast<double>(count) * (legendLineRoom + legendMargin);
    // The cut above keeps room / needed at 0.7 or more, apart from rounding, so the lower limit
    // doesn't make the columns overflow.
    layout.scale = needed > room ? std::max(smallestLegendText, room / needed) : 1.0;
    double total = 0;
    for (std::size_t column = 0; column < count; ++column) {
        layout.widths.push_back(legendLineRoom + longest[column] * unit * layout.scale + legendMargin);
        total += layout.widths.back();
    }
    // The room left shared among the columns.
    for (double& w : layout.widths) w += std::max(0.0, 1.0 - total) / static_cast<double>(count);
    layout.texts = std::move(texts);
    return layout;
}

}  // namespace canal::results
