/*
 * Checks the wrapping by character count against the exact lines expected, at the width limit and
 * for odd blanks.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canal::common {
namespace {

struct WrapCase {
    const char* what;
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
};

TEST(WrapText, FillsEachLineUpToTheWidth) {
    // In the first row 3 + 1 + 3 characters fill the width of 7; the second needs 8 and so breaks.
    const WrapCase cases[] = {
        {"a line exactly as wide as allowed stays whole", "aaa bbb", 7, {"aaa bbb"}},
        {"one character more moves the last word down", "aaa bbbb", 7, {"aaa", "bbbb"}},
        {"a word wider than the line stands alone", "a bbbbbbbbbb c", 4, {"a", "bbbbbbbbbb", "c"}},
        {"runs of blanks and blanks at the ends count as one break", "  a   b  ", 3, {"a b"}},
        {"no words, no lines", "   ", 10, {}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wrapText(c.text, c.width), c.lines);
    }
}

}  // namespace
}  // namespace canal::common
