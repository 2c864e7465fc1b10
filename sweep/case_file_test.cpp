// Case files: the answer stream they give and the one-line refusals of a
// case canal would not run as written.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

using namespace test;

// The answers in the order of the dialogue: the channel (B, Z, Jf, n, hn,
// LT), the hydrograph (t', QMAX, t''), N and the reaches, DT, TMAX, the three
// stations on one line, FREQ, the results file, and the empty line an error
// stop waits for.
TEST(SweepCaseFile, AnswersFollowTheDialogue) {
    TempDir dir;
    writeFile(dir.file("case.toml"), trapezoidCase());
    auto result = sweep({"answers", dir.file("case.toml")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "3\n1.5\n0.0008\n0.025\n1.2\n2000\n600\n30\n1800\nN\n20\n2\n3600\n1 11 21\n30\nresults.txt\n\n");
}

// Without [grid] reaches the space step is accepted with an empty line.
TEST(SweepCaseFile, LeftOutReachesAcceptTheProposedHundred) {
    TempDir dir;
    std::string text = trapezoidCase("step = 2\nduration = 3600\n");
    text.replace(text.find("[grid]\nreaches = 20\n"), 19, "");
    text.replace(text.find("[1, 11, 21]"), 11, "[1, 51, 101]");
    writeFile(dir.file("case.toml"), text);
    auto result = sweep({"answers", dir.file("case.toml")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "3\n1.5\n0.0008\n0.025\n1.2\n2000\n600\n30\n1800\n\n2\n3600\n1 51 101\n30\nresults.txt\n\n");
}

// The answer file piped into canal is a whole run: every example shipped as a
// case file ends as its answer file does (normally, or with the Courant stop
// the courant one shows), and writes the same results, byte for byte.
TEST(SweepCaseFile, ShippedExamplesAreRuns) {
    const struct {
        const char* name;
        int status;
        const char* end;
    } examples[] = {{"trapezoid", 0, " FIM NORMAL DO PROGRAMA"}, {"rectangle", 0, " FIM NORMAL DO PROGRAMA"},
                    {"triangle", 0, " FIM NORMAL DO PROGRAMA"},  {"courant", 2, " FIN ANORMALE DU PROGRAMME !"},
                    {"unstable", 0, " FIM NORMAL DO PROGRAMA"},  {"stable", 0, " FIM NORMAL DO PROGRAMA"},
                    {"attenuation", 0, " FIM NORMAL DO PROGRAMA"}};
    const std::string examplesDir = std::string(CANAL_SOURCE_DIR) + "/examples/";
    std::size_t caseFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examplesDir))
        caseFiles += entry.path().extension() == ".toml" && entry.path().stem() != "roughness";
    EXPECT_EQ(caseFiles, std::size(examples)) << "an example case file is not checked here";
    for (const auto& e : examples) {
        const std::string results = std::string(e.name) + "-results.txt";
        TempDir fromCase, fromAnswers;
        auto answers = sweep({"answers", examplesDir + e.name + ".toml"});
        ASSERT_EQ(answers.exitStatus, 0) << e.name << answers.err;
        auto run = canal::test::runExecutable({CANAL_EXE}, answers.out, fromCase.path());
        EXPECT_EQ(run.exitStatus, e.status) << e.name;
        const std::string written = canal::test::readFile(fromCase.file(results));
        EXPECT_NE(written.find(e.end), std::string::npos) << e.name;
        auto byHand = canal::test::runExecutable({CANAL_EXE}, canal::test::readFile(examplesDir + e.name + ".txt"),
                                                 fromAnswers.path());
        EXPECT_EQ(byHand.exitStatus, e.status) << e.name;
        EXPECT_EQ(canal::test::readFile(fromAnswers.file(results)), written) << e.name;
    }
}

// Each refusal is one line naming the file, the key and the reason; exit 2,
// and nothing runs.
TEST(SweepCaseFile, RefusalsNameFileKeyAndReason) {
    const std::string missingPeak = [] {
        std::string t = trapezoidCase();
        t.replace(t.find("peak = 30\n"), 10, "");
        return t;
    }();
    const struct {
        std::string text;
        std::string keyAndReason;
    } cases[] = {
        {trapezoidCase() + "[channel.extra]\n", "channel.extra: unknown key"},
        {trapezoidCase("step = 2\nduration = 3600\nlength = 3\n"), "time.length: unknown key"},
        {trapezoidCase() + "[plot]\nx = 1\n", "plot: unknown table"},
        {missingPeak, "inflow.peak: missing"},
        {trapezoidCase("step = 2\nduration = \"long\"\n"), "time.duration: expected a number, found a string"},
        {trapezoidCase("step = \"DTMAX*4\"\nduration = 3600\n"), "time.step: \"DTMAX*4\" is neither"},
        {trapezoidCase("step = \"DTMAX/0.5\"\nduration = 3600\n"), "time.step: \"DTMAX/0.5\" is neither"},
        {trapezoidCase("step = 30\nduration = 3600\n"), "time.step: above DTMAX = "},
        {trapezoidCase("step = 0\nduration = 3600\n"), "time.step: must be above 0"},
        {trapezoidCase("step = 2\nduration = 1\n"), "time.duration: shorter than the time step"},
        {trapezoidCase("step = 2\nduration = 3600\n", "[sweep]\nreaches = [20, 101]\n"),
         "grid.reaches: must be from 1 to 100"},
        {trapezoidCase("step = 2\nduration = 58\n"), "output.every: more than the 29 time steps"},
        {trapezoidCase("step = 2.5\nduration = 3600\n", "[sweep]\nreaches = [20, 5]\n"),
         "output.stations: station 11 is outside 1..6, the nodes of this grid (variant reaches-5)"},
        {trapezoidCase() + "[sweep]\nn = [0.02, 0.03, 0.02]\n", "sweep.n: the value 0.02 is listed twice"},
        {trapezoidCase() + "[sweep]\nstations = [[1, 2, 3]]\n", "sweep.stations: only numbers and the step"},
        {trapezoidCase() + "[sweep]\nn = [0.02, 0.03]\npeak = [10]\ncombine = \"side-by-side\"\n",
         "sweep.peak: side by side, every list needs as many values as sweep.n (2)"},
        {trapezoidCase() + "[sweep]\nn = [0.02, 0]\n", "channel.n: 0 makes Manning's formula divide by zero"},
        {trapezoidCase() + "[sweep]\nevery = [1.5]\n", "sweep.every: expected an integer, found a real number"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir.file("case.toml"), c.text);
        auto result = sweep({"run", dir.file("case.toml"), "-o", dir.file("out")});
        EXPECT_EQ(result.exitStatus, 2) << c.keyAndReason;
        EXPECT_EQ(result.err.rfind("canal-sweep: " + dir.file("case.toml") + ": " + c.keyAndReason, 0), 0u)
            << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << c.keyAndReason;
    }
}

// Each bound of the checks against canal's rules, taken at its value and
// refused one past it (the trapezoid: step 2 s, TMAX 3600 s, 20 reaches).
TEST(SweepCaseFile, EveryBoundOfTheChecksOnBothSides) {
    auto with = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string base = trapezoidCase();
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {with(base, "every = 30", "every = 1800"), true},
        {with(base, "every = 30", "every = 1801"), false},
        {with(base, "every = 30", "every = 1"), true},
        {with(base, "every = 30", "every = 0"), false},
        {with(base, "[1, 11, 21]", "[1, 11, 21]"), true},
        {with(base, "[1, 11, 21]", "[1, 11, 22]"), false},
        {with(base, "[1, 11, 21]", "[0, 11, 21]"), false},
        {with(with(base, "reaches = 20", "reaches = 100"), "[1, 11, 21]", "[1, 11, 101]"), true},
        {with(with(base, "reaches = 20", "reaches = 101"), "[1, 11, 21]", "[1, 11, 101]"), false},
        {with(with(base, "reaches = 20", "reaches = 1"), "[1, 11, 21]", "[1, 2, 2]"), true},
        {with(with(base, "reaches = 20", "reaches = 1"), "[1, 11, 21]", "[1, 2, 3]"), false},
        {with(with(base, "reaches = 20", "reaches = 0"), "[1, 11, 21]", "[1, 1, 1]"), false},
        {with(base, "duration = 3600", "duration = 2"), false},  // every 30 is then above the 1 step
        {with(with(base, "duration = 3600", "duration = 2"), "every = 30", "every = 1"), true},
        {with(with(base, "duration = 3600", "duration = 1.99"), "every = 30", "every = 1"), false},
        {with(base, "\"results.txt\"", "\"" + std::string(50, 'r') + "\""), true},
        {with(base, "\"results.txt\"", "\"" + std::string(51, 'r') + "\""), false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir.file("case.toml"), c.text);
        auto result = sweep({"answers", dir.file("case.toml")});
        EXPECT_EQ(result.exitStatus, c.taken ? 0 : 2) << result.err << c.text;
    }
}

// The results-file name must be a file in the variant's folder that canal
// creates as written.
TEST(SweepCaseFile, ResultsNamesCanalWouldNotCreateAsWritten) {
    const struct {
        std::string name;
        std::string reason;
    } names[] = {
        {"", "empty"},
        {" r.txt", "canal takes the blanks off both ends"},
        {std::string(51, 'r'), "longer than the 50 characters"},
        {"sub/r.txt", "a file name without a folder"},
        {"DIALOG.DAT", "the name of canal's dialogue log"},
        {"status.txt", "canal-sweep writes a file of this name"},
        {"status.txt.part", "canal-sweep writes a file of this name"},  // status.txt is written through it
        {"answers.txt.part", "canal-sweep writes a file of this name"},
        {".", "a folder, not a file name"},
        {"..", "a folder, not a file name"},
        {"nul.txt", "canal opens this name as a device"},
        {"CON", "canal opens this name as a device"},
        {"r\\nx.txt", "holds a control character"},
    };
    for (const auto& n : names) {
        TempDir dir;
        std::string text = trapezoidCase();
        text.replace(text.find("\"results.txt\""), 13, "\"" + n.name + "\"");
        writeFile(dir.file("case.toml"), text);
        auto result = sweep({"answers", dir.file("case.toml")});
        EXPECT_EQ(result.exitStatus, 2) << n.name;
        EXPECT_NE(result.err.find("output.results: " + n.reason), std::string::npos) << result.err;
    }
    // An extension makes USER, ERR, LINE and LPTn ordinary names for canal.
    TempDir dir;
    std::string text = trapezoidCase();
    text.replace(text.find("\"results.txt\""), 13, "\"user.txt\"");
    writeFile(dir.file("case.toml"), text);
    EXPECT_EQ(sweep({"answers", dir.file("case.toml")}).exitStatus, 0);
}

// A sweep's answers are those of one variant, named by its folder; a relative
// step is in them as the value canal was given.
TEST(SweepCaseFile, AnswersOfOneVariant) {
    TempDir dir;
    writeFile(dir.file("case.toml"),
              trapezoidCase("step = \"DTMAX/8\"\nduration = 3600\n", "[sweep]\nn = [0.02, 0.03]\n"));
    auto none = sweep({"answers", dir.file("case.toml")});
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_NE(none.err.find("the sweep has 2 variants: name one with --variant (the first is n-0.02)"),
              std::string::npos)
        << none.err;
    EXPECT_EQ(sweep({"answers", dir.file("case.toml"), "--variant", "n-0.04"}).exitStatus, 2);
    auto one = sweep({"answers", dir.file("case.toml"), "--variant", "n-0.03"});
    ASSERT_EQ(one.exitStatus, 0) << one.err;
    auto lines = test::linesOf(one.out);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[3], "0.03");
    EXPECT_GT(std::stod(lines[11]), 0.0);
    auto run = canal::test::runExecutable({CANAL_EXE}, one.out, dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("FIM NORMAL DO PROGRAMA"), std::string::npos);

    // A case without a sweep has one variant, named after its file.
    writeFile(dir.file("single.toml"), trapezoidCase());
    auto bogus = sweep({"answers", dir.file("single.toml"), "--variant", "n-0.03"});
    EXPECT_EQ(bogus.exitStatus, 2);
    EXPECT_NE(bogus.err.find("no variant is named n-0.03 (the case has no sweep: its one variant is single)"),
              std::string::npos)
        << bogus.err;
    EXPECT_EQ(sweep({"answers", dir.file("single.toml"), "--variant", "single"}).exitStatus, 0);
    // A folder is no case file.
    auto folder = sweep({"answers", dir.path()});
    EXPECT_EQ(folder.exitStatus, 2);
    EXPECT_EQ(folder.err, "canal-sweep: " + dir.path() + ": a folder, not a case file\n");
}

// Outside text quoted in a message (a key, a table's name, a value, the
// case file's name, the folder's) shows its control characters escaped: the
// message is one line of text, never a terminal command or a forged line.
TEST(SweepCaseFile, MessagesEscapeWhatTheyQuote) {
    const struct {
        std::string caseText;  // after the trapezoid case, "x" for none, "" for no file
        std::string caseName;
        std::string output;  // -o, or "" for answers
        std::string shown;
    } cases[] = {
        {"\"\\u001b[31mRED\\u001b[0m\\r\\nfake: line\" = 1\n", "case.toml", "",
         "output.\\x1b[31mRED\\x1b[0m\\r\\nfake: line: unknown key"},
        {"[\"\\u0007bell\\u009b\"]\n", "case.toml", "", "\\x07bell\\u009b: unknown table"},
        {"[sweep]\nstep = [\"\\u001b]0;title\\u0007\"]\n", "case.toml", "", "\"\\x1b]0;title\\x07\" is neither"},
        {"", "ca\nse\x1b.toml", "", "ca\\nse\\x1b.toml: No such file or directory"},
        {"x", "case.toml", "out\r\x1b[2J", "out\\r\\x1b[2J: not a folder"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.caseText.empty()) writeFile(dir.file(c.caseName), trapezoidCase() + (c.caseText == "x" ? "" : c.caseText));
        if (!c.output.empty()) writeFile(dir.file(c.output), "a file\n");
        auto result = c.output.empty() ? sweep({"answers", dir.file(c.caseName)})
                                       : sweep({"run", dir.file(c.caseName), "-o", dir.file(c.output)});
        EXPECT_EQ(result.exitStatus, 2) << c.shown << result.err;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << c.shown << "\n" << result.err;
        EXPECT_EQ(result.err.find_first_of(std::string("\x1b\r\x07\t", 4)), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("\xc2\x9b"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// A syntax error is told with its line and column.
TEST(SweepCaseFile, SyntaxErrorNamesTheLine) {
    TempDir dir;
    writeFile(dir.file("case.toml"), "[channel]\nB = = 3\n");
    auto result = sweep({"answers", dir.file("case.toml")});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err.rfind("canal-sweep: " + dir.file("case.toml") + ":2:", 0), 0u) << result.err;
    auto missing = sweep({"answers", dir.file("none.toml")});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_NE(missing.err.find(dir.file("none.toml")), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace canal::sweep
