/*
 * Writes the results report from a RunState: a header made by laying edited values over a fixed
 * template, then table rows for three chosen nodes. The header is put together in character
 * buffers, one per line, and each finished line goes out as a single text record. A row goes
 * straight through a layout of numeric fields, but only when its step number is a multiple of
 * FREQ. The header ends with the column titles, so it has to be written before the first row on
 * the same channel.
 */
#include "dialogue/results_file.hpp"

#include <array>
#include <string_view>

#include "dialogue/acceptance.hpp"
#include "textio/fields.hpp"
#include "textio/fpmath.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

// Also the size of the template array: with a line too few, the last entry would be an empty view
// and fail the width check below.
inline constexpr int headerLines = 24;
// Wider than a table row, which takes 124 characters.
inline constexpr int headerWidth = 131;

// The fixed part of the report header, as it stands in the file before the
// values are written over it.
constexpr std::string_view headerTemplate[headerLines] = {
    "                             RESULTADO DOS CALCULOS DO ESCOUAMENTO NAO PERMANENTE COM O METODO EXPLICITO                           ",
    "                             =========================================================================                             ",
    "                                                                                                                                   ",
    "                                                                                                                                   ",
    "                                      DADOS RELATIVOS AO CANAL E AO ESCOAMENTO UNIFORME                                            ",
    "                                      ----------------------------------------------------                                         ",
    " LARGURA DO FUNDO DO CANAL,          B (m) =                     COEFICIENTE DE MANNING,     n (m^-1/3 s) =                        ",
    " INCLINACAO DOS TALUDES,            Z (-) =                      PROFUNDIDADE PARA ESCOA. UNIFORME,  hn (m) =                      ",
    " DECLIVIDADE DO FUNDO DO CANAL,    Jf (-) =                      COMPRIMENTO TOTAL DO CANAL,         LT (m) =                      ",
    "                                                                                                                                   ",
    "                 VAZAO INICIAL,   Q0 (m3/S) = XXXX.XXX                 VELOCIDADE INICIAL, U0 (m/s) =                              ",
    "                                    CELERIDADE DAS ONDAS DE GRAVIDADE C0 (m/s) =                                                   ",
    "                                                                                                                                   ",
    "                                                     TEMPO DE ASCENSAO,      t' (s) =                                              ",
    " DEFINICAO DO HIDROGRAMA TRIANGULAR :                 VAZAO DE PICO, QMAX (m3/s)    =                                              ",
    "                                                     TEMPO DE DEPLECAO,   t'' (s) =                                                ",
    "                                                                                                                                   ",
    " NUMERO DE TRECHOS, NDIV =             COMPRIMENTO DOS TRECHOS, DX (m) =                 NUMERO DE NOS, NN=NDIV+1    =             ",
    " PASSO DE TEMPO,     DT (s) =             DURACAO DOS CALCULOS,  TMAX (s) =              FREQUECIA DE ESCRITA (pas)   =            ",
    "                                                                                                                                   ",
    "                             ESTACAO 1                            ESTACAO 2                            ESTACAO 3                   ",
    "      TEMPO        NO NUMERO =         X =              NO NUMERO =         X =               NO NUMERO =         X                ",
    "        T                Q          H          U              Q          H          U              Q          H          U         ",
    "       (s)             (m3/s)      (m)       (m/s)          (m3/s)      (m)       (m/s)          (m3/s)      (m)       (m/s)       ",
};

// The header writer copies headerWidth characters per line into buffers that are not initialised.
// A shorter line would leave unset characters at its end, and a longer one would lose its tail
// without notice, so both are stopped at compile time.
constexpr bool everyLineIsFullWidth() {
    for (std::string_view line : headerTemplate) {
        if (line.size() != headerWidth) return false;
    }
    return true;
}
static_assert(everyLineIsFullWidth(), "every header line is 131 characters, trailing blanks included");

// Where each value of the header goes: 1-based line and column, and its
// field, exactly as wide as the span it replaces. Some spans begin on the "="
// of their label, or on the ") =" that ends it, and replace them.
struct HeaderValue {
    int line;
    int column;
    // A number too wide for its field comes out as asterisks: 100000 in a width of 5 gives *****.
    int width;
    int decimals;  // a fixed field; integerValue: an integer field
    // Decimals decides whether the real or the integer member is read, so the two must agree in
    // every table entry.
    FieldValue value;
};
// Negative, so it cannot be mistaken for a number of decimals.
inline constexpr int integerValue = -1;

constexpr Item headerLine[] = {textField()};

// The group count of 6 covers the blanks and fields of one station and must change with them. One
// row takes ten values, the time and then three per station, and is 3 + 10 + 3 * 37 = 124
// characters wide.
constexpr Item row[] = {
    blanks(3), fixedField(10, 2),
    repeatGroup(3, 6),  // STATION 1, 2, 3
        blanks(5), fixedField(10, 3), blanks(1), fixedField(10, 3), blanks(1), fixedField(10, 3),
};

// Distance of a node from the upstream end, kept in single precision: at the
// far end of a channel as long as single precision allows it may overflow.
template <class Real>
float distanceOf(std::int32_t node, float DX) { return stored(Real{static_cast<float>(node - 1)} * DX); }

template <class Real>
std::array<float, 3> stationDistances(const RunState& s) {
    // Node numbers start at 1, so node 1 lies at distance 0 and node 51 with DX = 10 at 500.
    return {distanceOf<Real>(s.STATION[0], s.DX), distanceOf<Real>(s.STATION[1], s.DX),
            distanceOf<Real>(s.STATION[2], s.DX)};
}

}  // namespace

void writeResultsHeader(const RunState& s, OutputChannel& results) {
    // Taken from NN rather than NDIV: the dialogue changes NN together with DX, once a number of
    // reaches is accepted, but writes NDIV as soon as it is read.
    const std::int32_t reaches = s.NN - 1;
    const std::array<float, 3> X = stationDistances<double>(s);
    // Runs the same template with Checked, so a change to the distance formula reaches both
    // calculations.
    checkFloatingPoint(X, [&] { stationDistances<Checked>(s); });
    // The spans do not overlap, so the order of the entries is free. To move a label in the
    // template, change the column here as well.
    const HeaderValue values[] = {
        { 7,  45,  7, 3, value(s.B)},
        { 7, 109,  6, 4, value(s.n)},
        { 8,  45,  7, 3, value(s.Z)},
        { 8, 109,  6, 3, value(s.hn)},                 // over the "=" of "hn (m) ="
        { 9,  45,  8, 5, value(s.Jf)},
        { 9, 109,  8, 3, value(s.LT)},                 // over the "=" of "LT (m) ="
        {11,  47,  8, 3, value(s.Qo)},                 // over the placeholder XXXX.XXX
        {11, 101,  8, 3, value(s.Uo)},                 // over the "=" of "U0 (m/s) ="
        {12,  78,  8, 3, value(s.Co)},                 // over the ") =" of "C0 (m/s) ="
        {14,  85,  9, 2, value(s.TASC)},               // over the "=" of "t' (s) ="
        {15,  85,  8, 3, value(s.QMAX)},               // over the lone "="
        {16,  85,  9, 2, value(s.TDEP)},
        {18,  29,  3, integerValue, value(reaches)},
        {18,  73,  8, 3, value(s.DX)},
        {18, 120,  3, integerValue, value(s.NN)},
        {19,  29,  7, 3, value(s.DT)},                 // over the "=" of "DT (s) ="
        {19,  73, 11, 3, value(s.TMAX)},               // over the ") =" of "TMAX (s) ="
        {19, 120,  5, integerValue, value(s.FREQ)},
        {22,  31,  3, integerValue, value(s.STATION[0])},
        {22,  43,  8, 3, value(X[0])},
        {22,  68,  3, integerValue, value(s.STATION[1])},
        {22,  80,  8, 3, value(X[1])},
        {22, 105,  3, integerValue, value(s.STATION[2])},  // over the third "NO NUMERO ="
        {22, 117,  8, 3, value(X[2])},
    };

    std::array<std::array<char, headerWidth>, headerLines> lines;
    for (int k = 0; k < headerLines; ++k) headerTemplate[k].copy(lines[k].data(), headerWidth);
    for (const HeaderValue& v : values) {
        const EditedField field = v.decimals == integerValue ? editInteger(v.value.integer, v.width)
                                                             : editFixed(v.value.real, v.width, v.decimals);
        placeField(lines[v.line - 1], v.column, field.view());
    }
    for (const auto& line : lines) {
        // The buffers have no terminating null, so the view needs the explicit size. Trailing
        // blanks are kept, and each record has all 131 characters.
        const FieldValue whole[] = {value(std::string_view(line.data(), line.size()))};
        writeRecords(results, headerLine, whole);
    }
}

void writeResultsRow(const RunState& s, float T, OutputChannel& results) {
    const std::int32_t N = rowStepNumber(T, s.DT);
    // T = 0 gives step 0, a multiple of any FREQ, so the initial state gets a row. FREQ must not
    // be zero, because the remainder would be undefined. The step number is a truncated quotient
    // of single-precision values, so a row can fall one step late or be left out.
    if (N % s.FREQ != 0) return;
    // Same order as the layout: time, then Q, H and U for each station.
    const FieldValue values[] = {
        value(T),
        value(s.Q(1, s.STATION[0])), value(s.H(1, s.STATION[0])), value(s.U(1, s.STATION[0])),
        value(s.Q(1, s.STATION[1])), value(s.H(1, s.STATION[1])), value(s.U(1, s.STATION[1])),
        value(s.Q(1, s.STATION[2])), value(s.H(1, s.STATION[2])), value(s.U(1, s.STATION[2])),
    };
    writeRecords(results, row, values);
}

}  // namespace canal
