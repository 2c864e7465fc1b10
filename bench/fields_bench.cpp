// Cost of field editing: one fixed field, and one whole results-table row of
// ten fields, over values such as a run of the program tabulates.

#include "textio/fields.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>

namespace {

constexpr int sampleCount = 4096;  // a power of two, for the index mask

// One row of the table: time, then discharge, depth and velocity at three stations.
struct RowValues {
    float T;
    float station[3][3];  // Q, H, U
};

// A flood wave of a few hours: times on a 0.5 s step, discharges of a few
// to some tens of m3/s, depths around a metre or two, velocities around 1 m/s.
const std::array<RowValues, sampleCount>& tableValues() {
    static const auto values = [] {
        std::array<RowValues, sampleCount> rows{};
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> Q(3.0f, 60.0f), H(0.5f, 4.0f), U(-0.2f, 3.0f);
        float T = 0.0f;
        for (RowValues& row : rows) {
            row.T = T;
            T += 2.5f;
            for (auto& s : row.station) {
                s[0] = Q(random);
                s[1] = H(random);
                s[2] = U(random);
            }
        }
        return rows;
    }();
    return values;
}

void editFixedField(benchmark::State& state) {
    struct Field {
        float x;
        int w, d;
    };
    std::array<Field, sampleCount> fields{};
    const auto& rows = tableValues();
    for (int i = 0; i < sampleCount; ++i) {
        const RowValues& row = rows[static_cast<std::size_t>(i)];
        const int kind = i % 4;
        fields[static_cast<std::size_t>(i)] =
            kind == 0 ? Field{row.T, 10, 2} : Field{row.station[i % 3][kind - 1], 10, 3};
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const Field& f = fields[i++ & (sampleCount - 1)];
        canal::EditedField edited = canal::editFixed(f.x, f.w, f.d);
        benchmark::DoNotOptimize(edited);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(editFixedField);

// 3 blanks, T (10, 2), then for each station 5 blanks, Q (10, 3), 1 blank,
// H (10, 3), 1 blank, U (10, 3): 124 characters.
void assembleTableRow(benchmark::State& state) {
    constexpr int rowLength = 124;
    constexpr int fieldWidth = 10;
    char row[rowLength];
    const auto& rows = tableValues();
    std::size_t i = 0;
    for (auto _ : state) {
        const RowValues& values = rows[i++ & (sampleCount - 1)];
        std::memset(row, ' ', rowLength);
        char* out = row + 3;
        auto put = [&out](float x, int d) {
            const canal::EditedField f = canal::editFixed(x, fieldWidth, d);
            std::memcpy(out, f.text, fieldWidth);
            out += fieldWidth;
        };
        put(values.T, 2);
        for (const auto& s : values.station) {
            out += 5;
            put(s[0], 3);
            out += 1;
            put(s[1], 3);
            out += 1;
            put(s[2], 3);
        }
        benchmark::DoNotOptimize(row);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(assembleTableRow);

}  // namespace
