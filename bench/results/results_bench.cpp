// The results conversion against its floor (the same workbook written with
// bare libxlsxwriter and synced) and against Python's XlsxWriter, paired, the
// median of the ratios, in one run of this program:
//   - first, orrindale-cli on one processor: its time and peak memory;
//   - whole processes: orrindale-cli against this program run as the floor
//     (--floor);
//   - in process: ConvertResults against the floor's function;
//   - in process: the conversion with a progress meter that a window would
//     draw, against the same conversion with none;
//   - whole processes: Python's XlsxWriter against orrindale-cli, when a
//     Python and the script are named.
//   results_bench CLI RESULTS [PAIRS [PYTHON SCRIPT PYTHON_PAIRS]]
//   results_bench --floor RESULTS WORKBOOK
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "floor_workbook.h"
#include "paired.h"
#include "results/convert_results.h"

namespace {

namespace fs = std::filesystem;
using orrindale::JobControl;
using orrindale::bench::PrintPaired;
using orrindale::bench::ProcessJob;
using orrindale::bench::TimePaired;
using orrindale::bench::WriteFloorWorkbook;

bool ConvertInProcess(const fs::path& results, const JobControl& control) {
    return orrindale::results::ConvertResults(results, {}, control).has_value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0) {
        return WriteFloorWorkbook(argv[2], argv[3]) ? 0 : 1;
    }
    if (argc < 3) {
        std::fputs("usage: results_bench CLI RESULTS [PAIRS [PYTHON SCRIPT PYTHON_PAIRS]]\n",
                   stderr);
        return 2;
    }
    const std::string cli = fs::absolute(argv[1]).string();
    const fs::path results = fs::absolute(argv[2]);
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 10;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string floorBook = (results.parent_path() / "floor.xlsx").string();
    const std::vector<std::string> conversion = {cli, "convert", results.string()};

    // First, while this process is small: a forked child's peak memory counts
    // what its parent held.
    const std::optional<orrindale::bench::OneProcessor> one =
        orrindale::bench::RunOnOneProcessor(conversion, 3);
    if (!one) {
        std::fputs("results_bench: orrindale-cli failed\n", stderr);
        return 1;
    }
    const double resultsMiB = static_cast<double>(fs::file_size(results)) / (1 << 20);
    std::printf(
        "%s, %.1f MiB, converted by orrindale-cli on one processor: median %.0f ms, peak "
        "memory %.1f MiB\n",
        results.filename().c_str(), resultsMiB, one->medianMs, one->peakMiB);

    PrintPaired("  whole processes, orrindale-cli against the floor",
                TimePaired(pairs, ProcessJob(conversion),
                           ProcessJob({self, "--floor", results.string(), floorBook})),
                1.15);

    const JobControl none;
    PrintPaired("  in process, ConvertResults against the floor",
                TimePaired(
                    pairs, [&] { return ConvertInProcess(results, none); },
                    [&] { return WriteFloorWorkbook(results.string(), floorBook); }),
                1.15);

    const orrindale::bench::WindowMeter meter;
    PrintPaired("  in process, with a progress meter against none",
                TimePaired(
                    pairs, [&] { return ConvertInProcess(results, meter.Control()); },
                    [&] { return ConvertInProcess(results, none); }),
                1.02);

    if (argc > 6) {
        const std::string pythonBook = (results.parent_path() / "python.xlsx").string();
        PrintPaired("  whole processes, Python's XlsxWriter against orrindale-cli",
                    TimePaired(std::atoi(argv[6]),
                               ProcessJob({argv[4], argv[5], results.string(), pythonBook}),
                               ProcessJob(conversion)),
                    5, true);
        fs::remove(pythonBook);
    }
    fs::remove(floorBook);
    return 0;
}
