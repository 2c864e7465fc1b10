#include "results/report.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace canal::results {
namespace {

using namespace std::string_view_literals;

constexpr int headerLines = 24;
constexpr std::size_t rowWidth = 124;

// The texts that may follow the table, and the four ways they combine.
constexpr std::string_view endTexts[] = {
    ""sv,
    " FIM NORMAL DO PROGRAMA"sv,
    " FIN ANORMALE DU PROGRAMME !"sv,
    " ERREUR ! LA CONDITION DE COURANT NE PEUT PAS"sv,
    " ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME"sv,
    " AVEC UN PAS DE TEMPS PLUS PETIT"sv,
    " ERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !"sv,
    " ESSAYER DE RELANCER LE PROGRAMME EN UTILISANT"sv,
    " UN PAS DE TEMPS PLUS PETIT"sv,
    " ERREUR ! LE TEMPS NE PEUT PLUS AVANCER :"sv,
    " LE PAS DE TEMPS EST TROP PETIT POUR LA DUREE"sv,
    " DEMANDEE. ESSAYER UNE DUREE PLUS COURTE"sv,
};
constexpr int endTextCount = static_cast<int>(std::size(endTexts));

struct EndMessage {
    RunEnd how;
    int length;
    int texts[7];  // places in endTexts
};

constexpr EndMessage endMessages[] = {
    {RunEnd::normal, 3, {0, 0, 1}},
    {RunEnd::courant, 7, {3, 4, 5, 0, 2, 0, 0}},
    {RunEnd::negativeDepth, 7, {6, 7, 8, 0, 2, 0, 0}},
    {RunEnd::timeStall, 7, {9, 10, 11, 0, 2, 0, 0}},
};

// Fixed texts of the header template that tell a report from another file
// (line, 1-based column, text).
struct TemplateText {
    int line;
    int column;
    std::string_view text;
};

constexpr TemplateText layoutChecks[] = {
    {1, 30, "RESULTADO DOS CALCULOS DO ESCOUAMENTO NAO PERMANENTE COM O METODO EXPLICITO"sv},
    {5, 39, "DADOS RELATIVOS AO CANAL E AO ESCOAMENTO UNIFORME"sv},
    {7, 2, "LARGURA DO FUNDO DO CANAL,"sv},
    {18, 2, "NUMERO DE TRECHOS, NDIV ="sv},
    {19, 2, "PASSO DE TEMPO,"sv},
    {21, 30, "ESTACAO 1"sv},
    {22, 7, "TEMPO"sv},
    {22, 20, "NO NUMERO ="sv},
    {23, 9, "T"sv},
    {24, 24, "(m3/s)"sv},
};

enum class FieldKind { fixed, integer };

// Where each header value stands (line, 1-based column, width).
struct HeaderField {
    int line;
    int column;
    int width;
    FieldKind kind;
    ShownValue ReportHeader::*value;
    const char* name;
};

constexpr HeaderField headerFields[] = {
    {7, 45, 7, FieldKind::fixed, &ReportHeader::B, "B"},
    {7, 109, 6, FieldKind::fixed, &ReportHeader::n, "n"},
    {8, 45, 7, FieldKind::fixed, &ReportHeader::Z, "Z"},
    {8, 109, 6, FieldKind::fixed, &ReportHeader::hn, "hn"},
    {9, 45, 8, FieldKind::fixed, &ReportHeader::Jf, "Jf"},
    {9, 109, 8, FieldKind::fixed, &ReportHeader::LT, "LT"},
    {11, 47, 8, FieldKind::fixed, &ReportHeader::Qo, "Q0"},
    {11, 101, 8, FieldKind::fixed, &ReportHeader::Uo, "U0"},
    {12, 78, 8, FieldKind::fixed, &ReportHeader::Co, "C0"},
    {14, 85, 9, FieldKind::fixed, &ReportHeader::TASC, "t'"},
    {15, 85, 8, FieldKind::fixed, &ReportHeader::QMAX, "QMAX"},
    {16, 85, 9, FieldKind::fixed, &ReportHeader::TDEP, "t''"},
    {18, 29, 3, FieldKind::integer, &ReportHeader::reaches, "NDIV"},
    {18, 73, 8, FieldKind::fixed, &ReportHeader::DX, "DX"},
    {18, 120, 3, FieldKind::integer, &ReportHeader::NN, "NN"},
    {19, 29, 7, FieldKind::fixed, &ReportHeader::DT, "DT"},
    {19, 73, 11, FieldKind::fixed, &ReportHeader::TMAX, "TMAX"},
    {19, 120, 5, FieldKind::integer, &ReportHeader::FREQ, "FREQ"},
};

// The stations of line 22: node number and position of each.
constexpr int stationColumn[3] = {31, 68, 105};
constexpr int positionColumn[3] = {43, 80, 117};

// Columns (0-based) of the fields of a row: T, then Q, H, U of each station.
constexpr std::size_t timeAt = 3, timeWidth = 10;
constexpr std::size_t stationAt = 18, stationStride = 37, valueStride = 11, valueWidth = 10;

enum class LineStatus { line, endOfFile, failed };

std::string systemReason() { return std::strerror(errno); }

bool tooLong(const ReportStream& s, std::size_t length, std::string& error) {
    if (length <= ReportStream::longestLine) return false;
    error = "line " + std::to_string(s.lineNumber + 1) + " is longer than any line of a results report";
    return true;
}

// Takes the next line, its line end removed (CR LF or a lone LF); a last line
// without a line end is given with `terminated` false. A line longer than
// longestLine (its line end left out) fails, wherever it falls in the blocks
// read.
LineStatus nextLine(ReportStream& s, std::string_view& line, bool& terminated, std::string& error) {
    for (;;) {
        const char* start = s.block + s.begin;
        std::size_t held = s.end - s.begin;
        if (const void* lf = std::memchr(start, '\n', held)) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            const std::size_t taken = length + 1;
            if (length > 0 && start[length - 1] == '\r') --length;
            if (tooLong(s, length, error)) return LineStatus::failed;
            s.begin += taken;
            line = {start, length};
            terminated = true;
            ++s.lineNumber;
            return LineStatus::line;
        }
        // Without its line end yet: one more byte may be the CR of a CR LF.
        if (held > ReportStream::longestLine + 1) {
            tooLong(s, held, error);
            return LineStatus::failed;
        }
        if (s.endOfFile) {
            if (held == 0) return LineStatus::endOfFile;
            if (start[held - 1] == '\r') --held;
            if (tooLong(s, held, error)) return LineStatus::failed;
            s.begin = s.end;
            line = {start, held};
            terminated = false;
            ++s.lineNumber;
            return LineStatus::line;
        }
        if (s.begin > 0) {
            std::memmove(s.block, start, held);
            s.begin = 0;
            s.end = held;
        }
        ssize_t got = ::read(s.fd.get(), s.block + s.end, ReportStream::blockSize - s.end);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = systemReason();
            return LineStatus::failed;
        }
        if (got == 0) s.endOfFile = true;
        s.end += static_cast<std::size_t>(got);
    }
}

// The characters of a header line from a 1-based column on, blanks past its end.
std::string_view spanOf(std::string_view line, int column, int width, char (&copy)[32]) {
    for (int i = 0; i < width; ++i) {
        std::size_t at = static_cast<std::size_t>(column - 1 + i);
        copy[i] = at < line.size() ? line[at] : ' ';
    }
    return {copy, static_cast<std::size_t>(width)};
}

bool readHeaderField(std::string_view line, int column, int width, FieldKind kind, ShownValue& out) {
    char copy[32];
    std::string_view field = spanOf(line, column, width, copy);
    return kind == FieldKind::fixed ? readFixedField(field, out) : readIntegerField(field, out);
}

// Whether a header line holds the text of the template at its column.
bool begins(std::string_view line, const TemplateText& check) {
    std::size_t at = static_cast<std::size_t>(check.column - 1);
    return line.size() >= at + check.text.size() && line.substr(at, check.text.size()) == check.text;
}

bool readHeader(ReportStream& s, ReportHeader& header, std::string& error) {
    // The header is small: keep its lines while they are read.
    std::string lines[headerLines];
    for (int i = 0; i < headerLines; ++i) {
        std::string_view line;
        bool terminated = false;
        LineStatus status = nextLine(s, line, terminated, error);
        if (status == LineStatus::failed) return false;
        if (i == 0 && status == LineStatus::endOfFile) {
            error = "empty file, not a results report";
            return false;
        }
        // The title tells a report from any other file before anything else.
        if (i == 0 && !begins(line, layoutChecks[0])) {
            error = "not a results report (it does not begin with the report title)";
            return false;
        }
        if (status == LineStatus::endOfFile || !terminated) {
            error = "the report header is cut short after line " + std::to_string(i) + " of 24";
            return false;
        }
        lines[i] = line;
    }
    for (const TemplateText& check : layoutChecks) {
        if (!begins(lines[check.line - 1], check)) {
            error = "not a results report (line " + std::to_string(check.line) +
                    " of its header differs from the report layout)";
            return false;
        }
    }
    for (const HeaderField& f : headerFields) {
        if (!readHeaderField(lines[f.line - 1], f.column, f.width, f.kind, header.*f.value)) {
            error = "not a results report (line " + std::to_string(f.line) + " holds no value of " + f.name + ")";
            return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!readHeaderField(lines[21], stationColumn[k], 3, FieldKind::integer, header.station[k]) ||
            !readHeaderField(lines[21], positionColumn[k], 8, FieldKind::fixed, header.x[k])) {
            error = "not a results report (line 22 holds no node number or position of station " +
                    std::to_string(k + 1) + ")";
            return false;
        }
    }
    return true;
}

bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Reads a line of 124 characters as a table row; false when it is not one.
bool readTableRow(std::string_view line, ReportRow& row) {
    if (line.size() != rowWidth || !isBlank(line.substr(0, timeAt))) return false;
    if (!readFixedField(line.substr(timeAt, timeWidth), row.T)) return false;
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t at = stationAt + k * stationStride;
        if (!isBlank(line.substr(at - 5, 5)) || line[at + 10] != ' ' || line[at + 21] != ' ') return false;
        if (!readFixedField(line.substr(at, valueWidth), row.Q[k]) ||
            !readFixedField(line.substr(at + valueStride, valueWidth), row.H[k]) ||
            !readFixedField(line.substr(at + 2 * valueStride, valueWidth), row.U[k]))
            return false;
    }
    return true;
}

// Whether the lines of the end message seen so far, and a last partial line
// when given, begin the message `m`.
bool beginsMessage(const ReportStream& s, const EndMessage& m, std::string_view partial, bool hasPartial) {
    int seen = s.trailerLines + (hasPartial ? 1 : 0);
    if (seen > m.length) return false;
    for (int i = 0; i < s.trailerLines; ++i)
        if (s.trailer[static_cast<std::size_t>(i)] != m.texts[i]) return false;
    return !hasPartial || endTexts[m.texts[s.trailerLines]].starts_with(partial);
}

// Decides how the file ends from the end message read (and the partial line
// it ends with, if any).
bool decideEnd(const ReportStream& s, std::string_view partial, bool hasPartial, ReportEnd& how,
               std::string& error) {
    for (const EndMessage& m : endMessages) {
        if (!beginsMessage(s, m, partial, hasPartial)) continue;
        int seen = s.trailerLines + (hasPartial ? 1 : 0);
        // A last line that holds its whole text and lacks only the line end
        // still completes the message.
        bool complete = seen == m.length && (!hasPartial || partial == endTexts[m.texts[m.length - 1]]);
        // A message is known by its first text: empty lines alone, or the two
        // empty lines before the normal-end text, do not tell which end it was.
        int firstText = m.how == RunEnd::normal ? 2 : 0;
        if (complete || seen > firstText) {
            how.how = m.how;
            how.messageComplete = complete;
        } else {
            how.how = RunEnd::endsEarly;
        }
        return true;
    }
    error = "line " + std::to_string(s.lineNumber) + " is neither a table row nor part of an end message";
    return false;
}

// The start of a row cut short: blanks, digits, points, minus signs and
// asterisks only.
bool looksLikeRowStart(std::string_view line) {
    return line.find_first_not_of(" 0123456789.-*") == std::string_view::npos;
}

int endTextIndex(std::string_view line) {
    for (int i = 0; i < endTextCount; ++i)
        if (endTexts[i] == line) return i;
    return -1;
}

// A computed value as the report would show it: three decimals.
bool derivedValue(double value, ShownValue& out) {
    char text[64];
    int length = std::snprintf(text, sizeof text, "%.3f", value);
    if (!std::isfinite(value) || length <= 0 || length >= ShownValue::capacity) return false;
    return readFixedField(std::string_view(text, static_cast<std::size_t>(length)), out) && out.shown;
}

}  // namespace

void deriveHeaderValues(ReportHeader& header, bool& derivedLT, std::array<bool, 3>& derivedX) {
    derivedLT = false;
    derivedX = {false, false, false};
    if (!header.DX.shown) return;
    const double dx = header.DX.value;
    if (!header.LT.shown) {
        double nodes = header.NN.shown ? header.NN.value : header.reaches.shown ? header.reaches.value + 1 : 0.0;
        if (nodes >= 1) derivedLT = derivedValue((nodes - 1) * dx, header.LT);
    }
    for (std::size_t k = 0; k < 3; ++k)
        if (!header.x[k].shown && header.station[k].shown && header.station[k].value >= 1)
            derivedX[k] = derivedValue((header.station[k].value - 1) * dx, header.x[k]);
}

bool openReport(const char* path, ReportStream& stream, ReportHeader& header, std::string& error) {
    stream.fd.reset();
    stream.fd.reset(::open(path, O_RDONLY | O_CLOEXEC));
    if (!stream.fd) {
        error = systemReason();
        return false;
    }
    stream.lineNumber = 0;
    stream.begin = stream.end = 0;
    stream.endOfFile = false;
    stream.trailerLines = 0;
    if (!readHeader(stream, header, error)) {
        closeReport(stream);
        return false;
    }
    return true;
}

ReadResult readRow(ReportStream& s, ReportRow& row, ReportEnd& how, std::string& error) {
    for (;;) {
        std::string_view line;
        bool terminated = false;
        LineStatus status = nextLine(s, line, terminated, error);
        if (status == LineStatus::failed) return ReadResult::failed;
        if (status == LineStatus::endOfFile) {
            how = ReportEnd{};
            return decideEnd(s, {}, false, how, error) ? ReadResult::end : ReadResult::failed;
        }
        int endText = endTextIndex(line);
        if (endText < 0 && s.trailerLines == 0 && readTableRow(line, row)) return ReadResult::row;
        if (endText >= 0 && terminated) {
            if (s.trailerLines == static_cast<int>(s.trailer.size())) {
                error = "line " + std::to_string(s.lineNumber) + " follows the end message";
                return ReadResult::failed;
            }
            s.trailer[static_cast<std::size_t>(s.trailerLines++)] = endText;
            continue;
        }
        if (!terminated) {
            // The file stops in the middle of a line: a row or an end message
            // that was being written when the run was interrupted.
            how = ReportEnd{};
            if (s.trailerLines == 0 && line.size() < rowWidth && looksLikeRowStart(line)) {
                how.cutRowLine = s.lineNumber;
                return ReadResult::end;
            }
            return decideEnd(s, line, true, how, error) ? ReadResult::end : ReadResult::failed;
        }
        error = "line " + std::to_string(s.lineNumber) + " is neither a table row nor part of an end message";
        return ReadResult::failed;
    }
}

void closeReport(ReportStream& stream) {
    stream.fd.reset();
}

const char* describeRunEnd(RunEnd how) {
    switch (how) {
        case RunEnd::normal: return "normal end";
        case RunEnd::courant: return "Courant stop";
        case RunEnd::negativeDepth: return "negative-depth stop";
        case RunEnd::timeStall: return "time-stall stop";
        case RunEnd::endsEarly: return "the file ends early";
    }
    return "";
}

}  // namespace canal::results
