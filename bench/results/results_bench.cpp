// The results conversion in process: the work of one line, and whole files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "results/convert_results.h"
#include "results/results_rows.h"

namespace {

using orrindale::results::ConvertResults;
using orrindale::results::MakeResultRow;

void BM_MakeResultRow(benchmark::State& state) {
    const std::string line = "1;012345678;ALPHA SUPPLY HOLDINGS;0";
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeResultRow(line));
    }
}
BENCHMARK(BM_MakeResultRow);

void BM_MakeResultRowWindows1252(benchmark::State& state) {
    const std::string line =
        "2;012345678;JOS\xC9 GARC\xCD"
        "A;A100;3";
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeResultRow(line));
    }
}
BENCHMARK(BM_MakeResultRowWindows1252);

void BM_ConvertResults(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "orrindale-results-bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path results = folder / "results.txt";
    {
        std::ofstream out(results, std::ios::binary);
        for (int64_t k = 0; k < state.range(0); ++k) {
            out << (k % 3 + 1) << ";" << 100000000 + k << ";PAYEE NUMBER " << k << ";" << k % 9
                << "\r\n";
        }
    }
    for (auto _ : state) {
        if (!ConvertResults(results)) {
            state.SkipWithError("the conversion failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ConvertResults)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
