// The reader of an observed hydrograph: the forms it takes and each refusal,
// in one line that names the file and the line.

#include <gtest/gtest.h>
#include <string>

#include "common/observed_hydrograph.hpp"
#include "tests/util/process.hpp"

namespace canal::common {
namespace {

// Runs the parser over tables of whole file contents, accepted and refused, then the file reader
// over files in a temporary directory. Accepted spellings must all give the same two vectors; a
// refusal must return false with one exact message and leave both vectors empty. Each table row
// has its own result and error, so no row sees what an earlier one left. TMAX is the duration
// passed to each call, and some expected messages spell it out as 7200 s, so the two must change
// together.
constexpr double TMAX = 7200.0;

TEST(CommonObservedHydrograph, ReadsLfCrLfAndAByteOrderMark) {
    struct Case {
        const char* what;
        std::string content;
    };
    // Four spellings of the same five points. In the last row 5551e-3 is 5.551, 6e2 is 600 and
    // 1.2E3 is 1200, so one pair of expected vectors serves them all.
    const Case cases[] = {
        {"LF", "time_s,Q_m3s\n0,5.551\n600,12.5\n1200,30\n1800,21.25\n3600,6\n"},
        {"CR LF", "time_s,Q_m3s\r\n0,5.551\r\n600,12.5\r\n1200,30\r\n1800,21.25\r\n3600,6\r\n"},
        {"byte-order mark, no final line end", "\xEF\xBB\xBFtime_s,Q_m3s\n0,5.551\n600,12.5\n1200,30\n1800,21.25\n3600,6"},
        {"exponents", "time_s,Q_m3s\n0.0,5551e-3\n6e2,12.50\n1.2E3,3.0e1\n1800,21.25\n3600,6.000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObservedHydrograph h;
        std::string error;
        ASSERT_TRUE(parseObservedHydrograph(c.content, "flood.csv", TMAX, h, error)) << error;
        // Compared exactly, with no tolerance: each spelling must round to the same double as the
        // literal here.
        EXPECT_EQ(h.time, (std::vector<double>{0.0, 600.0, 1200.0, 1800.0, 3600.0}));
        EXPECT_EQ(h.discharge, (std::vector<double>{5.551, 12.5, 30.0, 21.25, 6.0}));
    }
    // The run's own ends are inside; a negative discharge is a measurement.
    ObservedHydrograph h;
    std::string error;
    // Five points are the fewest accepted; the four-point row of the next test is refused.
    EXPECT_TRUE(parseObservedHydrograph("time_s,Q_m3s\n0,1\n1,2\n2,3\n3,-0.5\n7200,1\n", "f.csv", TMAX, h, error))
        << error;
}

TEST(CommonObservedHydrograph, RefusalsNameTheFileAndTheLine) {
    const std::string five = "0,5\n600,12\n1200,30\n1800,21\n3600,6\n";
    struct Case {
        const char* what;
        std::string content;
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "obs.csv: empty: the first line must be the header time_s,Q_m3s"},
        {"only a byte-order mark", "\xEF\xBB\xBF", "obs.csv: empty: the first line must be the header time_s,Q_m3s"},
        {"no header", five, "obs.csv: line 1: the header is \"0,5\", not time_s,Q_m3s"},
        {"another header", "time,Q\n" + five, "obs.csv: line 1: the header is \"time,Q\", not time_s,Q_m3s"},
        {"header with blanks", "time_s, Q_m3s\n" + five,
         "obs.csv: line 1: the header is \"time_s, Q_m3s\", not time_s,Q_m3s"},
        {"blank first line", "\ntime_s,Q_m3s\n" + five,
         "obs.csv: line 1: a blank line where the header time_s,Q_m3s must be"},
        {"blank line", "time_s,Q_m3s\n0,5\n\n600,12\n1200,30\n1800,21\n3600,6\n",
         "obs.csv: line 3: a blank line: the file holds the header and one point a line, nothing else"},
        {"blank line at the end", "time_s,Q_m3s\n" + five + "\r\n",
         "obs.csv: line 7: a blank line: the file holds the header and one point a line, nothing else"},
        {"comment line", "time_s,Q_m3s\n# gauge 12\n" + five,
         "obs.csv: line 2: a comment line: the file holds the header and one point a line, nothing else"},
        {"comment before the header", "# gauge 12\ntime_s,Q_m3s\n" + five,
         "obs.csv: line 1: a comment line: the file holds the header and one point a line, nothing else"},
        {"one cell", "time_s,Q_m3s\n0,5\n600\n", "obs.csv: line 3: \"600\" is not two cells, a time and a discharge"},
        {"three cells", "time_s,Q_m3s\n0,5,1\n", "obs.csv: line 2: \"0,5,1\" is not two cells, a time and a discharge"},
        {"a word", "time_s,Q_m3s\nzero,5\n", "obs.csv: line 2: time_s \"zero\" is not a number"},
        {"empty discharge", "time_s,Q_m3s\n0,\n", "obs.csv: line 2: Q_m3s \"\" is not a number"},
        {"blank around a number", "time_s,Q_m3s\n0, 5\n", "obs.csv: line 2: Q_m3s \" 5\" is not a number"},
        {"decimal comma cut in two", "time_s,Q_m3s\n0,5\n600,12,5\n",
         "obs.csv: line 3: \"600,12,5\" is not two cells, a time and a discharge"},
        {"not finite", "time_s,Q_m3s\n0,nan\n", "obs.csv: line 2: Q_m3s \"nan\" is not a number"},
        {"infinite time", "time_s,Q_m3s\ninf,5\n", "obs.csv: line 2: time_s \"inf\" is not a number"},
        {"beyond double", "time_s,Q_m3s\n0,1e999\n", "obs.csv: line 2: Q_m3s \"1e999\" is not a number"},
        {"a control character, escaped", "time_s,Q_m3s\n0,5\x1b[2J\n",
         "obs.csv: line 2: Q_m3s \"5\\x1b[2J\" is not a number"},
        {"a lone CR inside", "time_s,Q_m3s\n0,5\r6\n", "obs.csv: line 2: Q_m3s \"5\\r6\" is not a number"},
        {"time repeated", "time_s,Q_m3s\n0,5\n600,12\n600,13\n",
         "obs.csv: line 4: time \"600\" s is not after the one before, \"600\" s"},
        {"time going back", "time_s,Q_m3s\n0,5\n600,12\n5.5e2,13\n",
         "obs.csv: line 4: time \"5.5e2\" s is not after the one before, \"600\" s"},
        {"time below 0", "time_s,Q_m3s\n-1,5\n", "obs.csv: line 2: time \"-1\" s is outside the run, 0 to TMAX = 7200 s"},
        {"time after TMAX", "time_s,Q_m3s\n0,5\n7200.5,5\n",
         "obs.csv: line 3: time \"7200.5\" s is outside the run, 0 to TMAX = 7200 s"},
        {"four points", "time_s,Q_m3s\n0,5\n600,12\n1200,30\n1800,21\n",
         "obs.csv: 4 points, at least 5 are needed"},
        {"one point", "time_s,Q_m3s\n0,5\n", "obs.csv: 1 point, at least 5 are needed"},
        {"header only", "time_s,Q_m3s\r\n", "obs.csv: 0 points, at least 5 are needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObservedHydrograph h;
        std::string error;
        EXPECT_FALSE(parseObservedHydrograph(c.content, "obs.csv", TMAX, h, error));
        EXPECT_EQ(error, c.error);
        // Rows such as the repeated time hold good points before the bad line; these must not be
        // left in the result.
        EXPECT_TRUE(h.time.empty() && h.discharge.empty());
    }
}

TEST(CommonObservedHydrograph, ReadsAFileAndNamesOneItCannotRead) {
    canal::test::TempDir dir;
    const std::string path = dir.file("gauge.csv");
    canal::test::writeFile(path, "time_s,Q_m3s\n0,5\n600,12\n1200,30\n1800,21\n3600,6\n");
    ObservedHydrograph h;
    std::string error;
    ASSERT_TRUE(readObservedHydrograph(path, TMAX, h, error)) << error;
    EXPECT_EQ(h.time.size(), 5u);

    // Byte 7 in the name must come out as the four characters \x07, while the directory before it
    // is expected unchanged, so the temporary path must hold nothing to escape.
    EXPECT_FALSE(readObservedHydrograph(dir.file("none\x07.csv"), TMAX, h, error));
    EXPECT_EQ(error, dir.file("none\\x07.csv") + ": No such file or directory");
    canal::test::writeFile(path, "time_s,Q_m3s\n0,5\n");
    // Both h and error still hold what earlier calls left, so the exact match also shows that a
    // new refusal replaces the old message.
    EXPECT_FALSE(readObservedHydrograph(path, TMAX, h, error));
    EXPECT_EQ(error, path + ": 1 point, at least 5 are needed");
}

}  // namespace
}  // namespace canal::common
