// CSV conversion speed on a report of a million rows (about 126 MB), made
// here in a temporary folder and removed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "results/csv.hpp"
#include "results/test_report.hpp"

namespace canal::results {
namespace {

constexpr long rowCount = 1000000;

// Writes the report to disk when constructed and removes it when destroyed, so its lifetime must
// span each conversion that reads it.
struct BigReport {
    std::string folder;
    std::string path;
    long bytes = 0;

    BigReport() {
        char pattern[] = "/tmp/canal-results-bench-XXXXXX";
        // mkdtemp replaces the X's in the array itself, so the pattern must be writable.
        folder = mkdtemp(pattern);
        path = folder + "/million.txt";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::string text = test::joinLines(test::headerLines());
        std::fwrite(text.data(), 1, text.size(), f);
        for (long i = 0; i < rowCount; ++i) {
            double T = static_cast<double>(i) * 0.5;
            // A sawtooth that restarts every 2000 rows, or 1000 s: at row 500 wave is 0.25, so the
            // first station's discharge is 9.595 + 3.75 = 13.345.
            double wave = static_cast<double>(i % 2000) / 2000.0;
            std::array<test::StationValues, 3> s = {{{9.595 + 15 * wave, 2.0 + wave, 0.96 + 0.3 * wave},
                                                     {9.595 + 12 * wave, 2.0 + 0.8 * wave, 0.96 + 0.2 * wave},
                                                     {9.595 + 10 * wave, 2.0 + 0.6 * wave, -0.1 * wave}}};
            std::string row = test::rowLine(T, s) + "\r\n";
            std::fwrite(row.data(), 1, row.size(), f);
        }
        text = test::joinLines(test::normalEnd);
        std::fwrite(text.data(), 1, text.size(), f);
        // Taken before fclose, while the position after the last write still equals the file's
        // size.
        bytes = std::ftell(f);
        std::fclose(f);
    }
    ~BigReport() {
        // The file goes first, as rmdir removes only an empty folder.
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
};

void csvConversion(benchmark::State& state) {
    // Static, so the report is built once, outside the timed loop, even if the library calls this
    // function again to settle the iteration count.
    static BigReport report;
    auto stream = std::make_unique<ReportStream>();
    auto out = std::make_unique<OutputFile>();
    long rows = 0;
    for (auto _ : state) {
        ReportHeader header;
        std::string error;
        if (!openReport(report.path.c_str(), *stream, header, error)) state.SkipWithError(error.c_str());
        if (!openOutput("/dev/null", *out, error)) state.SkipWithError(error.c_str());
        CsvCounts counts;
        ReportEnd how;
        // Created after openReport has filled the header, and anew each time so that no figures
        // carry over between iterations.
        SummaryBuilder figures(header);
        if (!convertToCsv(*stream, figures, *out, counts, how, error)) state.SkipWithError(error.c_str());
        closeReport(*stream);
        closeOutput(*out, error);
        rows = counts.rows;
    }
    state.SetBytesProcessed(state.iterations() * report.bytes);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["input_MB"] = static_cast<double>(report.bytes) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB; it is the peak of the whole process, building the report
    // included.
    state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(csvConversion)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace canal::results
