// What canal-sweep does for a sweep besides running canal, against the number
// of variants: reading the case file, listing the variants and their names,
// checking each against canal's rules, the table of variants and a line of
// the summary for each. Each of these is linear in the number of variants:
// the cost per variant (items per second) stays flat from a thousand to a
// hundred thousand variants, and Google Benchmark fits O(N).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "sweep/case_file.hpp"
#include "sweep/outcome.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/validate.hpp"
#include "sweep/variants.hpp"

namespace {

using namespace canal::sweep;

// The trapezoid example with `count` variants: ten values of n, count / 10 of the peak.
std::string writeCase(std::size_t count) {
    char folder[] = "/tmp/canal-sweep-bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    const std::string path = std::string(folder) + "/case.toml";
    std::ofstream out(path);
    out << "[channel]\nB = 3.0\nZ = 1.5\nJf = 0.0008\nn = 0.025\nhn = 1.2\nLT = 2000.0\n"
           "[inflow]\nrise = 600\npeak = 30\nfall = 1800\n[grid]\nreaches = 20\n"
           "[time]\nstep = 2\nduration = 3600\n"
           "[output]\nstations = [1, 11, 21]\nevery = 30\nresults = \"results.txt\"\n"
           "[sweep]\nn = [0.020, 0.021, 0.022, 0.023, 0.024, 0.025, 0.026, 0.027, 0.028, 0.029]\npeak = [";
    for (std::size_t i = 0; i < count / 10; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "%s%.3f", i ? ", " : "", 20 + static_cast<double>(i) * 0.001);
        out << value;
    }
    out << "]\n";
    if (!out.flush()) std::abort();
    return path;
}

void removeCase(const std::string& path) {
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

void BM_SweepBookkeeping(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    const std::string path = writeCase(count);
    const VariantOutcome notRun;  // the table's line of a variant without a report
    for (auto _ : state) {
        CaseFile file;
        std::string error;
        if (!readCaseFile(path, file, error)) state.SkipWithError(error.c_str());
        const std::vector<Variant> variants = listVariants(file);
        if (variants.size() != count || !validateVariants(file, variants, error)) state.SkipWithError("variants");
        std::string table = variantsTable(file, variants);
        std::size_t summaryBytes = summaryHeader(file).size();
        for (const Variant& v : variants) summaryBytes += summaryLines(file, v, notRun).size();
        benchmark::DoNotOptimize(table);
        benchmark::DoNotOptimize(summaryBytes);
    }
    removeCase(path);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    state.SetComplexityN(static_cast<std::int64_t>(count));
}
BENCHMARK(BM_SweepBookkeeping)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
