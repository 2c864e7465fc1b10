/*
 * Checks the report character by character, by writing it to a real file in a temporary folder and
 * reading the lines back. The header test compares spans of the filled template, the row tests
 * cover the layout of one line and the choice of steps that get one. They share sampleState, whose
 * values are picked to reach rounding, full fields and overflow.
 */
#include "dialogue/results_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/util/process.hpp"
#include "textio/platform.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

// A results channel on a file of a fresh folder; `contents` empties the block first.
struct ResultsFile {
    test::TempDir dir;
    OutputChannel channel;

    ResultsFile() {
        channel.kind = ChannelKind::File;
        // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(platform::createExclusive(dir.file("RESULT.TXT").c_str(), channel.fd), 0);
        channel.isOpen = true;
        std::strcpy(channel.name, "RESULT.TXT");
    }
    // The destructor body runs before the members are destroyed, so the file is closed before its
    // folder object goes.
    ~ResultsFile() { platform::closeFile(channel.fd); }

    std::vector<std::string> lines() {
        // Records wait in the channel's block, so without this the file read next could lack them.
        writeBlock(channel);
        return test::linesOf(test::readFile(dir.file("RESULT.TXT")));
    }
};

// NDIV is not set here, so the 100 reaches expected in the header can only come from NN = 101.
RunState sampleState() {
    RunState s{};
    s.B = 2.0f;
    s.Z = 1.5f;
    s.Jf = 0.001f;
    s.n = 0.015f;
    s.hn = 1.5f;
    s.LT = 1000.0f;
    s.Qo = 12.25f;
    s.Uo = 0.85f;
    s.Co = 3.5f;
    s.TASC = 3600.0f;
    s.QMAX = 75.5f;
    s.TDEP = 7200.0f;
    s.NN = 101;
    s.DX = 10.0f;
    s.DT = 0.5f;
    s.TMAX = 123456.78f;
    s.STATION[0] = 1;
    s.STATION[1] = 51;
    s.STATION[2] = 101;
    // Six digits for a field of five, to bring out the asterisks.
    s.FREQ = 100000;
    return s;
}

// Characters of a 1-based line from a 1-based column.
std::string span(const std::vector<std::string>& lines, int line, int column, int width) {
    // A missing line makes at throw, which fails the test, but a line that ends early just gives a
    // shorter string.
    return lines.at(static_cast<std::size_t>(line - 1)).substr(static_cast<std::size_t>(column - 1),
                                                               static_cast<std::size_t>(width));
}

TEST(ResultsHeader, ValuesReplaceTheirSpansOfTheTemplate) {
    ResultsFile file;
    writeResultsHeader(sampleState(), file.channel);
    const std::vector<std::string> lines = file.lines();
    // Fatal, because the checks below index the lines directly.
    ASSERT_EQ(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 131u);

    EXPECT_EQ(lines[0], std::string(29, ' ') +
                            "RESULTADO DOS CALCULOS DO ESCOUAMENTO NAO PERMANENTE COM O METODO EXPLICITO" +
                            std::string(27, ' '));
    EXPECT_EQ(lines[2], std::string(131, ' '));
    EXPECT_EQ(span(lines, 7, 38, 14), "B (m) =  2.000");
    EXPECT_EQ(span(lines, 7, 94, 21), "n (m^-1/3 s) =  .0150");
    EXPECT_EQ(span(lines, 8, 37, 15), "Z (-) =   1.500");
    // The blank before 1.500 stands where the "=" of "hn (m) =" was.
    EXPECT_EQ(span(lines, 8, 102, 13), "hn (m)  1.500");
    EXPECT_EQ(span(lines, 9, 36, 17), "Jf (-) =   .00100");
    // 1000.000 fills its span: no equals sign is left.
    EXPECT_EQ(span(lines, 9, 102, 15), "LT (m) 1000.000");
    EXPECT_EQ(span(lines, 11, 35, 20), "Q0 (m3/S) =   12.250");
    EXPECT_EQ(span(lines, 11, 72, 37), "VELOCIDADE INICIAL, U0 (m/s)     .850");
    EXPECT_EQ(span(lines, 12, 37, 49), "CELERIDADE DAS ONDAS DE GRAVIDADE C0 (m/s   3.500");
    EXPECT_EQ(span(lines, 14, 78, 16), "t' (s)   3600.00");
    EXPECT_EQ(span(lines, 15, 55, 38), "VAZAO DE PICO, QMAX (m3/s)      75.500");
    EXPECT_EQ(span(lines, 16, 75, 19), "t'' (s) =   7200.00");
    EXPECT_EQ(span(lines, 18, 2, 30), "NUMERO DE TRECHOS, NDIV =  100");
    EXPECT_EQ(span(lines, 18, 40, 41), "COMPRIMENTO DOS TRECHOS, DX (m) =  10.000");
    EXPECT_EQ(span(lines, 18, 90, 33), "NUMERO DE NOS, NN=NDIV+1    = 101");
    EXPECT_EQ(span(lines, 19, 22, 14), "DT (s)    .500");
    // Seven significant digits, then zeros.
    EXPECT_EQ(span(lines, 19, 66, 18), "TMAX (s 123456.800");
    EXPECT_EQ(span(lines, 19, 90, 35), "FREQUECIA DE ESCRITA (pas)   =*****");
    // Stations 1, 51 and 101 with DX = 10 give 0, 500 and 1000. The third number and the third
    // distance begin on the equals sign or its place, so none is left there.
    EXPECT_EQ(lines[21],
              "      TEMPO        NO NUMERO =  1      X =    .000      NO NUMERO = 51      X = 500.000 "
              "      NO NUMERO 101       X 1000.000       ");
    EXPECT_EQ(lines[22].substr(0, 50), "        T                Q          H          U  ");
    EXPECT_EQ(lines[23].substr(0, 51), "       (s)             (m3/s)      (m)       (m/s) ");
}

TEST(ResultsRow, LayoutOfOneRow) {
    RunState s = sampleState();
    s.DT = 0.5f;
    s.FREQ = 1;
    s.STATION[0] = 1;
    s.STATION[1] = 2;
    s.STATION[2] = 1;  // a station may repeat another
    s.Q(1, 1) = 12.25f;
    s.H(1, 1) = 0.85f;
    // Rounds to three decimals as -.001, without a zero before the point.
    s.U(1, 1) = -0.0006f;
    // Needs 11 characters with its three decimals, one more than the field has.
    s.Q(1, 2) = 1234567.0f;
    // Rounding carries into a new digit: 10.000.
    s.H(1, 2) = 9.9996f;
    s.U(1, 2) = 0.5f;
    ResultsFile file;
    writeResultsRow(s, 0.0f, file.channel);
    writeResultsRow(s, 123456.78f, file.channel);
    const std::string stations =
        "         12.250       .850      -.001"
        "     **********     10.000       .500"
        "         12.250       .850      -.001";
    const std::vector<std::string> expected = {
        "          .00" + stations,
        "    123456.80" + stations,
    };
    EXPECT_EQ(file.lines(), expected);
    EXPECT_EQ(expected[0].size(), 124u);
}

// Which of the first `steps` passes get a row, with T accumulated in single
// precision as the loop does.
std::vector<int> rowSteps(float DT, int FREQ, int steps) {
    RunState s = sampleState();
    s.DT = DT;
    s.FREQ = FREQ;
    std::vector<int> got;
    float T = 0.0f;
    for (int k = 0; k <= steps; ++k) {
        // A new file for each pass, so an empty one means that this step wrote no row.
        ResultsFile file;
        writeResultsRow(s, T, file.channel);
        if (!file.lines().empty()) got.push_back(k);
        T = static_cast<float>(double{T} + DT);
    }
    return got;
}

// With FREQ = 5, step 5 counts as 4 and step 6 as 6, so no row appears for 5. Later step 26 counts
// as 25 and gets the row that step 25 misses.
TEST(ResultsRow, StepNumberIsTheTruncatedQuotientWithoutCorrection) {
    // After five steps of 0.1 the quotient lies just below 5, after six just above 6.
    EXPECT_EQ(rowSteps(0.1f, 5, 33), (std::vector<int>{0, 10, 15, 20, 26, 31}));
    // 0.5 is exact in binary, so sums and quotients carry no error and every second step gets its
    // row.
    EXPECT_EQ(rowSteps(0.5f, 2, 9), (std::vector<int>{0, 2, 4, 6, 8}));
}

}  // namespace
}  // namespace canal
