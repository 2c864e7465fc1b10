// The re-ask paths of the dialogue, run through the built program with piped
// answers: what the dialogue log must show after each kind of rejected answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;
using canal::test::writeFile;

// A short trapezoidal run: 4 reaches of 25 m, DTMAX about 6.47 s, 4 steps of 1 s.
const std::vector<std::string> base = {
    "2", "1", "0.001", "0.02", "1", "100",  // B Z Jf n hn LT
    "20", "6", "40",                        // TASC QMAX TDEP
    "N", "4",                               // space step: 4 reaches
    "1", "4",                               // DT TMAX
    "1 3 5", "1",                           // stations, FREQ
    "out.txt",
};
enum Line { kB, kZ, kJf, kN, kHn, kLT, kTASC, kQMAX, kTDEP, kSpace, kNDIV, kDT, kTMAX, kStations, kFREQ, kFile };

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

int count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
    return n;
}

// The answers with line `at` replaced by `lines` (several answers in its place).
std::vector<std::string> with(Line at, std::vector<std::string> lines) {
    std::vector<std::string> out(base.begin(), base.begin() + at);
    out.insert(out.end(), lines.begin(), lines.end());
    out.insert(out.end(), base.begin() + at + 1, base.end());
    return out;
}

const std::string qB = " LARGURA DE FUNDO DO CANAL ?" + std::string(18, ' ') + "B (m) = ";
const std::string qTMAX = " QUAL A DURACAO DOS CALCULOS, TMAX (s) ? = ";
const std::string qDT = " QUAL EH O VALOR DE DT (s) ? = ";
const std::string qNDIV = " QUEL EST LE NOMBRE DE TRONCONS,  NDIV ? = ";
const std::string qFREQ = " COM QUE FREQUENCIA VOCE QUER ESCREVER OS RESULTADOS ? (NUMERO DE PASSOS DE TEMPO) = ";
const std::string qFile = " NOME DO ARQUIVO DE SAIDA ? = ";
const std::string spaceStep = " LEITURA DOS DADOS RELATIVOS AO PASSO DE ESPACO, Dx :";
const std::string timeStep = " LEITURA DOS DADOS RELATIVOS AO PASSO DE TEMPO, DT :";
const std::string stations = " ESCREVA OS NUMEROS DE 3 ESTACOES EM FORMATO LIVRE =";
const std::string result = " LA VALEUR DE DX EST DONC,";

// The answers with the space step answered by `space` and 100 reaches kept or
// chosen: DX = 1 m, DTMAX about 0.26 s, interior nodes stable up to a quarter of it.
std::vector<std::string> withHundredReaches(std::vector<std::string> space) {
    std::vector<std::string> out(base.begin(), base.begin() + kSpace);
    out.insert(out.end(), space.begin(), space.end());
    for (const char* rest : {"0.05", "0.1", "1 3 101", "1", "out.txt"}) out.push_back(rest);
    return out;
}

struct Expect {
    std::string text;
    int times;
};

struct ReaskCase {
    const char* name;
    std::vector<std::string> answers;
    std::vector<Expect> log;
};

TEST(Dialogue, AsksAgainWhereEachRejectionLeads) {
    const std::vector<ReaskCase> cases = {
        {"all accepted at once", base,
         {{qB, 1}, {spaceStep, 1}, {qNDIV, 1}, {result, 1}, {timeStep, 1}, {qTMAX, 1}, {stations, 1}, {qFREQ, 1}, {qFile, 1}}},
        // A prompt record is not ended in the log: the repeated question stands on the same line.
        {"malformed B repeats its question on the same log line", with(kB, {"abc", "2"}), {{qB + qB, 1}}},
        // Piped answers: the next read resumes right after the failed item, so 'def' is read too.
        {"a value and more text after a malformed one", with(kB, {"abc def", "2"}), {{qB + qB + qB, 1}, {qB, 3}}},
        {"empty lines answer nothing", with(kB, {"", "   ", "2"}), {{qB, 1}}},
        {"NDIV 0 shows the whole space-step message again", with(kNDIV, {"0", "N", "4"}),
         {{spaceStep, 2}, {qNDIV, 2}, {result, 1}}},
        {"NDIV 101 is rejected, 100 accepted", withHundredReaches({"N", "101", "n", "100"}),
         {{spaceStep, 2}, {" VOCE TEM 101 ESTACOES AO LONGO DO CANAL;", 1}}},
        {"after a rejected NDIV an empty line keeps MAXDIV reaches", withHundredReaches({"N", "0", ""}),
         {{spaceStep, 2}, {result, 0}, {" VOCE TEM 101 ESTACOES AO LONGO DO CANAL;", 1}}},
        {"only N and n choose the number of reaches", withHundredReaches({" N"}),
         {{qNDIV, 0}, {" VOCE TEM 101 ESTACOES", 1}}},
        {"no and NAO choose it by their first letter", with(kSpace, {"NAO"}), {{qNDIV, 1}}},
        {"a malformed NDIV repeats only its question", with(kNDIV, {"4.0", "4"}), {{qNDIV + qNDIV, 1}, {spaceStep, 1}}},
        {"DT 0 shows the time-step message again", with(kDT, {"0", "1"}), {{timeStep, 2}, {qDT, 2}}},
        {"a negative DT too", with(kDT, {"-1", "1"}), {{timeStep, 2}}},
        {"DT above DTMAX too", with(kDT, {"6.5", "1"}), {{timeStep, 2}}},
        {"a malformed DT repeats only its question", with(kDT, {"x", "1"}), {{timeStep, 1}, {qDT + qDT, 1}}},
        // One reach: no interior node, so no Courant stop at DT = DTMAX.
        {"a slash keeps DT = DTMAX, which is accepted",
         {"2", "1", "0.001", "0.02", "1", "100", "20", "6", "40", "N", "1", "/", "100", "1 2 2", "1", "out.txt"},
         {{timeStep, 1}, {qDT, 1}}},
        {"TMAX below DT repeats question TMAX", with(kTMAX, {"0.5", "1"}), {{qTMAX + "\r\n\r\n" + qTMAX, 1}}},
        {"TMAX equal to DT is accepted", with(kTMAX, {"1"}), {{qTMAX, 1}}},
        {"a station 0 shows the stations message again", with(kStations, {"0 2 3", "1 3 5"}), {{stations, 2}}},
        {"a third station NN + 1 too", with(kStations, {"1 2 6", "5 5 5"}), {{stations, 2}}},
        {"a malformed station too", with(kStations, {"1 x 3", "1 1 1"}), {{stations, 2}}},
        {"stations over two lines", with(kStations, {"1", "2 3"}), {{stations, 1}}},
        {"FREQ above TMAX / DT repeats question FREQ", with(kFREQ, {"5", "4"}), {{qFREQ, 2}}},
        {"FREQ 0 too", with(kFREQ, {"0", "2"}), {{qFREQ, 2}}},
        {"DIALOG.DAT as results file asks again", with(kFile, {"DIALOG.DAT", "out.txt"}), {{qFile + "\r\n\r\n" + qFile, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto run = runExecutable({CANAL_EXE}, join(c.answers), dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::string log = readFile(dir.file("DIALOG.DAT"));
        for (const auto& e : c.log) EXPECT_EQ(count(log, e.text), e.times) << e.text;
        bool exists = false;
        std::string results = readFile(dir.file("out.txt"), &exists);
        EXPECT_TRUE(exists);
        EXPECT_NE(results.find(" FIM NORMAL DO PROGRAMA\r\n"), std::string::npos);
        // Answers are never logged.
        EXPECT_EQ(log.find("out.txt"), std::string::npos);
        EXPECT_EQ(log.find("1 3 5"), std::string::npos);
    }
}

TEST(Dialogue, AnExistingResultsFileIsLeftAloneAndAnotherNameAsked) {
    TempDir dir;
    writeFile(dir.file("old.txt"), "keep me\n");
    auto run = runExecutable({CANAL_EXE}, join(with(kFile, {"old.txt", "out.txt"})), dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("old.txt")), "keep me\n");
    EXPECT_EQ(count(readFile(dir.file("DIALOG.DAT")), qFile), 2);
}

TEST(Dialogue, AnExistingLogOfAnyLengthIsReplaced) {
    TempDir dir;
    writeFile(dir.file("DIALOG.DAT"), std::string(100000, '#'));
    auto run = runExecutable({CANAL_EXE}, join(base), dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    std::string log = readFile(dir.file("DIALOG.DAT"));
    EXPECT_EQ(log.find('#'), std::string::npos);
    // The log ends with the last question, without a line end.
    ASSERT_GE(log.size(), qFile.size());
    EXPECT_EQ(log.substr(log.size() - qFile.size()), qFile);
    EXPECT_EQ(log.substr(0, 6), " \r\n \r\n");
}

// End of input at every kind of read ends the run with the failure report,
// and the log keeps everything shown before.
TEST(Dialogue, EndOfInputAtAnyReadEndsTheRunWithTheReport) {
    struct Cut {
        const char* name;
        Line before;             // input ends before this answer
        std::string lastShown;   // the log ends with this question
    };
    const std::vector<Cut> cuts = {
        {"real", kB, qB},
        {"real after others", kLT, " COMPRIMENTO TOTAL DO CANAL ?" + std::string(16, ' ') + "LT (m) = "},
        {"space-step text", kSpace, " VOCE ESTA DE ACORDO COM ESTE VALOR ? REPONDA S/CR OU N = "},
        {"integer", kNDIV, qNDIV},
        {"three integers", kStations, stations},
        {"results file name", kFile, qFile},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> answers(base.begin(), base.begin() + c.before);
        auto run = runExecutable({CANAL_EXE}, join(answers), dir.path());
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err.rfind("\r\nrun-time error F6501: READ(CON)\r\n- ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - 2), "\r\n");
        std::string log = readFile(dir.file("DIALOG.DAT"));
        ASSERT_GE(log.size(), c.lastShown.size());
        EXPECT_EQ(log.substr(log.size() - c.lastShown.size()), c.lastShown);
        // The console line left open by the question is ended.
        EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
    }
}

}  // namespace
