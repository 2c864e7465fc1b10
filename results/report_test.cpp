// Reading a results report: header values, rows, the four end messages, files
// cut short or damaged, and files that are no report at all.

#include <gtest/gtest.h>

#include <memory>

#include "results/report.hpp"
#include "results/test_program.hpp"
#include "results/test_report.hpp"

namespace canal::results {
namespace {

using namespace test;

// What reading a whole report gives.
struct ReadBack {
    bool opened = false;
    std::string error;
    ReportHeader header;
    std::vector<ReportRow> rows;
    bool failed = false;
    ReportEnd end;
};

ReadBack readText(const std::string& text) {
    TempDir dir;
    writeFile(dir.file("report.txt"), text);
    auto stream = std::make_unique<ReportStream>();
    ReadBack r;
    r.opened = openReport(dir.file("report.txt").c_str(), *stream, r.header, r.error);
    if (!r.opened) return r;
    for (;;) {
        ReportRow row;
        ReadResult result = readRow(*stream, row, r.end, r.error);
        if (result == ReadResult::row) {
            r.rows.push_back(row);
            continue;
        }
        r.failed = result == ReadResult::failed;
        break;
    }
    closeReport(*stream);
    return r;
}

const std::array<StationValues, 3> calm = {{{9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}};

TEST(Report, ReadsTheHeaderValues) {
    HeaderTexts texts;
    texts.stations(1, 6, 6, 100);
    ReadBack r = readText(reportText({rowLine(0, calm)}, normalEnd, texts));
    ASSERT_TRUE(r.opened) << r.error;
    const ReportHeader& h = r.header;
    EXPECT_EQ(h.B.view(), "5.000");
    EXPECT_EQ(h.n.view(), "0.0250");
    EXPECT_EQ(h.Z.view(), "0.000");
    EXPECT_EQ(h.hn.view(), "2.000");
    EXPECT_EQ(h.Jf.view(), "0.00050");
    EXPECT_EQ(h.LT.view(), "1000.000");
    EXPECT_EQ(h.Qo.view(), "9.595");
    EXPECT_EQ(h.Uo.view(), "0.960");
    EXPECT_EQ(h.Co.view(), "4.429");
    EXPECT_EQ(h.TASC.view(), "300.00");
    EXPECT_EQ(h.QMAX.view(), "25.000");
    EXPECT_EQ(h.TDEP.view(), "900.00");
    EXPECT_EQ(h.reaches.view(), "10");
    EXPECT_EQ(h.DX.view(), "100.000");
    EXPECT_EQ(h.NN.view(), "11");
    EXPECT_EQ(h.DT.view(), "2.000");
    EXPECT_EQ(h.TMAX.view(), "2400.000");
    EXPECT_EQ(h.FREQ.view(), "20");
    EXPECT_EQ(h.station[0].value, 1);
    EXPECT_EQ(h.station[1].value, 6);
    EXPECT_EQ(h.station[2].value, 6);
    EXPECT_EQ(h.x[0].view(), "0.000");
    EXPECT_EQ(h.x[1].view(), "500.000");
    EXPECT_EQ(h.x[2].view(), "500.000");
}

// Each header field at the widest value it shows, which fills it from its
// first column to its last.
TEST(Report, HeaderValuesThatFillTheirFields) {
    HeaderTexts texts;
    texts.B = "999.999";
    texts.n = "1.0000";
    texts.LT = "9999.999";
    texts.QMAX = "9999.999";
    texts.TASC = "999999.99";
    texts.reaches = "998";
    texts.NN = "999";
    texts.DX = "9999.999";
    texts.DT = "999.999";
    texts.TMAX = "9999999.999";
    texts.FREQ = "12345";
    texts.station = {"  1", "500", "999"};
    texts.x = {"   0.000", "4990.000", "9980.000"};
    ReadBack r = readText(reportText({rowLine(0, calm)}, normalEnd, texts));
    ASSERT_TRUE(r.opened) << r.error;
    const ReportHeader& h = r.header;
    const std::pair<const ShownValue*, std::string_view> fields[] = {
        {&h.B, "999.999"},      {&h.n, "1.0000"},      {&h.LT, "9999.999"},         {&h.QMAX, "9999.999"},
        {&h.TASC, "999999.99"}, {&h.reaches, "998"},   {&h.NN, "999"},              {&h.DX, "9999.999"},
        {&h.DT, "999.999"},     {&h.TMAX, "9999999.999"}, {&h.FREQ, "12345"},       {&h.station[1], "500"},
        {&h.station[2], "999"}, {&h.x[1], "4990.000"}, {&h.x[2], "9980.000"},
    };
    for (auto [value, text] : fields) {
        EXPECT_TRUE(value->shown) << text;
        EXPECT_EQ(value->view(), text);
    }
    EXPECT_EQ(h.FREQ.value, 12345);
    EXPECT_EQ(h.TMAX.value, 9999999.999);
}

TEST(Report, HeaderValuesTooWideAreNotShown) {
    HeaderTexts texts;
    texts.LT = fixedText(12000, 8, 3);   // 12000.000 does not fit 8 characters
    texts.FREQ = integerText(100000, 5);
    texts.x[2] = fixedText(12000, 8, 3);
    ReadBack r = readText(reportText({rowLine(0, calm)}, normalEnd, texts));
    ASSERT_TRUE(r.opened) << r.error;
    EXPECT_EQ(texts.LT, "********");
    EXPECT_FALSE(r.header.LT.shown);
    EXPECT_FALSE(r.header.FREQ.shown);
    EXPECT_FALSE(r.header.x[2].shown);
    EXPECT_TRUE(r.header.x[1].shown);
}

TEST(Report, ReadsRowsInOrderAndTheNormalEnd) {
    std::vector<std::string> rows = floodRows();
    ReadBack r = readText(reportText(rows, normalEnd));
    ASSERT_TRUE(r.opened) << r.error;
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(r.rows.size(), rows.size());
    EXPECT_EQ(r.rows[0].T.view(), "0.00");
    EXPECT_EQ(r.rows[7].T.view(), "280.00");
    EXPECT_EQ(r.rows[7].Q[0].view(), "25.000");
    EXPECT_EQ(r.rows[10].Q[1].view(), "22.500");
    EXPECT_EQ(r.rows[13].Q[2].view(), "20.000");
    EXPECT_EQ(r.rows[20].T.view(), "800.00");
    EXPECT_EQ(r.end.how, RunEnd::normal);
    EXPECT_TRUE(r.end.messageComplete);
    EXPECT_EQ(r.end.cutRowLine, 0);
}

TEST(Report, TellsEachEndMessage) {
    const std::pair<const std::vector<std::string>*, RunEnd> ends[] = {
        {&normalEnd, RunEnd::normal},
        {&courantEnd, RunEnd::courant},
        {&negativeDepthEnd, RunEnd::negativeDepth},
        {&timeStallEnd, RunEnd::timeStall},
    };
    for (auto [lines, how] : ends) {
        SCOPED_TRACE(describeRunEnd(how));
        ReadBack r = readText(reportText({rowLine(0, calm), rowLine(2, calm)}, *lines));
        ASSERT_TRUE(r.opened) << r.error;
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.rows.size(), 2u);
        EXPECT_EQ(r.end.how, how);
        EXPECT_TRUE(r.end.messageComplete);

        // The same message cut after its first line: the run was interrupted
        // while it was written (an error message is known by its first line,
        // the normal end only by its text after the two empty lines).
        std::vector<std::string> cut(lines->begin(), lines->begin() + (how == RunEnd::normal ? 2 : 1));
        r = readText(reportText({rowLine(0, calm)}, cut));
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.end.how, how == RunEnd::normal ? RunEnd::endsEarly : how);
        EXPECT_FALSE(how != RunEnd::normal && r.end.messageComplete);
    }
}

TEST(Report, FileCutInTheMiddleOfARowKeepsTheCompleteRows) {
    std::vector<std::string> rows = floodRows();
    std::string text = reportText({rows.begin(), rows.begin() + 5}, {});
    for (std::size_t cut : {1u, 3u, 60u, 123u}) {
        SCOPED_TRACE(cut);
        ReadBack r = readText(text + rows[5].substr(0, cut));
        ASSERT_TRUE(r.opened) << r.error;
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.rows.size(), 5u);
        EXPECT_EQ(r.end.how, RunEnd::endsEarly);
        EXPECT_EQ(r.end.cutRowLine, 24 + 6);
    }
    // Cut right after a line end: every row is whole, only the end is missing.
    ReadBack r = readText(text);
    EXPECT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.end.how, RunEnd::endsEarly);
    EXPECT_EQ(r.end.cutRowLine, 0);
    // A whole row that lacks only its line end, or only its LF, is still a row.
    for (const char* end : {"", "\r"}) {
        r = readText(text + rows[5] + end);
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.rows.size(), 6u);
        EXPECT_EQ(r.end.how, RunEnd::endsEarly);
        EXPECT_EQ(r.end.cutRowLine, 0);
    }
}

TEST(Report, EndMessageCutInsideALine) {
    ReadBack r = readText(reportText({rowLine(0, calm)}, {courantEnd[0], courantEnd[1]}) + " AVEC UN PAS");
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.end.how, RunEnd::courant);
    EXPECT_FALSE(r.end.messageComplete);
    // The normal-end text without its line end, or cut between its CR and
    // its LF, is a complete normal end; cut inside its text it is a normal
    // end whose message is cut short.
    std::string text = reportText({rowLine(0, calm)}, normalEnd);
    const std::pair<std::size_t, bool> cuts[] = {{2, true}, {1, true}, {3, false}, {12, false}};
    for (auto [cut, complete] : cuts) {
        SCOPED_TRACE(std::to_string(cut) + " bytes cut off");
        r = readText(text.substr(0, text.size() - cut));
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.end.how, RunEnd::normal);
        EXPECT_EQ(r.end.messageComplete, complete);
    }
}

TEST(Report, AsterisksInRowsAreValuesNotShown) {
    std::array<StationValues, 3> wide = calm;
    wide[1].Q = 1234567.0;  // 1234567.000 is eleven characters
    wide[2].U = -123456.0;
    std::string row = rowLine(1234.5, wide);
    ASSERT_EQ(row.substr(55, 10), "**********");
    ReadBack r = readText(reportText({row}, normalEnd));
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].T.view(), "1234.50");
    EXPECT_FALSE(r.rows[0].Q[1].shown);
    EXPECT_FALSE(r.rows[0].U[2].shown);
    EXPECT_TRUE(r.rows[0].H[1].shown);
    EXPECT_EQ(r.rows[0].Q[2].view(), "9.595");
}

TEST(Report, AcceptsLineEndsWithoutCarriageReturn) {
    std::string text = reportText(floodRows(), normalEnd);
    std::string lf;
    for (char c : text)
        if (c != '\r') lf += c;
    ReadBack r = readText(lf);
    ASSERT_TRUE(r.opened) << r.error;
    EXPECT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.rows.size(), 21u);
    EXPECT_EQ(r.end.how, RunEnd::normal);
}

TEST(Report, RefusesFilesThatAreNoReport) {
    std::vector<std::string> header = headerLines();
    std::string damagedLayout = reportText({}, normalEnd);
    damagedLayout.replace(damagedLayout.find("ESTACAO 1"), 9, "STATION 1");
    std::string noValue = reportText({}, normalEnd);
    noValue.replace(noValue.find(" 5.000"), 6, "  five");
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty file, not a results report"},
        {"time,Q\n0,1\n", "not a results report (it does not begin with the report title)"},
        {"no line end at all", "not a results report (it does not begin with the report title)"},
        {joinLines({header.begin(), header.begin() + 10}), "the report header is cut short after line 10 of 24"},
        {joinLines({header.begin(), header.begin() + 23}), "the report header is cut short after line 23 of 24"},
        {joinLines(header).substr(0, joinLines(header).size() - 2),
         "the report header is cut short after line 23 of 24"},
        {damagedLayout, "not a results report (line 21 of its header differs from the report layout)"},
        {noValue, "not a results report (line 7 holds no value of B)"},
        {std::string(10000, 'x'), "line 1 is longer than any line of a results report"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        ReadBack r = readText(text);
        EXPECT_FALSE(r.opened);
        EXPECT_EQ(r.error, reason);
    }
}

// The longest line that is read as a line (and then found to be no row) and
// the next length, refused as too long, on every side of the end of the
// first block read: the line before it, inside it, across it with its line
// end or only its LF in the next block.
TEST(Report, TheLineLengthLimitHoldsAcrossTheReadBlocks) {
    const std::size_t block = ReportStream::blockSize, longest = ReportStream::longestLine;
    const std::string header = joinLines(headerLines());
    const std::array<StationValues, 3> calm = {{{9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}, {9.595, 2.0, 0.96}}};
    const std::string row = rowLine(0, calm);
    for (std::size_t length : {longest, longest + 1}) {
        for (const char* lineEnd : {"\r\n", "\n"}) {
            // How many bytes of the long line (with its line end) come before
            // the end of the first block.
            for (std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{2}, longest / 2, length - 1, length,
                                       length + 1, length + 2, longest + 3}) {
                SCOPED_TRACE(std::to_string(length) + (lineEnd[0] == '\r' ? " CR LF, " : " LF, ") +
                             std::to_string(before) + " bytes before the end of the block");
                // Rows of 126 (CR LF) or 125 bytes (LF) up to the long line.
                const std::size_t rowBytes = block - before - header.size();
                const std::size_t rows = rowBytes / 125, withCr = rowBytes - 125 * rows;
                ASSERT_LE(withCr, rows);
                std::string text = header;
                for (std::size_t i = 0; i < rows; ++i) text += row + (i < withCr ? "\r\n" : "\n");
                ASSERT_EQ(text.size(), block - before);
                text += std::string(length, 'x') + lineEnd + joinLines(normalEnd);
                ReadBack r = readText(text);
                ASSERT_TRUE(r.opened) << r.error;
                EXPECT_TRUE(r.failed);
                EXPECT_EQ(r.rows.size(), rows);
                const std::string line = "line " + std::to_string(24 + rows + 1);
                EXPECT_EQ(r.error, length > longest ? line + " is longer than any line of a results report"
                                                    : line + " is neither a table row nor part of an end message");
            }
        }
        // The same line last, without a line end.
        SCOPED_TRACE(std::to_string(length) + " at the end of the file");
        ReadBack r = readText(header + row + "\r\n" + std::string(length, 'x'));
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, length > longest ? "line 26 is longer than any line of a results report"
                                            : "line 26 is neither a table row nor part of an end message");
    }
}

// A row that crosses the end of the first block read, at every byte of it
// and of its line end, is read whole, and so is every row before and after.
TEST(Report, ARowAcrossTheEndOfABlockIsReadWhole) {
    const std::size_t block = ReportStream::blockSize;
    const std::string header = joinLines(headerLines());
    auto rowAt = [](std::size_t i) {
        const double Q = 9.595 + static_cast<double>(i % 97) * 0.25;
        return rowLine(2.0 * static_cast<double>(i), {{{Q, 2.0, 0.96}, {Q + 1, 2.5, 0.97}, {Q + 2, 3.0, 0.98}}});
    };
    for (std::size_t before = 0; before <= 126; ++before) {
        SCOPED_TRACE(std::to_string(before) + " bytes of the row before the end of the block");
        // Rows of 126 (CR LF) or 125 bytes (LF) up to the row that crosses.
        const std::size_t rowBytes = block - before - header.size();
        const std::size_t rows = rowBytes / 125, withCr = rowBytes - 125 * rows;
        std::string text = header;
        for (std::size_t i = 0; i < rows; ++i) text += rowAt(i) + (i < withCr ? "\r\n" : "\n");
        ASSERT_EQ(text.size(), block - before);
        for (std::size_t i = rows; i < rows + 5; ++i) text += rowAt(i) + "\r\n";
        ReadBack r = readText(text + joinLines(normalEnd));
        ASSERT_TRUE(r.opened) << r.error;
        ASSERT_FALSE(r.failed) << r.error;
        ASSERT_EQ(r.rows.size(), rows + 5);
        EXPECT_EQ(r.end.how, RunEnd::normal);
        for (std::size_t i = rows - 2; i < rows + 5; ++i) {
            const std::string line = rowAt(i);
            EXPECT_EQ(r.rows[i].T.view(), line.substr(3, 10).substr(line.substr(3, 10).find_first_not_of(' ')));
            EXPECT_EQ(r.rows[i].U[2].view(), "0" + line.substr(114, 10).substr(line.substr(114, 10).find('.')));
        }
    }
}

// The whole header and nothing more is a report of no rows, cut short.
TEST(Report, TheWholeHeaderAloneIsAReport) {
    ReadBack r = readText(joinLines(headerLines()));
    ASSERT_TRUE(r.opened) << r.error;
    EXPECT_FALSE(r.failed) << r.error;
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.end.how, RunEnd::endsEarly);
}

TEST(Report, FailsOnALineThatIsNeitherRowNorEnd) {
    std::vector<std::string> rows = floodRows();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{rows[0], "   garbage", rows[1]}, "line 26 is neither a table row nor part of an end message"},
        {{rows[0], rows[1].substr(0, 60) + "x" + rows[1].substr(61)},
         "line 26 is neither a table row nor part of an end message"},
        {{rows[0], "", "", rows[1]}, "line 28 is neither a table row nor part of an end message"},
        // A digit where a row has a blank: before the time, before a
        // station's Q, between its Q and H, between its H and U.
        {{rows[0], "7" + rows[1].substr(1)}, "line 26 is neither a table row nor part of an end message"},
        {{rows[0], rows[1].substr(0, 54) + "7" + rows[1].substr(55)},
         "line 26 is neither a table row nor part of an end message"},
        {{rows[0], rows[1].substr(0, 65) + "7" + rows[1].substr(66)},
         "line 26 is neither a table row nor part of an end message"},
        {{rows[0], rows[1].substr(0, 76) + "7" + rows[1].substr(77)},
         "line 26 is neither a table row nor part of an end message"},
    };
    for (const auto& [lines, reason] : cases) {
        ReadBack r = readText(reportText(lines, normalEnd));
        ASSERT_TRUE(r.opened) << r.error;
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, reason);
    }
    // Blank lines after an error message: the eighth line of an end is no
    // end message, a ninth is told as following it.
    std::vector<std::string> longer = courantEnd;
    longer.push_back("");
    ReadBack past = readText(reportText({rows[0]}, longer));
    EXPECT_TRUE(past.failed);
    EXPECT_EQ(past.error, "line 33 is neither a table row nor part of an end message");
    longer.push_back("");
    past = readText(reportText({rows[0]}, longer));
    EXPECT_TRUE(past.failed);
    EXPECT_EQ(past.error, "line 34 follows the end message");
    // Text or an empty line after a whole normal end.
    for (const char* after : {"more\r\n", "\r\n"}) {
        ReadBack r = readText(reportText({rows[0]}, normalEnd) + after);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.error, "line 29 is neither a table row nor part of an end message");
    }
}

TEST(Report, TellsWhyAFileCannotBeOpened) {
    TempDir dir;
    auto stream = std::make_unique<ReportStream>();
    ReportHeader header;
    std::string error;
    EXPECT_FALSE(openReport(dir.file("missing.txt").c_str(), *stream, header, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(openReport(dir.path().c_str(), *stream, header, error));
    EXPECT_EQ(error, "Is a directory");
}

}  // namespace
}  // namespace canal::results
