#pragma once
// Test fixtures: results reports composed line by line after the report
// layout (24 header lines of 131 characters, rows of 124, the end messages).

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace canal::results::test {

inline std::string atColumn(std::string line, int column, const std::string& text) {
    line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return line;
}

/// A fixed field as the report edits it, for the plain values of the tests:
/// w characters, d decimals, no digit before the point below one, asterisks
/// when too wide.
inline std::string fixedText(double value, int w, int d) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", d, value);
    std::string s = text;
    if (s.starts_with("0.")) s.erase(0, 1);
    if (s.starts_with("-0.")) s.erase(1, 1);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

inline std::string integerText(int value, int w) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

/// The values placed into the header, as field texts of their widths.
struct HeaderTexts {
    std::string B = fixedText(5, 7, 3), n = fixedText(0.025, 6, 4);
    std::string Z = fixedText(0, 7, 3), hn = fixedText(2, 6, 3);
    std::string Jf = fixedText(0.0005, 8, 5), LT = fixedText(1000, 8, 3);
    std::string Qo = fixedText(9.595, 8, 3), Uo = fixedText(0.96, 8, 3), Co = fixedText(4.429, 8, 3);
    std::string TASC = fixedText(300, 9, 2), QMAX = fixedText(25, 8, 3), TDEP = fixedText(900, 9, 2);
    std::string reaches = integerText(10, 3), DX = fixedText(100, 8, 3), NN = integerText(11, 3);
    std::string DT = fixedText(2, 7, 3), TMAX = fixedText(2400, 11, 3), FREQ = integerText(20, 5);
    std::array<std::string, 3> station = {integerText(1, 3), integerText(6, 3), integerText(11, 3)};
    std::array<std::string, 3> x = {fixedText(0, 8, 3), fixedText(500, 8, 3), fixedText(1000, 8, 3)};

    void stations(int a, int b, int c, double dx) {
        int nodes[3] = {a, b, c};
        for (std::size_t k = 0; k < 3; ++k) {
            station[k] = integerText(nodes[k], 3);
            x[k] = fixedText((nodes[k] - 1) * dx, 8, 3);
        }
    }
};

/// The 24 header lines, without line ends.
inline std::vector<std::string> headerLines(const HeaderTexts& v = {}) {
    std::vector<std::string> l(24, std::string(131, ' '));
    l[0] = atColumn(l[0], 30, "RESULTADO DOS CALCULOS DO ESCOUAMENTO NAO PERMANENTE COM O METODO EXPLICITO");
    l[1] = atColumn(l[1], 30, std::string(73, '='));
    l[4] = atColumn(l[4], 39, "DADOS RELATIVOS AO CANAL E AO ESCOAMENTO UNIFORME");
    l[5] = atColumn(l[5], 39, std::string(52, '-'));
    l[6] = atColumn(atColumn(atColumn(atColumn(l[6], 2, "LARGURA DO FUNDO DO CANAL,"), 38, "B (m) ="), 66,
                             "COEFICIENTE DE MANNING,"),
                    94, "n (m^-1/3 s) =");
    l[7] = atColumn(atColumn(atColumn(atColumn(l[7], 2, "INCLINACAO DOS TALUDES,"), 37, "Z (-) ="), 66,
                             "PROFUNDIDADE PARA ESCOA. UNIFORME,"),
                    102, "hn (m) =");
    l[8] = atColumn(atColumn(atColumn(atColumn(l[8], 2, "DECLIVIDADE DO FUNDO DO CANAL,"), 36, "Jf (-) ="), 66,
                             "COMPRIMENTO TOTAL DO CANAL,"),
                    102, "LT (m) =");
    l[10] = atColumn(atColumn(atColumn(l[10], 18, "VAZAO INICIAL,"), 35, "Q0 (m3/S) = XXXX.XXX"), 72,
                     "VELOCIDADE INICIAL, U0 (m/s) =");
    l[11] = atColumn(l[11], 37, "CELERIDADE DAS ONDAS DE GRAVIDADE C0 (m/s) =");
    l[13] = atColumn(atColumn(l[13], 54, "TEMPO DE ASCENSAO,"), 78, "t' (s) =");
    l[14] = atColumn(atColumn(atColumn(l[14], 2, "DEFINICAO DO HIDROGRAMA TRIANGULAR :"), 55, "VAZAO DE PICO, QMAX (m3/s)"),
                     85, "=");
    l[15] = atColumn(atColumn(l[15], 54, "TEMPO DE DEPLECAO,"), 75, "t'' (s) =");
    l[17] = atColumn(atColumn(atColumn(atColumn(l[17], 2, "NUMERO DE TRECHOS, NDIV ="), 40,
                                       "COMPRIMENTO DOS TRECHOS, DX (m) ="),
                              90, "NUMERO DE NOS, NN=NDIV+1"),
                     118, "=");
    l[18] = atColumn(atColumn(atColumn(atColumn(atColumn(atColumn(l[18], 2, "PASSO DE TEMPO,"), 22, "DT (s) ="), 43,
                                                "DURACAO DOS CALCULOS,"),
                                       66, "TMAX (s) ="),
                              90, "FREQUECIA DE ESCRITA (pas)"),
                     119, "=");
    l[20] = atColumn(atColumn(atColumn(l[20], 30, "ESTACAO 1"), 67, "ESTACAO 2"), 104, "ESTACAO 3");
    const std::pair<int, const char*> line22[] = {{7, "TEMPO"}, {20, "NO NUMERO ="}, {40, "X ="},
                                                  {57, "NO NUMERO ="}, {77, "X ="}, {95, "NO NUMERO ="},
                                                  {115, "X"}};
    for (auto [column, text] : line22) l[21] = atColumn(l[21], column, text);
    const std::pair<int, const char*> line23[] = {{9, "T"},  {26, "Q"}, {37, "H"}, {48, "U"},  {63, "Q"},
                                                  {74, "H"}, {85, "U"}, {100, "Q"}, {111, "H"}, {122, "U"}};
    for (auto [column, text] : line23) l[22] = atColumn(l[22], column, text);
    const std::pair<int, const char*> line24[] = {{8, "(s)"},    {24, "(m3/s)"}, {36, "(m)"},  {46, "(m/s)"},
                                                  {61, "(m3/s)"}, {73, "(m)"},    {83, "(m/s)"}, {98, "(m3/s)"},
                                                  {110, "(m)"},   {120, "(m/s)"}};
    for (auto [column, text] : line24) l[23] = atColumn(l[23], column, text);

    // The values, over the template.
    l[6] = atColumn(atColumn(l[6], 45, v.B), 109, v.n);
    l[7] = atColumn(atColumn(l[7], 45, v.Z), 109, v.hn);
    l[8] = atColumn(atColumn(l[8], 45, v.Jf), 109, v.LT);
    l[10] = atColumn(atColumn(l[10], 47, v.Qo), 101, v.Uo);
    l[11] = atColumn(l[11], 78, v.Co);
    l[13] = atColumn(l[13], 85, v.TASC);
    l[14] = atColumn(l[14], 85, v.QMAX);
    l[15] = atColumn(l[15], 85, v.TDEP);
    l[17] = atColumn(atColumn(atColumn(l[17], 29, v.reaches), 73, v.DX), 120, v.NN);
    l[18] = atColumn(atColumn(atColumn(l[18], 29, v.DT), 73, v.TMAX), 120, v.FREQ);
    const int stationColumn[3] = {31, 68, 105}, positionColumn[3] = {43, 80, 117};
    for (std::size_t k = 0; k < 3; ++k)
        l[21] = atColumn(atColumn(l[21], stationColumn[k], v.station[k]), positionColumn[k], v.x[k]);
    return l;
}

/// Q, H, U at one station.
struct StationValues {
    double Q, H, U;
};

/// A table row of 124 characters, without its line end.
inline std::string rowLine(double T, const std::array<StationValues, 3>& s) {
    std::string line = "   " + fixedText(T, 10, 2);
    for (const StationValues& v : s)
        line += "     " + fixedText(v.Q, 10, 3) + " " + fixedText(v.H, 10, 3) + " " + fixedText(v.U, 10, 3);
    return line;
}

inline const std::vector<std::string> normalEnd = {"", "", " FIM NORMAL DO PROGRAMA"};
inline const std::vector<std::string> courantEnd = {
    " ERREUR ! LA CONDITION DE COURANT NE PEUT PAS", " ETRE RESPECTEE. ESSAYER DE LANCER LE PROGRAMME",
    " AVEC UN PAS DE TEMPS PLUS PETIT", "", " FIN ANORMALE DU PROGRAMME !", "", ""};
inline const std::vector<std::string> negativeDepthEnd = {
    " ERREUR ! LA PROFONDEUR CALCULEE EST NEGATIVE !", " ESSAYER DE RELANCER LE PROGRAMME EN UTILISANT",
    " UN PAS DE TEMPS PLUS PETIT", "", " FIN ANORMALE DU PROGRAMME !", "", ""};
inline const std::vector<std::string> timeStallEnd = {
    " ERREUR ! LE TEMPS NE PEUT PLUS AVANCER :", " LE PAS DE TEMPS EST TROP PETIT POUR LA DUREE",
    " DEMANDEE. ESSAYER UNE DUREE PLUS COURTE", "", " FIN ANORMALE DU PROGRAMME !", "", ""};

/// Lines joined, each followed by CR LF.
inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

/// A whole report: header, rows and end lines.
inline std::string reportText(const std::vector<std::string>& rows, const std::vector<std::string>& end,
                              const HeaderTexts& header = {}) {
    std::vector<std::string> lines = headerLines(header);
    lines.insert(lines.end(), rows.begin(), rows.end());
    lines.insert(lines.end(), end.begin(), end.end());
    return joinLines(lines);
}

/// A small flood through stations at nodes 1, 6 and 11 (x = 0, 500, 1000 m):
/// the discharge peaks at 25.000 m3/s at 280 s, 22.500 at 400 s and 20.000 at
/// 520 s, on rows every 40 s from 0 to 800 s, depth and velocity with it.
inline std::vector<std::string> floodRows() {
    std::vector<std::string> rows;
    const double peakTime[3] = {280, 400, 520}, peakQ[3] = {25, 22.5, 20};
    for (int step = 0; step <= 20; ++step) {
        double T = step * 40.0;
        std::array<StationValues, 3> s{};
        for (std::size_t k = 0; k < 3; ++k) {
            double distance = T > peakTime[k] ? T - peakTime[k] : peakTime[k] - T;
            double Q = peakQ[k] - distance * 0.04;
            if (Q < 9.595) Q = 9.595;
            s[k] = {Q, 2.0 + (Q - 9.595) * 0.05, 0.96 + (Q - 9.595) * 0.01};
        }
        rows.push_back(rowLine(T, s));
    }
    return rows;
}

// A triangle over Q0 = 9.595 (the fixture's header): up by `rise` m3/s from
// `start` over 300 s, down over 900 s; its volume is rise x 600 s.
inline double triangle(double T, double start, double rise) {
    const double Qo = 9.595;
    if (T <= start || T >= start + 1200) return Qo;
    if (T <= start + 300) return Qo + rise * (T - start) / 300;
    return Qo + rise * (start + 1200 - T) / 900;
}

// Rows every 10 s to `end`, the triangle delayed 200 s from one station to
// the next, attenuated from 15.405 to 12 and 9 m3/s, `wobble` added to the
// discharge at station 3 with alternating signs.
inline std::vector<std::string> triangleRows(double end, double wobble = 0.0) {
    std::vector<std::string> rows;
    const double rise[3] = {15.405, 12, 9};
    for (int step = 0; step * 10.0 <= end; ++step) {
        double T = step * 10.0;
        std::array<StationValues, 3> s{};
        for (std::size_t k = 0; k < 3; ++k) {
            double Q = triangle(T, 200.0 * static_cast<double>(k), rise[k]);
            if (k == 2 && T > 300) Q += step % 2 ? wobble : -wobble;
            s[k] = {Q, 2.0 + (Q - 9.595) * 0.05, 0.96 + (Q - 9.595) * 0.01};
        }
        rows.push_back(rowLine(T, s));
    }
    return rows;
}

}  // namespace canal::results::test
