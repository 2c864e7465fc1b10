// The program at a real terminal: where interactive mode differs from piped
// answers (line ends after answers, the empty line after a malformed answer
// followed by more text, the wait for Enter after an error stop).

#include <gtest/gtest.h>

#include <string>

#include "tests/util/process.hpp"

namespace {

using canal::test::PtyChild;
using canal::test::readFile;
using canal::test::TempDir;

const std::string qB = "LARGURA DE FUNDO DO CANAL ?" + std::string(18, ' ') + "B (m) = ";
const std::string qZ = "INCLINACAO DOS TALUDES ?" + std::string(21, ' ') + "m (-) = ";

TEST(Interactive, AnswersEndTheirLinesAndMalformedAnswersAreAskedAgain) {
    TempDir dir;
    PtyChild child(std::vector<std::string>{CANAL_EXE}, dir.path());
    // The two empty free-form records show as one empty line; the title follows.
    std::string start = child.readUntil(qB);
    EXPECT_EQ(start.rfind("\r\n\r\n\r\n\r\n PROGRAMA DE CALCULO PARA ESCOAEMENTOS NAO PERMANENTES\r\n", 0), 0u) << start;
    EXPECT_NE(start.find("\r\n CANAL PODE TER UMA SECAO TRAPEZOIDAL,RETANGULAR (Z=0)OU\r\n"), std::string::npos);

    // A malformed value with more text after it: its line end was not consumed,
    // so the question comes back after one empty line.
    child.type("abc def\n");
    EXPECT_EQ(child.readUntil(qB), "\r\n" + qB);
    // A malformed value alone on its line: the question comes on the very next line.
    child.type("abc\n");
    EXPECT_EQ(child.readUntil(qB), qB);
    // An accepted answer: the Enter key ended the line, the next question starts it.
    child.type("5\n");
    EXPECT_EQ(child.readUntil(qZ), qZ);
    for (const char* answer : {"0", "0.0005", "0.025", "2", "20", "60", "20", "120"}) {
        child.type(std::string(answer) + "\n");
        child.readUntil("= ");
    }
    child.readUntil("S/CR OU N = ");
    child.type("N\n");
    child.readUntil("NDIV ? = ");
    child.type("2\n");
    // DTMAX = 10 / (4.429 + .960) = 1.856 s; DT = 1 s passes the dialogue but not the
    // interior nodes, whose bound is four times tighter.
    child.readUntil("QUAL EH O VALOR DE DT (s) ? = ");
    child.type("1\n");
    child.readUntil("TMAX (s) ? = ");
    child.type("10\n");
    child.readUntil("FORMATO LIVRE =");
    child.type("1 2 3\n");
    child.readUntil("(NUMERO DE PASSOS DE TEMPO) = ");
    child.type("1\n");
    child.readUntil("NOME DO ARQUIVO DE SAIDA ? = ");
    child.type("courant.txt\n");
    const std::string stop =
        "ERREUR ! LA CONDITION DE COURANT NE PEUT PAS\r\n"
        "ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME\r\n"
        "AVEC UN PAS DE TEMPS PLUS PETIT\r\n"
        "\r\n"
        "FIN ANORMALE DU PROGRAMME !\r\n"
        "\r\n"
        "\r\n"
        "TAPER RETURN POUR TERMINER LE PROGRAMME.\r\n";
    EXPECT_EQ(child.readUntil("PROGRAMME.\r\n"), stop);
    child.type("\n");
    auto end = child.finish();
    // The error stop ends with the usual stop message but an exit status that says it failed.
    EXPECT_EQ(end.exitStatus, 2);
    EXPECT_EQ(end.out.substr(end.out.size() - 28), "Stop - Program terminated.\r\n");
    std::string results = readFile(dir.file("courant.txt"));
    EXPECT_NE(results.find("\r\n ERREUR ! LA CONDITION DE COURANT NE PEUT PAS\r\n"), std::string::npos);
    EXPECT_EQ(results.find("TAPER"), std::string::npos);
}

TEST(Interactive, ControlDOnAnEmptyLineEndsTheRunWithTheReport) {
    TempDir dir;
    PtyChild child(std::vector<std::string>{CANAL_EXE}, dir.path());
    child.readUntil(qB);
    child.type("2\n");
    child.readUntil(qZ);
    child.type("\x04");
    auto end = child.finish();
    EXPECT_EQ(end.exitStatus, 1);
    EXPECT_NE(end.out.find("\r\nrun-time error F6501: READ(CON)\r\n- "), std::string::npos) << end.out;
    std::string log = readFile(dir.file("DIALOG.DAT"));
    EXPECT_EQ(log.substr(log.size() - qZ.size() - 1), " " + qZ);
}

}  // namespace
