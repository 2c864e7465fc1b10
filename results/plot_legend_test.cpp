// The legend's layout: every entry inside its column and the columns inside
// the box, whatever the names; short names as they are, at full size.

#include "results/plot_legend.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/plot_heading.hpp"

namespace canal::results {
namespace {

std::string repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

TEST(PlotLegend, EveryEntryFitsItsColumnAndTheColumnsTheBox) {
    // The width of a small letter as a share of the box: the overlay's
    // legend box of a 1400-pixel figure holds about 170 of them.
    constexpr double unit = 1.0 / 170.0;
    const std::string capitals = repeated("VARIANT_WITH_A_LONG_CAPITAL_NAME_MMWW_", 8) + "0.02/results.txt";
    const struct {
        const char* what;
        std::vector<std::string> texts;
        int columns;
        bool shortened;
    } cases[] = {
        {"short names", {"n-0.02/results.txt", "n-0.03/results.txt"}, 1, false},
        {"three columns", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, 3, false},
        {"one name of 300 capitals", {capitals, "n-0.03/results.txt"}, 1, true},
        {"long names in two columns", {capitals, capitals, capitals}, 2, true},
        {"names beyond ASCII", {repeated("\u00e9\u00e8\u00ea", 90)}, 1, true},
    };
    for (const auto& c : cases) {
        const LegendLayout layout = layOutLegend(c.texts, c.columns, unit);
        ASSERT_EQ(layout.texts.size(), c.texts.size()) << c.what;
        ASSERT_EQ(layout.widths.size(), static_cast<std::size_t>(c.columns)) << c.what;
        double total = 0;
        for (double w : layout.widths) total += w;
        EXPECT_LE(total, 1.0 + 1e-12) << c.what;
        EXPECT_GE(layout.scale, smallestLegendText) << c.what;
        EXPECT_LE(layout.scale, 1.0) << c.what;
        bool anyShortened = false;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const double room = layout.widths[i % static_cast<std::size_t>(c.columns)] - legendLineRoom - legendMargin;
            EXPECT_LE(drawnWidth(layout.texts[i]) * unit * layout.scale, room + 1e-12) << c.what << ": " << i;
            const bool shortened = layout.texts[i] != c.texts[i];
            anyShortened = anyShortened || shortened;
            // A shortened name keeps its end, where the names of a series differ.
            if (shortened) {
                EXPECT_NE(layout.texts[i].find("\u2026"), std::string::npos) << c.what;
                EXPECT_EQ(layout.texts[i].substr(layout.texts[i].size() - 8), c.texts[i].substr(c.texts[i].size() - 8));
            }
        }
        EXPECT_EQ(anyShortened, c.shortened) << c.what;
        if (!c.shortened) {
            EXPECT_EQ(layout.scale, 1.0) << c.what;
        }
    }
}

}  // namespace
}  // namespace canal::results
