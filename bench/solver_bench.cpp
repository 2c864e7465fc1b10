// The solver's hot paths: the interior node updates, and whole runs with a
// results row at every step or only at the first.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "solver/march.hpp"
#include "solver/nodes.hpp"
#include "solver/run_state.hpp"
#include "solver/section.hpp"
#include "solver/test_channels.hpp"
#include "textio/console.hpp"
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
        updateInteriorNodes(s, results);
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

void BM_LongRunRowEveryStep(benchmark::State& bench) { longRun(bench, 1); }
void BM_LongRunFirstRowOnly(benchmark::State& bench) { longRun(bench, 1 << 30); }
BENCHMARK(BM_LongRunRowEveryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRunFirstRowOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace canal
