// The solver's hot paths: the interior node updates, and whole runs with a
// results row at every step or only at the first.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "solver/march.hpp"
#include "solver/nodes.hpp"
#include "solver/run_state.hpp"
#include "solver/section.hpp"
#include "solver/test_channels.hpp"
#include "textio/console.hpp"
#include "textio/fpmath.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

constexpr int longRunSteps = 200000;

// The trapezoid of the solver tests (B = 2, Z = 1, Jf = 0.001, n = 0.02,
// hn = 1) on 100 reaches of 10 m at a tenth of the Courant limit, in uniform
// flow: the scheme is explicit and centred, and over 200000 steps any flood
// grows into a Courant stop. The arithmetic of a step is the same whatever
// the values.
RunState uniformRun(int steps, int FREQ) {
    RunState s = test::uniformState(test::trapezoid, NNMAX, 10.0f, 0.0f, 0.0f);
    s.DT = stored(double{test::timeStepLimit(s)} / 10.0);
    // Half a step short of the last one, so that the single-precision time
    // cannot add or lose a step.
    s.TMAX = stored((steps + 0.5) * double{s.DT});
    s.TASC = 600.0f;
    s.TDEP = 1200.0f;
    s.FREQ = FREQ;
    return s;
}

// A results file in the temporary folder, rewound for every run.
struct ScratchResults {
    std::string path;
    OutputChannel channel;

    ScratchResults() {
        char name[] = "/tmp/canal_bench_XXXXXX";
        channel.fd = mkstemp(name);
        path = name;
        channel.kind = ChannelKind::File;
        channel.isOpen = true;
        std::strcpy(channel.name, "BENCH.RES");
    }
    ~ScratchResults() {
        close(channel.fd);
        unlink(path.c_str());
    }
    void rewind() {
        if (ftruncate(channel.fd, 0) != 0 || lseek(channel.fd, 0, SEEK_SET) != 0) std::abort();
        channel.fill = 0;
        channel.blockStart = 0;
    }
    off_t size() const { return lseek(channel.fd, 0, SEEK_END); }
};

void BM_InteriorNodeUpdates(benchmark::State& bench) {
    RunState s = uniformRun(1, 1);
    // A wave along the channel, well inside the Courant limit of every node.
    for (int i = 1; i <= s.NN; ++i) {
        s.H(1, i) = stored(s.hn * (1.0 + 0.05 * std::sin(0.3 * i)));
        s.U(1, i) = stored(s.Uo * (1.0 + 0.05 * std::cos(0.3 * i)));
    }
    OutputChannel results;
    for (auto _ : bench) {
        test::updateInteriorNodes(s, results);
        benchmark::DoNotOptimize(s.U);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * (s.NN - 2));
}
BENCHMARK(BM_InteriorNodeUpdates);

void longRun(benchmark::State& bench, int FREQ) {
    ScratchResults results;
    const RunState start = uniformRun(longRunSteps, FREQ);
    static RunState s;
    // The normal-end message goes to the console: keep it off the report.
    OutputChannel& console = consoleChannel();
    const int savedConsole = console.fd;
    console.fd = open("/dev/null", O_WRONLY);
    std::int64_t bytes = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        s = start;
        results.rewind();
        bench.ResumeTiming();
        marchInTime(s, results.channel);
        writeBlock(results.channel);
        bench.PauseTiming();
        bytes += results.size();
        bench.ResumeTiming();
    }
    close(console.fd);
    console.fd = savedConsole;
    bench.SetBytesProcessed(bytes);
    bench.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * longRunSteps, benchmark::Counter::kIsRate);
}

// The radius of every interior node at every step of the long run with one
// row, in order: the arguments of its power calls. The steps are the loop's,
// in its order; what they compute does not depend on the rows written.
std::vector<float> radiiOfLongRun() {
    RunState s = uniformRun(longRunSteps, 1 << 30);
    KeptDepths kept;
    OutputChannel results;  // never written: the run takes no stop
    std::vector<float> radii;
    radii.reserve(static_cast<std::size_t>(longRunSteps) * (s.NN - 2));
    float T = 0.0f;
    for (int step = 0; step < longRunSteps; ++step) {
        T = stored(double{T} + s.DT);
        updateUpstreamNode(s, inflowHydrograph(s.TASC, s.QMAX, s.TDEP, T, s.Qo));
        updateInteriorNodes(s, results, kept);
        updateDownstreamNode(s);
        for (int i = 2; i <= s.NN - 1; ++i) {
            const float h2 = s.H(2, i);
            radii.push_back(stored(sectionArea(s.B, s.Z, h2) / wettedPerimeter(s.B, s.Z, h2)));
        }
        for (int i = 1; i <= s.NN; ++i) {
            s.H(1, i) = s.H(2, i);
            s.U(1, i) = s.U(2, i);
            s.Q(1, i) = s.Q(2, i);
        }
    }
    return radii;
}

// The long run with one row against the bare loop of its own power calls
// (R^(4/3) with the radii recorded from the run, the run's own checkedPow),
// taking turns round by round so that a drift of the machine's speed falls on
// both. The time is the run's; the counters give the median ratio run /
// powers, its least and greatest value over the rounds, and the median times.
void BM_LongRunOverItsPowers(benchmark::State& bench) {
    static const std::vector<float> radii = radiiOfLongRun();
    ScratchResults results;
    const RunState start = uniformRun(longRunSteps, 1 << 30);
    static RunState s;
    OutputChannel& console = consoleChannel();
    const int savedConsole = console.fd;
    console.fd = open("/dev/null", O_WRONLY);
    using Clock = std::chrono::steady_clock;
    std::vector<double> runs, powers, ratios;
    for (auto _ : bench) {
        s = start;
        results.rewind();
        const Clock::time_point begin = Clock::now();
        marchInTime(s, results.channel);
        writeBlock(results.channel);
        const Clock::time_point ran = Clock::now();
        double sum = 0.0;
        for (const float R : radii) sum += checkedPow(double{R}, double{fourThirds});
        benchmark::DoNotOptimize(sum);
        const Clock::time_point powered = Clock::now();
        const double run = std::chrono::duration<double>(ran - begin).count();
        const double power = std::chrono::duration<double>(powered - ran).count();
        bench.SetIterationTime(run);
        runs.push_back(run);
        powers.push_back(power);
        ratios.push_back(run / power);
    }
    close(console.fd);
    console.fd = savedConsole;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    };
    bench.counters["ratio"] = median(ratios);
    bench.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    bench.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    bench.counters["run_ms"] = median(runs) * 1e3;
    bench.counters["powers_ms"] = median(powers) * 1e3;
    bench.counters["powers"] = static_cast<double>(radii.size());
}
BENCHMARK(BM_LongRunOverItsPowers)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_LongRunRowEveryStep(benchmark::State& bench) { longRun(bench, 1); }
void BM_LongRunFirstRowOnly(benchmark::State& bench) { longRun(bench, 1 << 30); }
BENCHMARK(BM_LongRunRowEveryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRunFirstRowOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace canal
