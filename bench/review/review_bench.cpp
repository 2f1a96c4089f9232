// In-process time of a whole review (read, five steps, both outputs written)
// of a generated 100,000-record list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "review/review_run.h"

namespace {

// The list comes from make_tin_list; the run script passes its path.
std::filesystem::path ListPath() {
    const char* path = std::getenv("ORRINDALE_BENCH_TIN_LIST");
    return path != nullptr ? path : "tin-list-100000.txt";
}

void BM_RunReview(benchmark::State& state) {
    const std::filesystem::path list = ListPath();
    for (auto _ : state) {
        auto outcome = orrindale::review::RunReview(list);
        if (!outcome) {
            state.SkipWithError(outcome.error().message.c_str());
            break;
        }
        benchmark::DoNotOptimize(outcome->totalRows);
    }
}
BENCHMARK(BM_RunReview)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
