// Cost of the checked square root and power against the bare library calls,
// over arguments such as the node updates pass them (hydraulic radii, slopes,
// squares of the friction parameter), and on the held path of a negative base.

#include "textio/fpmath.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

namespace {

constexpr int sampleCount = 4096;  // a power of two, for the index mask

const std::array<double, sampleCount>& radii() {
    static const auto values = [] {
        std::array<double, sampleCount> r{};
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> R(0.05, 5.0);
        for (double& x : r) x = R(random);
        return r;
    }();
    return values;
}

void bareSqrt(benchmark::State& state) {
    const auto& x = radii();
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::sqrt(x[i++ & (sampleCount - 1)]));
}

void checkedSqrtOfRadius(benchmark::State& state) {
    const auto& x = radii();
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(canal::checkedSqrt(x[i++ & (sampleCount - 1)]));
}

void barePowFourThirds(benchmark::State& state) {
    const auto& x = radii();
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::pow(x[i++ & (sampleCount - 1)], 4.0 / 3.0));
}

void checkedPowFourThirds(benchmark::State& state) {
    const auto& x = radii();
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(canal::checkedPow(x[i++ & (sampleCount - 1)], 4.0 / 3.0));
}

void checkedPowSquare(benchmark::State& state) {
    const auto& x = radii();
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(canal::checkedPow(x[i++ & (sampleCount - 1)], 2.0));
}

// A negative base takes the held environment: the rare, slow path.
void checkedPowNegativeBase(benchmark::State& state) {
    const auto& x = radii();
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(canal::checkedPow(-x[i++ & (sampleCount - 1)], 2.0));
}

BENCHMARK(bareSqrt);
BENCHMARK(checkedSqrtOfRadius);
BENCHMARK(barePowFourThirds);
BENCHMARK(checkedPowFourThirds);
BENCHMARK(checkedPowSquare);
BENCHMARK(checkedPowNegativeBase);

}  // namespace
