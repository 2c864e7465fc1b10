#pragma once
// Streaming reader of a results report written by canal: the 24-line header,
// the table rows one at a time, and how the run ended.

#include <array>
#include <cstddef>
#include <string>

#include "common/file_descriptor.hpp"
#include "results/shown_value.hpp"

namespace canal::results {

/// The values of the report header, each as the header shows it.
struct ReportHeader {
    ShownValue B, n, Z, hn, Jf, LT;  // channel: m, m^-1/3 s, -, m, -, m
    ShownValue Qo, Uo, Co;           // uniform flow: m3/s, m/s, m/s
    ShownValue TASC, QMAX, TDEP;     // inflow hydrograph: s, m3/s, s
    ShownValue reaches, DX, NN;      // grid: -, m, -
    ShownValue DT, TMAX, FREQ;       // time: s, s, steps
    std::array<ShownValue, 3> station;  // node numbers, in the order of the table
    std::array<ShownValue, 3> x;        // their positions, m
};

/// One table row: the time and, for each of the three stations, Q, H, U.
struct ReportRow {
    ShownValue T;                 // s
    std::array<ShownValue, 3> Q;  // m3/s
    std::array<ShownValue, 3> H;  // m
    std::array<ShownValue, 3> U;  // m/s
};

enum class RunEnd {
    normal,         // " FIM NORMAL DO PROGRAMA"
    courant,        // the Courant condition could not be kept
    negativeDepth,  // a computed depth was not positive
    timeStall,      // the time step was too small for the time to advance
    endsEarly,      // no end message: the run was interrupted
};

/// How the file ends, known once readRow has returned `end`.
struct ReportEnd {
    RunEnd how = RunEnd::endsEarly;
    bool messageComplete = true;  // false: the end message itself is cut short
    long cutRowLine = 0;          // line of a row cut short and left out, or 0
};

/// An open report. Large (it holds the read block): keep one, do not copy it.
struct ReportStream {
    static constexpr std::size_t blockSize = 1 << 16;
    static constexpr std::size_t longestLine = 4096;
    common::FileDescriptor fd;
    long lineNumber = 0;  // lines taken so far
    std::size_t begin = 0, end = 0;
    bool endOfFile = false;
    int trailerLines = 0;  // lines of the end message seen so far
    std::array<int, 8> trailer{};  // each one's place in the table of end texts
    char block[blockSize];
};

enum class ReadResult { row, end, failed };

/// Opens the report at `path` and reads its header. Returns false, with the
/// reason in `error` (without the file name), when the file cannot be opened
/// or read, or is not a results report; nothing is left open then.
bool openReport(const char* path, ReportStream& stream, ReportHeader& header, std::string& error);

/// Reads the next table row into `row`, or tells how the file ends (`end`,
/// with `how` filled in), or fails with the reason in `error` for a file that
/// cannot be read or holds a line that is neither a row nor an end message.
ReadResult readRow(ReportStream& stream, ReportRow& row, ReportEnd& how, std::string& error);

/// Closes the file of an open report.
void closeReport(ReportStream& stream);

/// Fills in the values the header shows as asterisks (too wide for their
/// fields) that follow from others it shows: LT = (NN - 1) DX (NN from NDIV
/// + 1 when it too is asterisks) and a station's x = (node - 1) DX. A derived
/// value is shown, its text with three decimals as the report's own. Tells
/// which were derived in `derivedLT` and `derivedX`; values that cannot be
/// derived stay asterisks.
void deriveHeaderValues(ReportHeader& header, bool& derivedLT, std::array<bool, 3>& derivedX);

/// The words for an end: "normal end", "Courant stop", ...
const char* describeRunEnd(RunEnd how);

}  // namespace canal::results
