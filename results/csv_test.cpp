// The CSV export, read back: one line per station and time, empty cells for
// asterisks, and conversion of a large report in constant memory.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cmath>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "results/csv.hpp"
#include "results/test_program.hpp"
#include "results/test_report.hpp"
#include "tests/util/process.hpp"

namespace canal::results {
namespace {

using namespace test;

using Table = std::vector<std::vector<std::string>>;

// Reads CSV text back (no quoted cells are expected); fails the test on a line
// not ended by LF, the platform's line end.
Table readCsv(const std::string& text) {
    Table table;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "a line without LF at byte " << at;
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find('"'), std::string::npos);
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (;;) {
            std::size_t comma = line.find(',', from);
            cells.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        table.push_back(cells);
        at = end + 1;
    }
    return table;
}

TEST(Csv, OneLinePerStationAndTimeReadBack) {
    TempDir dir;
    HeaderTexts texts;
    texts.stations(1, 6, 6, 100);
    std::vector<std::string> rows = floodRows();
    writeFile(dir.file("r.txt"), reportText(rows, courantEnd, texts));
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file("r.csv")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    Table t = readCsv(readFile(dir.file("r.csv")));
    ASSERT_EQ(t.size(), 1 + 3 * rows.size());
    EXPECT_EQ(t[0], (std::vector<std::string>{"time_s", "station", "node", "x_m", "Q_m3s", "H_m", "U_ms"}));
    // Row 7 (T = 280 s) holds the upstream peak; the repeated node 6 keeps its
    // own station number.
    EXPECT_EQ(t[1 + 3 * 7], (std::vector<std::string>{"280.00", "1", "1", "0.000", "25.000", "2.770", "1.114"}));
    EXPECT_EQ(std::vector<std::string>(t[2 + 3 * 7].begin(), t[2 + 3 * 7].begin() + 5),
              (std::vector<std::string>{"280.00", "2", "6", "500.000", "17.700"}));
    EXPECT_EQ(std::vector<std::string>(t[3 + 3 * 7].begin(), t[3 + 3 * 7].begin() + 5),
              (std::vector<std::string>{"280.00", "3", "6", "500.000", "10.400"}));
    for (std::size_t i = 1; i < t.size(); ++i) {
        ASSERT_EQ(t[i].size(), 7u) << i;
        EXPECT_EQ(t[i][0], t[1 + 3 * ((i - 1) / 3)][0]) << "the three stations of a row share its time";
        // Every number reads back whole as a decimal with a digit before the point.
        for (std::size_t c : {0u, 3u, 4u, 5u, 6u}) {
            char* end = nullptr;
            std::strtod(t[i][c].c_str(), &end);
            EXPECT_TRUE(*end == '\0' && !t[i][c].empty() && t[i][c][0] != '.') << t[i][c];
        }
    }
}

TEST(Csv, AsterisksBecomeEmptyCellsCountedInOneWarning) {
    TempDir dir;
    HeaderTexts texts;
    texts.x[2] = std::string(8, '*');  // too wide for the header, derived: (11 - 1) x 100 m
    std::array<StationValues, 3> s = {{{9.595, 2.0, 0.96}, {1234567.0, 2.0, 0.96}, {9.595, 2.0, -123456.0}}};
    writeFile(dir.file("r.txt"), reportText({rowLine(0, s), rowLine(12345678.0, s)}, normalEnd, texts));
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Per row: Q of station 2 and U of station 3; the second row's time
    // (12345678.00) is too wide as well, on its three lines: 2 x 2 + 3 cells.
    // The position x of station 3 is computed, not left empty.
    EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") +
                           ": 7 cells are left empty: the report shows asterisks there (values too wide for "
                           "their fields)\n");
    Table t = readCsv(run.out);
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[2], (std::vector<std::string>{"0.00", "2", "6", "500.000", "", "2.000", "0.960"}));
    EXPECT_EQ(t[3], (std::vector<std::string>{"0.00", "3", "11", "1000.000", "9.595", "2.000", ""}));
    EXPECT_EQ(t[4], (std::vector<std::string>{"", "1", "1", "0.000", "9.595", "2.000", "0.960"}));
}

// With DX shown as asterisks too, a position x shown so cannot be computed:
// its cell is empty on every line of its station, and counted.
TEST(Csv, APositionThatCannotBeComputedIsAnEmptyCellCounted) {
    TempDir dir;
    HeaderTexts texts;
    texts.DX = std::string(8, '*');
    texts.x[2] = std::string(8, '*');
    const std::array<StationValues, 3> calm = {{{9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}};
    const std::pair<std::size_t, std::string> cases[] = {{1, "1 cell is"}, {2, "2 cells are"}};
    for (const auto& [rows, count] : cases) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < rows; ++i) lines.push_back(rowLine(2.0 * static_cast<double>(i), calm));
        writeFile(dir.file("r.txt"), reportText(lines, normalEnd, texts));
        auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt")});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") + ": " + count +
                               " left empty: the report shows asterisks there (values too wide for their fields)\n");
        Table t = readCsv(run.out);
        ASSERT_EQ(t.size(), 1 + 3 * rows);
        EXPECT_EQ(t[3], (std::vector<std::string>{"0.00", "3", "11", "", "9.595", "2.000", "0.960"}));
        EXPECT_EQ(t[2], (std::vector<std::string>{"0.00", "2", "6", "500.000", "9.595", "2.000", "0.960"}));
    }
}

TEST(Csv, ReportCutShortStillConverts) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    std::string text = reportText({rows.begin(), rows.begin() + 4}, {}) + rows[4].substr(0, 50);
    writeFile(dir.file("r.txt"), text);
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readCsv(run.out).size(), 1u + 3 * 4);
}

TEST(Csv, DamagedLineFailsNamingTheFile) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    writeFile(dir.file("r.txt"), reportText({rows[0], "   this is no row", rows[1]}, normalEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file("r.csv")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "canal-results: " + dir.file("r.txt") +
                           ": line 26 is neither a table row nor part of an end message\n");
}

// A field of the report as a CSV cell: its blanks off, a 0 before a point
// that leads, empty for asterisks.
std::string cellOf(const std::string& field) {
    std::string cell = field.substr(field.find_first_not_of(' '));
    if (cell.starts_with('*')) return "";
    if (cell.starts_with('.')) cell.insert(0, "0");
    if (cell.starts_with("-.")) cell.insert(1, "0");
    return cell;
}

// A conversion of many output blocks, its lines of varying lengths, comes out
// byte for byte: no line lost, doubled or cut where a block is written.
TEST(Csv, AConversionOfManyBlocksIsWhole) {
    TempDir dir;
    std::vector<std::string> rows;
    std::string expected = "time_s,station,node,x_m,Q_m3s,H_m,U_ms\n";
    const char* const stations[3] = {",1,1,0.000,", ",2,6,500.000,", ",3,11,1000.000,"};
    for (int i = 0; i < 3000; ++i) {
        // Values from one to seven digits before the point (seven are too
        // wide: asterisks), some below one.
        const double scale = std::pow(10.0, i % 7);
        std::array<StationValues, 3> s = {{{0.5 * scale, 0.125 * (i % 9), -0.25 * (i % 5)},
                                            {1.0 + i, 2.5, 0.96},
                                            {scale, 0.001 * i, 1.0}}};
        const std::string row = rowLine(2.0 * i, s);
        rows.push_back(row);
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t at = 18 + 37 * k;
            expected += cellOf(row.substr(3, 10)) + stations[k] + cellOf(row.substr(at, 10)) + "," +
                        cellOf(row.substr(at + 11, 10)) + "," + cellOf(row.substr(at + 22, 10)) + "\n";
        }
    }
    writeFile(dir.file("r.txt"), reportText(rows, normalEnd));
    auto run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt"), "-o", dir.file("r.csv")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string csv = readFile(dir.file("r.csv"));
    EXPECT_GT(csv.size(), 4u * 65536);
    EXPECT_EQ(csv.size(), expected.size());
    EXPECT_TRUE(csv == expected) << "the CSV differs from the report's values";
    // Standard output the same.
    run = runExecutable({CANAL_RESULTS_EXE, "csv", dir.file("r.txt")});
    EXPECT_TRUE(run.out == expected);
}

TEST(Csv, LargeReportConvertsInConstantMemory) {
    TempDir dir;
    std::vector<std::string> rows = floodRows();
    std::string block;
    for (int i = 0; i < 100; ++i)
        for (const std::string& row : rows) block += row + "\r\n";
    // 2100 rows, then a hundred times as many (210 000 rows, about 26 MB):
    // the same memory, within a little noise.
    expectFlatMemory(dir, "csv", block, 1, 100);
}

}  // namespace
}  // namespace canal::results
