/*
 * Checks printable row by row against the exact text expected, from plain ASCII through control
 * characters to the edges of valid UTF-8. Valid and invalid neighbours stand in pairs, so a bound
 * moved by one in the decoder fails a row.
 */
#include "common/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace canal::common {
namespace {

// One input and its expected output; the label is printed when the two differ.
struct PrintableCase {
    const char* what;
    std::string text;
    std::string shown;
};

TEST(Printable, ShowsWhatATerminalWouldActOnAsEscapes) {
    // The NUL row gives its length, 3, because a string built from the bare literal would stop at
    // the NUL. The CSI row splits its literal because a hex escape takes in every hex digit that
    // follows, and the 2 would join \x9b. Doubled backslashes in the expected column stand for one
    // printed backslash.
    const PrintableCase cases[] = {
        {"plain text stays", "case.toml", "case.toml"},
        {"an escape sequence cannot colour", "\x1b[31mRED", "\\x1b[31mRED"},
        {"a line end cannot forge a line", "a\r\nfake: line", "a\\r\\nfake: line"},
        {"a tab and DEL", "a\tb\x7f", "a\\tb\\x7f"},
        {"a NUL byte inside", std::string("a\0b", 3), "a\\x00b"},
        {"the backslash itself, so that an escape is never ambiguous", "a\\x1b", "a\\\\x1b"},
        {"valid UTF-8 stays", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a"},
        {"a C1 control in UTF-8 (CSI)", "\xc2\x9b" "2J", "\\u009b2J"},
        {"the last C1 control and the first letter after it", "\xc2\x9f\xc2\xa0", "\\u009f\xc2\xa0"},
        {"a byte that is not UTF-8", "bad\xff.txt", "bad\\xff.txt"},
        {"a cut sequence at the end", "a\xe2\x82", "a\\xe2\\x82"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"U+10FFFF itself", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"a lone continuation byte", "\x80", "\\x80"},
        // Each bound of UTF-8 on both sides: the largest overlong form of a
        // length and the first code point that needs it, the edges of the
        // surrogates.
        {"the first C1 control, the first two-byte code point", "\xc2\x80", "\\u0080"},
        {"U+07FF overlong in three bytes", "\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},
        {"U+0800, the first three-byte code point", "\xe0\xa0\x80", "\xe0\xa0\x80"},
        {"U+FFFF overlong in four bytes", "\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},
        {"U+10000, the first four-byte code point", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"U+D7FF, just below the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
        {"U+DFFF, the last surrogate", "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
        {"U+E000, just above them", "\xee\x80\x80", "\xee\x80\x80"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every row that fails.
    for (const PrintableCase& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.what;
}

}  // namespace
}  // namespace canal::common
