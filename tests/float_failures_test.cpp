// Whole runs whose data make the arithmetic fail, in the dialogue and in the
// march: each ends with the report of the operation that fails first, after
// exactly the output that comes before that operation, on every machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;

std::string mathReport(const char* number, const char* text) {
    return std::string("\r\nrun-time error M") + number + ": MATH\r\n- " + text + "\r\n";
}

std::string lines(const std::vector<std::string>& answers) {
    std::string text;
    for (const auto& answer : answers) text += answer + "\n";
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int countLines(const std::string& file) {
    int count = 0;
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++count;
    return count;
}

// The last question asked before the failure, as the dialogue log holds it
// (the console shows it without its first character, and the end of the run
// ends its line).
const std::string questionLT = " COMPRIMENTO TOTAL DO CANAL ?                LT (m) = ";
const std::string questionTDEP = " TEMPO DE DEPLECAO ?         t'' (s) = ";
const std::string questionSpaceStep = " VOCE ESTA DE ACORDO COM ESTE VALOR ? REPONDA S/CR OU N = ";
const std::string questionResultsFile = " NOME DO ARQUIVO DE SAIDA ? = ";

struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::string report;
    std::string lastQuestion;
    int resultRows;  // table rows written before the failure; -1: no results file
};

TEST(FloatFailures, EachEndsAtTheOperationThatFailsFirst) {
    const Case cases[] = {
        // Manning's velocity divides by n = 0 (with a positive slope) right
        // after the channel length.
        {"a division by zero alone", {"2", "1", "0.001", "0", "1", "100"},
         mathReport("6103", "floating-point error: divide by zero"), questionLT, -1},
        {"a negative slope under the root", {"2", "1", "-0.001", "0.02", "1", "100"},
         mathReport("6201", "sqrt: DOMAIN error"), questionLT, -1},
        // B = -1 gives the rectangle a negative area, and the radius a
        // fractional power; the slope under the root is negative as well, but
        // the power comes first.
        {"a negative radius to the power 2/3", {"-1", "0", "-0.001", "0.02", "1", "100"},
         mathReport("6201", "**: DOMAIN error"), questionLT, -1},
        // Rise and depletion of 3e38 s each: their sum, the end of the
        // hydrograph that the dialogue shows, overflows single precision.
        {"an overflow alone", {"2", "1", "0.001", "0.02", "1", "100", "3e38", "6", "3e38"},
         mathReport("6104", "floating-point error: overflow"), questionTDEP, -1},
        // No bottom and no banks: the uniform flow is zero, and the celerity
        // of the time-step limit is the root of 0 / 0. The not-a-number that
        // reaches the root is the failure of the division.
        {"a not-a-number reaching the root", {"0", "0", "0.001", "0.02", "1", "100", "10", "6", "10", "S"},
         mathReport("6101", "floating-point error: invalid"), questionSpaceStep, -1},
        // A peak of 3e38 m3/s: the first step sends a velocity of 1e37 m/s
        // from node 1, and in the second the new depth of node 1, some 3e35 m,
        // has an area beyond single precision. The rows of T = 0 and T = 1
        // are in the file.
        {"an overflow in the second step",
         {"2", "1", "0.001", "0.02", "1", "100", "10", "3e38", "10", "N", "4", "1", "10", "1 3 5", "1",
          "results.txt"},
         mathReport("6104", "floating-point error: overflow"), questionResultsFile, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto run = runExecutable({CANAL_EXE}, lines(c.answers), dir.path());
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, c.report);
        EXPECT_TRUE(endsWith(run.out, c.lastQuestion.substr(1) + "\r\n")) << run.out;
        EXPECT_TRUE(endsWith(readFile(dir.file("DIALOG.DAT")), c.lastQuestion));
        bool exists = false;
        const std::string results = readFile(dir.file("results.txt"), &exists);
        EXPECT_EQ(exists, c.resultRows >= 0);
        if (c.resultRows >= 0) {
            // The header of 24 lines, the rows, and nothing after them.
            EXPECT_EQ(countLines(results), 24 + c.resultRows);
            EXPECT_TRUE(endsWith(results, "\r\n"));
            EXPECT_EQ(results.find("FIM NORMAL"), std::string::npos);
        }
    }
}

}  // namespace
