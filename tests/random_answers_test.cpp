// Thousands of generated answer scripts through the built program: every run
// ends with status 0 or 1, with the stop message or one failure report, and
// leaves only the dialogue log and a well-formed results file behind.

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 300;
#elif defined(CANAL_EMULATED)
constexpr int kRuns = 500;  // every run starts the emulator
#else
constexpr int kRuns = 2000;
#endif

// Answers for each question in dialogue order, good and bad mixed; chosen so
// that every run is short (at most a few hundred steps).
const std::vector<std::vector<std::string>> pools = {
    {"2", "0", "5", "-1", "abc", "1,5", "/", ",", "1e40", "0.5"},         // B
    {"1", "0", "1.5", "2#1", "x", " 2", "'1'"},                           // Z
    {"0.001", "0", "0.0005", "-0.001", "1D-3", "(1)"},                    // Jf
    {"0.02", "0.025", "0", "-0.02", "0.03", "2*"},                         // n
    {"1", "2", "0.5", "0", "-1", "1.5-1"},                                 // hn
    {"100", "20", "1000", "0", "-5", "1e4", "2+2"},                        // LT
    {"20", "0", "-10", "100", "2*5", "60"},                                // TASC
    {"6", "0", "50", "-3", "1e3"},                                         // QMAX
    {"40", "0", "-10", "200", "/"},                                        // TDEP
    {"S", "N", "n", "", "no", " N", "x"},                                  // space step
    {"4", "2", "1", "0", "101", "100", "abc", "-3", "16#A"},               // NDIV
    {"1", "0.5", "0.1", "0", "-1", "/", "99", "abc", "0.3"},               // DT
    {"4", "2", "0.5", "1", "10", "x"},                                     // TMAX
    {"1 2 3", "1 1 1", "0 1 2", "5 5 5", "1,2,3", "3*1", "1 x 3", "1 2 102", "2 /"},  // stations
    {"1", "2", "0", "100", "x", "3"},                                      // FREQ
    {"out.txt", "DIALOG.DAT", "", "out.txt", "nul"},                      // results file
};
const std::vector<std::string> garbage = {"", "zzz", "/", ",,,", "1 2 3 4 5", "'", "1*", "0*1", "#", "-"};

// The results file holds complete lines only: the 24 header lines of 131
// characters, rows of 124 characters, then at most one end message.
::testing::AssertionResult wellFormed(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < file.size()) {
        auto end = file.find("\r\n", at);
        if (end == std::string::npos) return ::testing::AssertionFailure() << "unterminated last line";
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    std::size_t i = 0;
    for (; i < lines.size() && i < 24; ++i)
        if (lines[i].size() != 131) return ::testing::AssertionFailure() << "header line " << i + 1;
    if (lines.size() < 24) return ::testing::AssertionSuccess();  // cut by a failure report
    for (; i < lines.size() && lines[i].size() == 124; ++i) {}
    std::vector<std::string> rest(lines.begin() + static_cast<long>(i), lines.end());
    const std::set<std::vector<std::string>> ends = {
        {},
        {"", "", " FIM NORMAL DO PROGRAMA"},
        {" ERREUR ! LA CONDITION DE COURANT NE PEUT PAS", " ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME",
         " AVEC UN PAS DE TEMPS PLUS PETIT", "", " FIN ANORMALE DU PROGRAMME !", "", ""},
        {" ERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !", " ESSAYER DE RELANCER LE PROGRAMME EN UTILISANT",
         " UN PAS DE TEMPS PLUS PETIT", "", " FIN ANORMALE DU PROGRAMME !", "", ""},
    };
    if (!ends.count(rest)) return ::testing::AssertionFailure() << "unexpected end after row " << i;
    return ::testing::AssertionSuccess();
}

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(d);
    }
    return names;
}

TEST(RandomAnswers, EveryRunEndsCleanly) {
    std::mt19937 random(20261222);
    const std::regex report("\r\nrun-time error (F[0-9]{4}: READ\\(CON\\)|M[0-9]{4}: MATH)\r\n- [^\r\n]+\r\n");
    int stops = 0, reports = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::string script;
        for (const auto& pool : pools) {
            while (random() % 8 == 0) script += garbage[random() % garbage.size()] + "\n";
            // Half the answers are the first, good one, so that many runs get far.
            script += (random() % 2 ? pool[0] : pool[random() % pool.size()]) + "\n";
        }
        // Some scripts get extra answers to go on with after rejections.
        int extra = static_cast<int>(random() % 12);
        for (int k = 0; k < extra; ++k) {
            const auto& pool = pools[9 + random() % (pools.size() - 9)];
            script += pool[random() % pool.size()] + "\n";
        }
        SCOPED_TRACE("script:\n" + script);
        TempDir dir;
        auto result = runExecutable({CANAL_EXE}, script, dir.path());
        ASSERT_EQ(result.signal, 0);
        ASSERT_TRUE(result.exitStatus >= 0 && result.exitStatus <= 2) << result.exitStatus;
        if (result.exitStatus != 1) {
            ++stops;
            // 0 after the normal end, 2 after an error stop of the scheme.
            const char* end = result.exitStatus == 0 ? "FIM NORMAL DO PROGRAMA" : "FIN ANORMALE DU PROGRAMME !";
            ASSERT_NE(result.out.find(end), std::string::npos);
            ASSERT_EQ(result.err, "");
            ASSERT_GE(result.out.size(), 28u);
            ASSERT_EQ(result.out.substr(result.out.size() - 28), "Stop - Program terminated.\r\n");
        } else {
            ++reports;
            ASSERT_TRUE(std::regex_match(result.err, report)) << result.err;
        }
        // Besides the log, at most the one results file, under a name the script typed.
        auto names = entries(dir.path());
        names.erase("DIALOG.DAT");
        ASSERT_LE(names.size(), 1u);
        for (const auto& name : names) {
            ASSERT_NE(script.find(name + "\n"), std::string::npos) << name;
            ASSERT_TRUE(wellFormed(readFile(dir.file(name)))) << name;
        }
    }
    // Both endings occur: the generator reaches the end of the dialogue.
    EXPECT_GT(stops, kRuns / 40) << stops << " stops, " << reports << " reports";
    std::printf("%d runs: %d stops, %d reports\n", kRuns, stops, reports);
    EXPECT_GT(reports, kRuns / 40) << stops << " stops, " << reports << " reports";
}

}  // namespace
