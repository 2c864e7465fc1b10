// The heading of an overlay laid out to the figure's width: the note of
// the first report's name on a line of its own when the grid's line would
// be too wide, a name wider than a line shortened in its middle, and every
// line within the width.

#include "results/plot_heading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canal::results {
namespace {

const std::string grid = "Grid:  DX = 100.000 m,  NN = 21,  DT = 2.000 s,  TMAX = 3600.000 s";
const std::string ellipsis = "\u2026";

// A name of `count` characters: `unit` again and again, then ".txt".
std::string nameOf(const std::string& unit, std::size_t count) {
    std::string name;
    while (name.size() + 4 < count) name += unit;
    return name.substr(0, count - 4) + ".txt";
}

// Whether `text` is whole UTF-8: no character cut in its bytes.
bool wholeUtf8(const std::string& text) {
    std::size_t expected = 0;
    for (unsigned char c : text) {
        if (expected > 0) {
            if ((c & 0xC0) != 0x80) return false;
            --expected;
        } else if ((c & 0xC0) == 0x80) {
            return false;
        } else {
            expected = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        }
    }
    return expected == 0;
}

TEST(PlotHeading, TheGridLineAndItsNoteFitTheWidth) {
    const std::string before = "(as in ", after = ", but for the data the legend gives)";
    struct Case {
        const char* what;
        std::string name;
        std::size_t lines;
        bool shortened;
    };
    const Case cases[] = {
        {"a short name stays on the grid's line", "a.txt", 1, false},
        {"a name of 60 characters moves to a line of its own, whole",
         nameOf("trapezoid-roughness-study-", 60), 2, false},
        {"a name of 60 capitals too", nameOf("MONDEGO-WEIR-GAUGE-", 60), 2, false},
        {"a path of 200 characters is shortened in its middle", "/data/" + nameOf("study-of-roughness/", 194), 2, true},
        {"a name of 200 capitals and digits too", nameOf("WWMM-2026-", 200), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = overlayGridLines(grid, c.name, overlayHeadingWidth);
        ASSERT_EQ(lines.size(), c.lines);
        for (const std::string& line : lines) EXPECT_LE(drawnWidth(line), overlayHeadingWidth) << line;
        if (c.lines == 1) {
            EXPECT_EQ(lines[0], grid + "   " + before + c.name + after);
            continue;
        }
        EXPECT_EQ(lines[0], grid);
        ASSERT_TRUE(lines[1].starts_with(before) && lines[1].ends_with(after)) << lines[1];
        const std::string shown = lines[1].substr(before.size(), lines[1].size() - before.size() - after.size());
        if (!c.shortened) {
            EXPECT_EQ(shown, c.name);
            continue;
        }
        // Its beginning and its end about the ellipsis, using the room there is.
        const std::size_t at = shown.find(ellipsis);
        ASSERT_NE(at, std::string::npos) << shown;
        EXPECT_TRUE(c.name.starts_with(shown.substr(0, at))) << shown;
        EXPECT_TRUE(c.name.ends_with(shown.substr(at + ellipsis.size()))) << shown;
        EXPECT_GT(drawnWidth(lines[1]), overlayHeadingWidth - 2) << lines[1];
        EXPECT_GT(at, 20u) << shown;
        EXPECT_GT(shown.size() - at - ellipsis.size(), 20u) << shown;
    }
}

TEST(PlotHeading, ANameIsShortenedByTheWidthItIsDrawnIn) {
    const std::string small = nameOf("abcdeghknopqsuv", 300), capitals = nameOf("ABCDEGHKNOPQSUV", 300);
    const std::string a = shortenedInMiddle(small, 60), b = shortenedInMiddle(capitals, 60);
    EXPECT_LE(drawnWidth(a), 60.0);
    EXPECT_LE(drawnWidth(b), 60.0);
    EXPECT_LT(b.size(), a.size()) << "capitals are drawn wider: fewer of them fit";
    EXPECT_EQ(shortenedInMiddle(small, drawnWidth(small)), small) << "a name that fits is kept";

    // A name beyond ASCII is cut between its characters, never inside one.
    std::string accented;
    for (int i = 0; i < 12; ++i) accented += "ca\u00e7\u00e3o-\u00e1gua-";
    accented += ".txt";
    for (double width : {10.0, 11.0, 12.0, 13.0, 40.0}) {
        const std::string shown = shortenedInMiddle(accented, width);
        EXPECT_TRUE(wholeUtf8(shown)) << width;
        EXPECT_LE(drawnWidth(shown), width);
        EXPECT_NE(shown.find(ellipsis), std::string::npos);
    }
}

// A warning that names a long file keeps every line within the width, its
// words in order, the name shortened where it is wider than a line.
TEST(PlotHeading, AWarningWithALongNameWrapsWithinTheWidth) {
    const std::string tail = " is numerically unstable (its discharge oscillates at nodes 51 and 101): do not use it; "
                             "run it again with DT = 1 s or less.";
    for (const std::string& name : {nameOf("run-", 60), nameOf("MONDEGO-WEIR-GAUGE-", 250)}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = wrapHeading("WARNING: " + name + tail, overlayHeadingWidth);
        ASSERT_GE(lines.size(), 2u);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(drawnWidth(line), overlayHeadingWidth) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_TRUE(joined.ends_with(tail)) << joined;
        const bool fits = drawnWidth(name) <= overlayHeadingWidth;
        EXPECT_EQ(joined.find(name) != std::string::npos, fits) << joined;
        EXPECT_EQ(joined.find(ellipsis) == std::string::npos, fits) << joined;
    }
}

}  // namespace
}  // namespace canal::results
