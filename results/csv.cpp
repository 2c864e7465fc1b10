/*
 * Turns report rows into CSV text, three lines per row, one for each station. The cells that stay
 * the same for a station are built once before the loop; each row read then goes to the summary
 * builder and is assembled in a local buffer, handed to the output in one call. Write failures are
 * not seen here: the output keeps the first one until closeOutput reports it.
 */
#include "results/csv.hpp"

#include <cstring>

namespace canal::results {
namespace {

// The cells of one line that do not change from row to row:
// ",station,node,x_m," for one station.
struct StationCells {
    // Five characters are fixed, which leaves 43 for the node and x texts; put checks no bounds.
    char text[48];
    std::size_t length = 0;
    int empty = 0;
};

char* put(char* to, std::string_view text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

StationCells stationCells(const ReportHeader& header, int k) {
    StationCells cells;
    char* to = cells.text;
    *to++ = ',';
    *to++ = static_cast<char>('1' + k);
    *to++ = ',';
    to = put(to, header.station[k].view());
    *to++ = ',';
    to = put(to, header.x[k].view());
    *to++ = ',';
    cells.length = static_cast<std::size_t>(to - cells.text);
    cells.empty = (header.station[k].shown ? 0 : 1) + (header.x[k].shown ? 0 : 1);
    return cells;
}

}  // namespace

bool convertToCsv(ReportStream& stream, SummaryBuilder& figures, OutputFile& out, CsvCounts& counts,
                  ReportEnd& how, std::string& error) {
    const ReportHeader& header = figures.header();
    StationCells cells[3] = {stationCells(header, 0), stationCells(header, 1), stationCells(header, 2)};
    writeBytes(out, csvHeader);
    writeBytes(out, lineEnd);

    ReportRow row;
    // Three lines of at most 2 + 15 + 48 + 3 * 16 characters each.
    char lines[3 * 128];
    for (;;) {
        ReadResult result = readRow(stream, row, how, error);
        if (result == ReadResult::failed) return false;
        if (result == ReadResult::end) return true;
        ++counts.rows;
        figures.addRow(row);
        long empty = 0;
        char* to = lines;
        for (int k = 0; k < 3; ++k) {
            to = put(to, row.T.view());
            // The length goes along because the text has no terminating null.
            to = put(to, {cells[k].text, cells[k].length});
            to = put(to, row.Q[k].view());
            *to++ = ',';
            to = put(to, row.H[k].view());
            *to++ = ',';
            to = put(to, row.U[k].view());
            to = put(to, lineEnd);
            // A hidden time counts on all three lines, a hidden x once per row.
            empty += cells[k].empty + !row.T.shown + !row.Q[k].shown + !row.H[k].shown + !row.U[k].shown;
        }
        counts.emptyCells += empty;
        writeBytes(out, {lines, static_cast<std::size_t>(to - lines)});
    }
}

}  // namespace canal::results
