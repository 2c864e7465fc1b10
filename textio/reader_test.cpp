/*
 * Checks what the console reads return, what they store and where they leave the input. Most tests
 * walk a table that pairs one input with the successive reads made on it, so the place where one
 * read stops shows in what the next one finds. The fixture feeds each input through a pipe with
 * interactive mode off. Variables and buffers get known contents before a table read, which makes
 * an untouched one visible. The tests after the tables mix kinds of read, write between reads, and
 * run the reads that end the program in a child process.
 */
#include "textio/reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/channel.hpp"
#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/platform.hpp"
#include "textio/test_reader.hpp"

namespace canal {
namespace {

// What a typed answer looks like in a failure message: control bytes spelled out.
std::string visible(const std::string& bytes) {
    std::string out;
    // Taken as unsigned so that bytes from 128 up do not turn negative and pass for control bytes.
    for (unsigned char c : bytes) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 32) {
            // Caret notation: Ctrl+Z is 26, and 26 + 64 = 90 is 'Z', so it prints as ^Z.
            out += '^';
            out += static_cast<char>(c + 64);
        }
        else out += static_cast<char>(c);
    }
    return out;
}

// Exact in binary and expected from no typed number in the tables, so finding it again proves that
// nothing was stored.
constexpr float keptReal = -7.25f;  // the content before a read that does not reach the variable
constexpr std::int32_t kept = -99;

// Status 0 does not imply a stored value: "/" or a lone comma returns 0 and leaves keptReal, which
// is how a null value is written in the table.
struct RealRead {
    ReadStatus status;
    float value;
};

// A last read expecting -1 shows that the input was used up; one expecting a number shows where
// the read before it stopped.
struct RealCase {
    std::string input;
    std::vector<RealRead> reads;  // successive readReal calls on the same input
};

// 600 digits would be beyond the range of a double, yet 6103 is expected and not 6102: the length
// decides before the value does. It must stay above the tables, which copy it while they are being
// initialised in order of definition.
const std::string longItem(600, '1');

// A success drops the rest of its line, so "2.5 3.7" gives 2.5 and the next read starts on the 8
// below; a failure drops only its item, so the 9 after "2.5m" is still read. 1E39 fits a double
// but not a float and gives 6104, while 1E400 fits neither and gives 6102. 3.4028235E38 fails
// although it would round to FLT_MAX, because it lies just above it before rounding. The literal
// "\x1a" "5" is split because the hex escape would otherwise take in the 5.
const std::vector<RealCase> realCases = {
    // Separators, null values, slash, line ends.
    {"2.5\n", {{0, 2.5f}, {-1, keptReal}}},
    {"\n   \n\t\n3\n", {{0, 3.0f}}},
    {"/\n4\n", {{0, keptReal}, {0, 4.0f}}},
    {",\n4\n", {{0, keptReal}, {0, 4.0f}}},
    {"   ,5\n", {{0, keptReal}, {-1, keptReal}}},
    {"2,5\n7\n", {{0, 2.0f}, {0, 7.0f}}},
    {"2.5 3.7\n8\n", {{0, 2.5f}, {0, 8.0f}}},
    {"6/\n", {{0, 6.0f}}},
    {"\t 9 \t\n1\n", {{0, 9.0f}, {0, 1.0f}}},
    // The forms of a real.
    {".5\n", {{0, 0.5f}}},
    {"5.\n", {{0, 5.0f}}},
    {"+5\n", {{0, 5.0f}}},
    {"5D-1\n", {{0, 0.5f}}},
    {"5d1\n", {{0, 50.0f}}},
    {"5-1\n", {{0, 0.5f}}},
    {"1.5-3\n", {{0, 0.0015f}}},
    {"2+1\n", {{0, 20.0f}}},
    {"-.25e+1\n", {{0, -2.5f}}},
    {"-0\n", {{0, -0.0f}}},
    {"0E99999\n", {{0, 0.0f}}},
    // Not one number: the next read goes on after the item.
    {"2.5m 9\n", {{6103, keptReal}, {0, 9.0f}}},
    {"1E\n", {{6103, keptReal}, {-1, keptReal}}},
    {".\n", {{6103, keptReal}}},
    {"+\n", {{6103, keptReal}}},
    {"-\n", {{6103, keptReal}}},
    {"1.2.3\n", {{6103, keptReal}}},
    {"1e+\n", {{6103, keptReal}}},
    {"1-\n", {{6103, keptReal}}},
    {"e5\n", {{6103, keptReal}}},
    {"1E5.0\n", {{6103, keptReal}}},
    {"--1\n", {{6103, keptReal}}},
    {"0x10\n", {{6103, keptReal}}},
    {"inf\n", {{6103, keptReal}}},
    {"nan\n", {{6103, keptReal}}},
    {"\x1a" "5\n", {{6103, keptReal}}},
    {"1.5\r7\n", {{6103, keptReal}}},  // a CR that is not before a line feed is a character
    // Quoted and parenthesised values, whole with their blanks and commas.
    {"'3'\n", {{6504, keptReal}}},
    {"\"3\"\n", {{6504, keptReal}}},
    {"(1.0,2.0) 4\n", {{6504, keptReal}, {0, 4.0f}}},
    {"'a b' 4\n", {{6504, keptReal}, {0, 4.0f}}},
    {"2*'x'\n", {{6504, keptReal}}},
    // Range.
    {"1E39\n", {{6104, keptReal}}},
    {"-1E39\n", {{6104, keptReal}}},
    {"3.4028235E38\n", {{6104, keptReal}}},
    {"3.402823466385289E38\n", {{0, FLT_MAX}}},
    {"-3.4028234663852886E38\n", {{0, -FLT_MAX}}},
    {"1E400\n", {{6102, keptReal}}},
    {"-1D400\n", {{6102, keptReal}}},
    {"1E99999999999999999999\n", {{6102, keptReal}}},
    {"1E-50\n", {{0, 0.0f}}},
    {"1E-400\n", {{0, 0.0f}}},
    {"1E-99999999999999999999\n", {{0, 0.0f}}},
    {"1.4E-45\n", {{0, std::numeric_limits<float>::denorm_min()}}},
    // 25 significant digits: a full conversion of this one would give the
    // next float above one; cut to 25 digits it lies below the rounding point.
    {"1.00000005960464488641292746251565404236316680908203125000001\n", {{0, 1.0f}}},
    {"1000000000000000000000000000000\n", {{0, 1e30f}}},
    {"0.0000000000000000000000000000001\n", {{0, 1e-31f}}},
    // Repeat counts.
    {"3*2.5\n8\n", {{0, 2.5f}, {0, 8.0f}}},
    {"2*\n6\n", {{0, keptReal}, {0, 6.0f}}},
    {"1*2*4.5\n", {{0, 4.5f}}},
    {"0*1\n", {{6502, keptReal}}},
    {"2*3*4\n", {{6503, keptReal}}},
    {"x*1\n", {{6101, keptReal}}},
    // An item longer than the scan holds.
    {longItem + " 7\n", {{6103, keptReal}, {0, 7.0f}}},
    // Line ends and the end of input.
    {"2.5\r\n4\r\n", {{0, 2.5f}, {0, 4.0f}}},
    {"42", {{0, 42.0f}, {-1, keptReal}}},
    {"1.5\r", {{0, 1.5f}, {-1, keptReal}}},
    {std::string(300, ' ') + "5\n", {{0, 5.0f}}},
    {"", {{-1, keptReal}, {-1, keptReal}}},
    {"\x1a\n", {{-1, keptReal}}},
    {"7\x1a\r\n", {{-1, keptReal}}},
    {"8\n\x1a\n", {{-1, keptReal}, {-1, keptReal}}},  // the whole request goes, the 8 with it
};

TEST_F(ReaderTest, ReadRealTable) {
    for (const RealCase& c : realCases) {
        // Cut to 80 characters so that the inputs of several hundred do not flood a failure
        // message.
        SCOPED_TRACE("input '" + visible(c.input.substr(0, 80)) + "'");
        // Each case has its own pipe, closed after the text, so a read past the end gets -1
        // instead of waiting.
        feed(c.input);
        for (std::size_t k = 0; k < c.reads.size(); ++k) {
            SCOPED_TRACE("read " + std::to_string(k + 1));
            // Set again for each read; otherwise a null value could not be told from the number
            // stored by the read before.
            float value = keptReal;
            EXPECT_EQ(readReal(value), c.reads[k].status);
            // Compared as bits because -0.0f == 0.0f is true: "-0" must store the sign as well.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.reads[k].value))
                << value << " instead of " << c.reads[k].value;
        }
    }
}

struct IntegerRead {
    ReadStatus status;
    std::int32_t value;
};

struct IntegerCase {
    std::string input;
    std::vector<IntegerRead> reads;
};

// A sign alone is 0 here, though readReal rejects it. Radix digits fill all 32 bits, so
// 16#FFFFFFFF is -1, and 36#zz is 35 * 36 + 35 = 1295. Decimal -2147483648 is accepted, but a
// leading zero makes the same number fail with 6100. A radix too big for an integer still gives
// the radix status 6303, not 6100. The count may be in radix form: 2#11*8 is three times 8. A
// missing count, as in "*5", is treated as zero and gives 6502, while a count of 1 may be followed
// by another: 1*3*4 stores 4.
const std::vector<IntegerCase> integerCases = {
    {"42\n", {{0, 42}}},
    {"12.0\n", {{6101, kept}}},
    {"+\n", {{0, 0}}},
    {"-\n", {{0, 0}}},
    {"2147483648\n", {{6100, kept}}},
    {"-2147483648\n", {{0, INT32_MIN}}},
    {"-2147483647\n", {{0, -2147483647}}},
    {"+2147483647\n", {{0, 2147483647}}},
    {"-02147483648\n", {{6100, kept}}},
    {"99999999999999999999999\n", {{6100, kept}}},
    {"0000000000000000000000000000042\n", {{0, 42}}},
    {"12a\n", {{6101, kept}}},
    {"1E3\n", {{6101, kept}}},
    {"1-2\n", {{6101, kept}}},
    {"'7'\n", {{6504, kept}}},
    {"(7)\n", {{6504, kept}}},
    // Radix forms.
    {"2#101\n", {{0, 5}}},
    {"#1A\n", {{0, 26}}},
    {"#1a\n", {{0, 26}}},
    {"16#FFFFFFFF\n", {{0, -1}}},
    {"16#80000000\n", {{0, INT32_MIN}}},
    {"36#zz\n", {{0, 1295}}},
    {"16#100000000\n", {{6100, kept}}},
    {"1#1\n", {{6303, kept}}},
    {"37#1\n", {{6303, kept}}},
    {"0#1\n", {{6303, kept}}},
    {"99999999999999999999#1\n", {{6303, kept}}},
    {"2#102\n", {{6101, kept}}},
    {"8#9\n", {{6101, kept}}},
    {"2#1#1\n", {{6302, kept}}},
    {"x#1\n", {{6101, kept}}},
    {"-2#1\n", {{6101, kept}}},
    // Repeat counts.
    {"3*5\n", {{0, 5}}},
    {"2*\n", {{0, kept}}},
    {"1*3*4\n", {{0, 4}}},
    {"0*5\n", {{6502, kept}}},
    {"-1*5\n", {{6502, kept}}},
    {"*5\n", {{6502, kept}}},
    {"+*5\n", {{6502, kept}}},
    {"2*3*4\n", {{6503, kept}}},
    {"a*5\n", {{6101, kept}}},
    {"1.5*2\n", {{6101, kept}}},
    {"2*'5'\n", {{6504, kept}}},
    {"2#11*8\n", {{0, 8}}},
    // Continuation after a failure, and an item too long to hold.
    {"7.5 8\n", {{6101, kept}, {0, 8}}},
    {longItem + " 7\n", {{6101, kept}, {0, 7}}},
    {"\x1a\n", {{-1, kept}}},
};

TEST_F(ReaderTest, ReadIntegerTable) {
    for (const IntegerCase& c : integerCases) {
        SCOPED_TRACE("input '" + visible(c.input.substr(0, 80)) + "'");
        feed(c.input);
        for (std::size_t k = 0; k < c.reads.size(); ++k) {
            SCOPED_TRACE("read " + std::to_string(k + 1));
            std::int32_t value = kept;
            // EXPECT rather than ASSERT, so one wrong case does not hide the cases after it.
            EXPECT_EQ(readInteger(value), c.reads[k].status);
            EXPECT_EQ(value, c.reads[k].value);
        }
    }
}

// All three elements are listed even after a failure, because the values stored before the bad
// item remain.
struct IntegersRead {
    ReadStatus status;
    std::array<std::int32_t, 3> values;
};

struct IntegersCase {
    std::string input;
    std::vector<IntegersRead> reads;
};

// Three different values, so an element left alone cannot be confused with one that was moved from
// its neighbour.
constexpr std::int32_t a = -5, b = -6, c = -7;  // the contents before each read

// A comma after a line end still belongs to the value before it: "1\n,2 3" stores 1 2 3, while the
// two commas in "1,\n,3" leave the second element alone. A slash ends the read and keeps the
// remaining elements. In "5*1" the two repeats left over are dropped and do not reach the next
// read. After "4 x 5" fails with 4 stored, the next read starts behind the x, stores 5 and then
// meets the end of input.
const std::vector<IntegersCase> integersCases = {
    {"1 2 3\n", {{0, {1, 2, 3}}}},
    {"1,2,3\n", {{0, {1, 2, 3}}}},
    {"1 , 2 , 3\n", {{0, {1, 2, 3}}}},
    {"1\t2\t3\n", {{0, {1, 2, 3}}}},
    {"1\n2 3\n", {{0, {1, 2, 3}}}},
    {"1\n\n\n2\n3\n", {{0, {1, 2, 3}}}},
    {"3*7\n", {{0, {7, 7, 7}}}},
    {",,5\n", {{0, {a, b, 5}}}},
    {"4 /\n", {{0, {4, b, c}}}},
    {"1/\n", {{0, {1, b, c}}}},
    {"1,/\n", {{0, {1, b, c}}}},
    {"1,,3\n", {{0, {1, b, 3}}}},
    {"1 ,, 3\n", {{0, {1, b, 3}}}},
    {"1,\n,3\n", {{0, {1, b, 3}}}},
    {"1\n,2 3\n", {{0, {1, 2, 3}}}},
    {", 1 , ,\n", {{0, {a, 1, c}}}},
    {"2*1 3\n", {{0, {1, 1, 3}}}},
    {"2*,3\n", {{0, {a, b, 3}}}},
    {"2*\n3\n", {{0, {a, b, 3}}}},
    // Extra values are dropped with the rest of their line; a line end that
    // ended the last value leaves the next line alone.
    {"1 2 3 4\n9 8 7\n", {{0, {1, 2, 3}}, {0, {9, 8, 7}}}},
    {"5*1\n2 2 2\n", {{0, {1, 1, 1}}, {0, {2, 2, 2}}}},
    {"1 2 3\n4 5 6\n", {{0, {1, 2, 3}}, {0, {4, 5, 6}}}},
    // Failures keep what was stored before them.
    {"4 x 5\n", {{6101, {4, b, c}}, {-1, {5, b, c}}}},
    {"1 2\n", {{-1, {1, 2, c}}}},
    {"2*3*4\n", {{6503, {a, b, c}}}},
    {"1 2*3*4\n", {{6503, {1, b, c}}}},
    {"1 0*4\n", {{6502, {1, b, c}}}},
    {"1 2 '3'\n", {{6504, {1, 2, c}}}},
    {"1 2 99999999999\n", {{6100, {1, 2, c}}}},
};

TEST_F(ReaderTest, ReadIntegersTable) {
    for (const IntegersCase& t : integersCases) {
        SCOPED_TRACE("input '" + visible(t.input.substr(0, 80)) + "'");
        feed(t.input);
        // The array is filled afresh for each read, so the second read's kept elements are a, b
        // and c, not results of the first.
        for (std::size_t k = 0; k < t.reads.size(); ++k) {
            SCOPED_TRACE("read " + std::to_string(k + 1));
            // Guards on both sides: the read must stay inside its three values.
            std::int32_t values[5] = {111, a, b, c, 222};
            EXPECT_EQ(readIntegers(std::span<std::int32_t>(values + 1, 3)), t.reads[k].status);
            EXPECT_EQ(values[0], 111);
            EXPECT_EQ(values[1], t.reads[k].values[0]);
            EXPECT_EQ(values[2], t.reads[k].values[1]);
            EXPECT_EQ(values[3], t.reads[k].values[2]);
            EXPECT_EQ(values[4], 222);
        }
    }
}

// The expected content is as long as the buffer, with the blank padding written out.
struct TextCase {
    std::string input;
    std::vector<std::pair<std::size_t, std::string>> reads;  // buffer length, expected content
};

// No character occurs twice, so a cut at 50 that is off by one or starts late changes the result.
const std::string sixty = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
// 131 characters: in one request of 132 bytes the CR is the last byte, its LF in the next.
const std::string straddling = "T" + std::string(129, '.') + "E";

// Leading blanks are content: one character of "  N" is a blank, not the N. A carriage return is
// dropped only before a line feed, so "a\rb" keeps it. The straddling line has 131 characters and
// fills 140 with 9 blanks; its carriage return must not be stored even though the line feed
// arrives with the next request. The line of 300 takes several requests, and what does not fit in
// 50 must be gone before "short" is read.
const std::vector<TextCase> textCases = {
    {"  N\n", {{1, " "}}},
    {"N\n", {{1, "N"}}},
    {"n o\n", {{1, "n"}}},
    {sixty + "\nnext\n", {{50, sixty.substr(0, 50)}, {6, "next  "}}},
    {"\nx\n", {{5, "     "}, {1, "x"}}},
    {"a\tB c\r\n", {{8, "a\tB c   "}}},
    {"a\rb\n", {{4, "a\rb "}}},
    {"last", {{6, "last  "}}},
    {straddling + "\r\n2\n", {{140, straddling + std::string(9, ' ')}, {1, "2"}}},
    {std::string(300, 'L') + "\nshort\n", {{50, std::string(50, 'L')}, {5, "short"}}},
};

TEST_F(ReaderTest, ReadTextTable) {
    for (const TextCase& t : textCases) {
        SCOPED_TRACE("input '" + visible(t.input.substr(0, 80)) + "'");
        feed(t.input);
        for (const auto& [length, expected] : t.reads) {
            // One '#' on each side of the span shows a write outside it, including padding that
            // runs too far.
            std::vector<char> buffer(length + 2, '#');
            readText(std::span<char>(buffer.data() + 1, length));
            EXPECT_EQ(buffer.front(), '#');
            EXPECT_EQ(buffer.back(), '#');
            EXPECT_EQ(std::string(buffer.data() + 1, length), expected);
        }
    }
}

TEST_F(ReaderTest, TextAndFreeFormReadsShareTheLines) {
    // One line for each read. Each must consume its line end and the unused text, such as "Y and
    // more" behind the single character taken, or the next read would start in the wrong line.
    feed("anything at all 1 2 3\n5\n  Y and more\n2 3 4\n");
    waitForEnter();
    float x = 0;
    EXPECT_EQ(readReal(x), 0);
    EXPECT_EQ(x, 5.0f);
    char answer[1];
    readText(answer);
    EXPECT_EQ(answer[0], ' ');
    std::int32_t values[3] = {};
    EXPECT_EQ(readIntegers(values), 0);
    EXPECT_EQ(values[2], 4);
}

TEST_F(ReaderTest, AfterAMalformedItemReadTextTakesTheRestOfItsLine) {
    // Outside interactive mode the next read resumes right after the failed item.
    feed("abc rest of line\n");
    // The blank that ended "abc" is consumed with it, so the text starts at the 'r' and fills the
    // 12 characters without padding.
    float x = keptReal;
    EXPECT_EQ(readReal(x), F::notAReal);
    char text[12];
    readText(text);
    EXPECT_EQ(std::string(text, 12), "rest of line");
}

TEST_F(ReaderTest, EndOfInputDoesNotStick) {
    // The write end stays open, so the end of input can come only from the Ctrl+Z line and more
    // can be typed after it.
    feed("\x1a\n", true);
    float x = keptReal;
    EXPECT_EQ(readReal(x), endOfInput);
    write("5\n");
    EXPECT_EQ(readReal(x), 0);
    EXPECT_EQ(x, 5.0f);
    // The 7 is lost with its request, and x still holds 5. The 6 is written only after this read
    // returns, since text in the same request would be dropped too, as the 8 is in realCases.
    write("7\x1a\r\n");
    EXPECT_EQ(readReal(x), endOfInput);
    write("6\n");
    EXPECT_EQ(readReal(x), 0);
    EXPECT_EQ(x, 6.0f);
}

TEST_F(ReaderTest, ReadNameLineKeepsBlanksAndCutsAtTheBuffer) {
    feed("  name.txt  \r\n" + std::string(300, 'n') + "\n\nlast");
    char name[259];
    // 2 blanks, 8 characters and 2 blanks make 12; the carriage return and line feed are not
    // counted.
    EXPECT_EQ(readNameLine(name), 12);
    EXPECT_EQ(std::string(name, 12), "  name.txt  ");
    // 259 of the 300 are kept and the other 41 dropped, so the next read finds the empty line and
    // returns 0, which is distinct from the -1 at the end.
    EXPECT_EQ(readNameLine(name), 259);
    EXPECT_EQ(std::string(name, 259), std::string(259, 'n'));
    EXPECT_EQ(readNameLine(name), 0);
    EXPECT_EQ(readNameLine(name), 4);
    EXPECT_EQ(std::string(name, 4), "last");
    EXPECT_EQ(readNameLine(name), -1);
    EXPECT_EQ(readNameLine(name), -1);
}

// readText and waitForEnter have no status: their failures end the run.
TEST(ReaderFailure, LineReadsEndTheRunAtEndOfInput) {
    struct Case {
        const char* name;
        std::string input;
        void (*read)();
    };
    // Each read must be without captures to convert to the function pointer. The last case shows
    // that a line that was there is accepted and only the second wait fails.
    const Case cases[] = {
        {"readText, nothing", "", [] { char t[5]; readText(t); }},
        {"readText, Ctrl+Z", "\x1a\n", [] { char t[5]; readText(t); }},
        {"waitForEnter, nothing", "", [] { waitForEnter(); }},
        {"waitForEnter after a line", "x\n", [] { waitForEnter(); waitForEnter(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure ends the whole process, so each read runs in a child that has the case's
        // input as its standard input.
        test::ChildResult r = test::runInChild([&] {
            attachConsoleInput(platform::standardInput);
            c.read();
        }, c.input);
        EXPECT_EQ(r.exitStatus, 1);
        // F6501 is the end of input; input that cannot be read gives F6500 instead, so the number
        // tells the two apart.
        EXPECT_NE(r.err.find("run-time error F6501: READ(CON)"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace canal
