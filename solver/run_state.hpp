#pragma once
// The one record of a run: everything the program knows, from the channel data
// to the two time levels of the node arrays.

#include <cstdint>

namespace canal {

inline constexpr std::int32_t MAXDIV = 100;         // largest number of reaches
inline constexpr std::int32_t NNMAX = MAXDIV + 1;   // node capacity of each array
inline constexpr float g = 9.81f;                   // m/s2, bit pattern 0x411CF5C3

/// Rounds a value computed in double precision to the single precision in
/// which the program stores it. Every storage point of a formula goes through here.
constexpr float stored(double value) { return static_cast<float>(value); }

/// One quantity at every node 1..NNMAX on two time levels, addressed
/// (level, node): level 1 is the state at T, level 2 the state at T + DT.
/// The two levels of one node lie next to each other.
struct NodeArray {
    float value[NNMAX][2];

    float& operator()(int level, int node) { return value[node - 1][level - 1]; }
    float operator()(int level, int node) const { return value[node - 1][level - 1]; }
};

struct RunState {
    float B;      // m, bottom width (0: triangle)
    float Z;      // -, side slope, horizontal per vertical (0: rectangle)
    float Jf;     // -, bottom slope
    float n;      // m^-1/3 s, Manning coefficient
    float hn;     // m, normal depth
    float LT;     // m, channel length
    float Qo;     // m3/s, uniform-flow discharge
    float Uo;     // m/s, uniform-flow velocity
    float Co;     // m/s, celerity of the uniform flow
    float TASC;   // s, rise time t' of the inflow hydrograph
    float QMAX;   // m3/s, peak discharge
    float TDEP;   // s, depletion time t''
    std::int32_t NDIV;   // reaches chosen in the dialogue
    std::int32_t NN;     // nodes, 2..NNMAX once the dialogue has ended
    float DX;     // m, space step
    float DT;     // s, time step
    float TMAX;   // s, duration
    std::int32_t STATION[3];  // node numbers of the tabulated stations
    std::int32_t FREQ;        // a results row every FREQ steps
    char resultsFileName[50]; // as typed, blank-padded
    NodeArray H;  // m, depth
    NodeArray U;  // m/s, mean velocity
    NodeArray Q;  // m3/s, discharge
};

}  // namespace canal
