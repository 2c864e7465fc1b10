#include "solver/march.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "solver/nodes.hpp"
#include "solver/test_channels.hpp"
#include "tests/util/process.hpp"
#include "textio/console.hpp"
#include "textio/platform.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

using test::linesOf;
using test::uniformState;

constexpr int headerLines = 24;

// One in-process run: the results and the console each go to a file of a fresh folder.
struct Marched {
    std::string results;
    std::string console;
};

Marched march(RunState& s) {
    test::TempDir dir;
    OutputChannel results;
    results.kind = ChannelKind::File;
    EXPECT_EQ(platform::createExclusive(dir.file("RESULT.TXT").c_str(), results.fd), 0);
    results.isOpen = true;
    std::strcpy(results.name, "RESULT.TXT");

    int consoleFd = -1;
    EXPECT_EQ(platform::createExclusive(dir.file("CONSOLE.TXT").c_str(), consoleFd), 0);
    OutputChannel& console = consoleChannel();
    const OutputChannel saved = console;
    console.fd = consoleFd;
    console.lineOpen = true;  // as after the dialogue, outside interactive mode
    console.continuing = false;

    marchInTime(s, results);

    writeBlock(results);
    platform::closeFile(results.fd);
    console = saved;
    platform::closeFile(consoleFd);
    Marched run;
    run.results = test::readFile(dir.file("RESULT.TXT"));
    run.console = test::readFile(dir.file("CONSOLE.TXT"));
    return run;
}

// The T column of each table row (header and end message left out).
std::vector<std::string> rowTimes(const std::string& results) {
    std::vector<std::string> lines = linesOf(results);
    std::vector<std::string> times;
    for (std::size_t k = headerLines; k + 3 < lines.size(); ++k) times.push_back(lines[k].substr(3, 10));
    return times;
}

TEST(MarchInTime, StepCountsFollowTheSinglePrecisionTime) {
    struct Case {
        float DT, TMAX;
        int steps;
        const char* lastT;
    };
    const Case cases[] = {
        {2.0f, 5.0f, 2, "      4.00"},    // 4 + 2 passes 5
        {0.5f, 10.0f, 20, "     10.00"},  // 9.5 + 0.5 equals 10: the step is taken
        {0.1f, 1.0f, 9, "       .90"},    // T after nine steps lies above 0.9: not ten steps
        {0.1f, 0.4f, 3, "       .30"},    // T + DT rounded would be 0.4, the unrounded sum is above
        {0.1f, 10.0f, 99, "      9.90"},
        {3.0f, 3.0f, 1, "      3.00"},    // TMAX = DT: one step
    };
    for (const Case& c : cases) {
        RunState s = uniformState(test::rectangle, 3, 1000.0f, c.DT, c.TMAX);
        const std::vector<std::string> times = rowTimes(march(s).results);
        ASSERT_EQ(times.size(), static_cast<std::size_t>(c.steps + 1)) << "DT " << c.DT << " TMAX " << c.TMAX;
        EXPECT_EQ(times.front(), "       .00");
        EXPECT_EQ(times.back(), c.lastT);
    }
}

TEST(MarchInTime, RowsComeWhereTheQuotientTruncatesToAMultipleOfFREQ) {
    // Five steps of 0.1 give a T whose quotient lies just below 5, six steps
    // one just above 6: no row stands for T = 0.5.
    RunState s = uniformState(test::rectangle, 3, 1000.0f, 0.1f, 3.15f);
    s.FREQ = 5;
    const std::vector<std::string> expected = {"       .00", "      1.00", "      1.50",
                                               "      2.00", "      2.60", "      3.10"};
    EXPECT_EQ(rowTimes(march(s).results), expected);
}

TEST(MarchInTime, OneStepInTheFixedOrderThenTheNewLevelIsCurrent) {
    RunState s = uniformState(test::trapezoid, 4, 10.0f, 0.4f, 0.4f);
    s.TASC = 10.0f;
    s.QMAX = stored(2.0 * s.Qo);
    for (int i = 1; i <= 4; ++i) s.H(1, i) = stored(s.hn * (1.0 + 0.02 * i));

    // The expected step: the hydrograph at the new time, then the three node updates.
    RunState expected = s;
    OutputChannel unused;
    updateUpstreamNode(expected, inflowHydrograph(s.TASC, s.QMAX, s.TDEP, 0.4f, s.Qo));
    test::updateInteriorNodes(expected, unused);
    updateDownstreamNode(expected);
    EXPECT_NE(expected.Q(2, 1), s.Qo);

    march(s);
    for (int i = 1; i <= NNMAX; ++i) {
        const int from = i <= 4 ? 2 : 1;
        EXPECT_EQ(s.H(1, i), expected.H(from, i)) << "node " << i;
        EXPECT_EQ(s.U(1, i), expected.U(from, i)) << "node " << i;
        EXPECT_EQ(s.Q(1, i), expected.Q(from, i)) << "node " << i;
        EXPECT_EQ(s.H(2, i), expected.H(2, i)) << "node " << i;
    }
    EXPECT_EQ(s.H(1, 5), 0.0f);
    EXPECT_EQ(s.H(2, NNMAX), 0.0f);
}

// ---- A whole results file -----------------------------------------------------

struct Placed {
    int line, column;
    const char* text;
};

// The fixed texts of the header, as the report shows them.
const Placed headerTexts[] = {
    {1, 30, "RESULTADO DOS CALCULOS DO ESCOUAMENTO NAO PERMANENTE COM O METODO EXPLICITO"},
    {2, 30, "========================================================================="},
    {5, 39, "DADOS RELATIVOS AO CANAL E AO ESCOAMENTO UNIFORME"},
    {6, 39, "----------------------------------------------------"},
    {7, 2, "LARGURA DO FUNDO DO CANAL,"}, {7, 38, "B (m) ="}, {7, 66, "COEFICIENTE DE MANNING,"}, {7, 94, "n (m^-1/3 s) ="},
    {8, 2, "INCLINACAO DOS TALUDES,"}, {8, 37, "Z (-) ="}, {8, 66, "PROFUNDIDADE PARA ESCOA. UNIFORME,"}, {8, 102, "hn (m) ="},
    {9, 2, "DECLIVIDADE DO FUNDO DO CANAL,"}, {9, 36, "Jf (-) ="}, {9, 66, "COMPRIMENTO TOTAL DO CANAL,"}, {9, 102, "LT (m) ="},
    {11, 18, "VAZAO INICIAL,"}, {11, 35, "Q0 (m3/S) = XXXX.XXX"}, {11, 72, "VELOCIDADE INICIAL, U0 (m/s) ="},
    {12, 37, "CELERIDADE DAS ONDAS DE GRAVIDADE C0 (m/s) ="},
    {14, 54, "TEMPO DE ASCENSAO,"}, {14, 78, "t' (s) ="},
    {15, 2, "DEFINICAO DO HIDROGRAMA TRIANGULAR :"}, {15, 55, "VAZAO DE PICO, QMAX (m3/s)"}, {15, 85, "="},
    {16, 54, "TEMPO DE DEPLECAO,"}, {16, 75, "t'' (s) ="},
    {18, 2, "NUMERO DE TRECHOS, NDIV ="}, {18, 40, "COMPRIMENTO DOS TRECHOS, DX (m) ="},
    {18, 90, "NUMERO DE NOS, NN=NDIV+1"}, {18, 118, "="},
    {19, 2, "PASSO DE TEMPO,"}, {19, 22, "DT (s) ="}, {19, 43, "DURACAO DOS CALCULOS,"}, {19, 66, "TMAX (s) ="},
    {19, 90, "FREQUECIA DE ESCRITA (pas)"}, {19, 119, "="},
    {21, 30, "ESTACAO 1"}, {21, 67, "ESTACAO 2"}, {21, 104, "ESTACAO 3"},
    {22, 7, "TEMPO"}, {22, 20, "NO NUMERO ="}, {22, 40, "X ="}, {22, 57, "NO NUMERO ="}, {22, 77, "X ="},
    {22, 95, "NO NUMERO ="}, {22, 115, "X"},
    {23, 9, "T"}, {23, 26, "Q"}, {23, 37, "H"}, {23, 48, "U"}, {23, 63, "Q"}, {23, 74, "H"}, {23, 85, "U"},
    {23, 100, "Q"}, {23, 111, "H"}, {23, 122, "U"},
    {24, 8, "(s)"}, {24, 24, "(m3/s)"}, {24, 36, "(m)"}, {24, 46, "(m/s)"}, {24, 61, "(m3/s)"}, {24, 73, "(m)"},
    {24, 83, "(m/s)"}, {24, 98, "(m3/s)"}, {24, 110, "(m)"}, {24, 120, "(m/s)"},
};

std::string header(const std::vector<Placed>& values) {
    std::vector<std::string> lines(headerLines, std::string(131, ' '));
    for (const Placed& p : headerTexts) lines[p.line - 1].replace(p.column - 1, std::strlen(p.text), p.text);
    for (const Placed& p : values) lines[p.line - 1].replace(p.column - 1, std::strlen(p.text), p.text);
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

TEST(MarchInTime, WholeResultsFileOfAUniformRun) {
    // The worked rectangle B = 5, Z = 0, Jf = 0.0005, n = 0.025, hn = 2 on four
    // reaches of 100 m: Qo 9.595, Uo .960, Co 4.429. Three steps of 2 s to TMAX = 6.
    RunState s = uniformState(test::rectangle, 5, 100.0f, 2.0f, 6.0f);
    s.STATION[0] = 1;
    s.STATION[1] = 3;
    s.STATION[2] = 5;
    const Marched run = march(s);

    const std::string station = "     9.595      2.000       .960";
    const std::string stations = "     " + station + "     " + station + "     " + station;
    std::string expected = header({
        {7, 45, "  5.000"}, {7, 109, " .0250"},
        {8, 45, "   .000"}, {8, 109, " 2.000"},
        {9, 45, "  .00050"}, {9, 109, " 400.000"},
        {11, 47, "   9.595"}, {11, 101, "    .960"},
        {12, 78, "   4.429"},
        {14, 85, "   100.00"}, {15, 85, "   9.595"}, {16, 85, "   200.00"},
        {18, 29, "  4"}, {18, 73, " 100.000"}, {18, 120, "  5"},
        {19, 29, "  2.000"}, {19, 73, "      6.000"}, {19, 120, "    1"},
        {22, 31, "  1"}, {22, 43, "    .000"}, {22, 68, "  3"}, {22, 80, " 200.000"},
        {22, 105, "  5"}, {22, 117, " 400.000"},
    });
    for (const char* T : {"       .00", "      2.00", "      4.00", "      6.00"}) {
        expected += "   " + std::string(T) + stations + "\r\n";
    }
    expected += "\r\n\r\n FIM NORMAL DO PROGRAMA\r\n";
    EXPECT_EQ(run.results, expected);
    // The console line is still open after the dialogue: each of the three
    // records begins with a new line, and the first character is not shown.
    EXPECT_EQ(run.console, "\r\n\r\n\r\nFIM NORMAL DO PROGRAMA");
}

// ---- A time that can no longer advance ----------------------------------------

TEST(MarchInTime, StopsWhenTheTimeCanNoLongerAdvance) {
    // DT = 2^-20: T climbs exactly to 16, where the spacing of single precision
    // is 2^-19 and 16 + DT, a tie, rounds back to 16. FREQ = 2^24 puts a row
    // on the pass of T = 16, written before the stop.
    RunState start = uniformState(test::trapezoid, 2, 10.0f, std::ldexp(1.0f, -20), 100.0f);
    start.FREQ = 1 << 24;
    test::TempDir dir;
    const std::string path = dir.file("RESULT.TXT");
    const test::ChildResult child = test::runInChild(
        [&] {
            static RunState s;
            static OutputChannel results;
            s = start;
            test::openResultsByHand(results, path);
            marchInTime(s, results);
        },
        "\n");
    EXPECT_EQ(child.exitStatus, 2);
    EXPECT_EQ(child.out,
              "\r\nERREUR ! LE TEMPS NE PEUT PLUS AVANCER :"
              "\r\nLE PAS DE TEMPS EST TROP PETIT POUR LA DUREE"
              "\r\nDEMANDEE. ESSAYER UNE DUREE PLUS COURTE"
              "\r\n"
              "\r\nFIN ANORMALE DU PROGRAMME !"
              "\r\n"
              "\r\n"
              "\r\nTAPER RETURN POUR TERMINER LE PROGRAMME."
              "\r\nStop - Program terminated.\r\n");
    const std::vector<std::string> lines = linesOf(test::readFile(path));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(headerLines + 2 + 7));
    EXPECT_EQ(lines[18].substr(119, 5), "*****");  // FREQ does not fit its field
    EXPECT_EQ(lines[headerLines].substr(0, 13), "          .00");
    EXPECT_EQ(lines[headerLines + 1].substr(0, 13), "        16.00");
    const std::vector<std::string> message(lines.begin() + headerLines + 2, lines.end());
    const std::vector<std::string> expected = {
        " ERREUR ! LE TEMPS NE PEUT PLUS AVANCER :",
        " LE PAS DE TEMPS EST TROP PETIT POUR LA DUREE",
        " DEMANDEE. ESSAYER UNE DUREE PLUS COURTE",
        "",
        " FIN ANORMALE DU PROGRAMME !",
        "",
        "",
    };
    EXPECT_EQ(message, expected);
}

}  // namespace
}  // namespace canal
