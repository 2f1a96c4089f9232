// The review of a TIN list against its floor: reading the list and writing
// the review's own outputs' bytes (the ready files and the report, as the
// review wrote them) into files of the same folder, then syncing them, as
// `cat` and `sync` would. Paired, the median of the ratios, in one run of
// this program:
//   - whole processes: orrindale-cli against this program run as the floor
//     (--floor), which reads each output's bytes from a copy as `cat` does;
//   - in process: RunReview against the floor with the bytes in memory;
//   - the review with a progress meter that a window would draw, against the
//     same review with none;
// and first of all the review by orrindale-cli on one processor, its time and
// peak memory.
//   review_bench CLI LIST [PAIRS]
//   review_bench --floor LIST [COPY OUTPUT]...
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "paired.h"
#include "review/review_run.h"

namespace {

namespace fs = std::filesystem;
using orrindale::JobControl;
using orrindale::bench::PrintPaired;
using orrindale::bench::ProcessJob;
using orrindale::bench::TimePaired;

// The block that `cat` reads and writes in.
constexpr std::size_t kBlock = 128 * 1024;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        const ssize_t wrote = ::write(fd, bytes + at, std::min(kBlock, size - at));
        if (wrote <= 0) {
            return false;
        }
        at += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Reads `path` through, a block at a time, into `sink` when it is open.
bool CopyThrough(const fs::path& path, int sink) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    std::vector<char> block(kBlock);
    ssize_t got = 0;
    bool ok = true;
    while (ok && (got = ::read(fd, block.data(), block.size())) > 0) {
        ok = sink < 0 || WriteAll(sink, block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ok && got == 0;
}

// An output of the review: where the floor writes it, a copy of it for the
// floor process to read, and its bytes for the floor in process.
struct Output {
    fs::path floorPath;
    fs::path copyPath;
    std::string bytes;
};

// The floor in process: the list read, each output's bytes written over the
// floor's file of the last round (as `cat > FILE` truncates it), then all
// synced.
bool Floor(const fs::path& list, const std::vector<Output>& outputs) {
    if (!CopyThrough(list, -1)) {
        return false;
    }
    std::vector<int> files;
    bool ok = true;
    for (const Output& output : outputs) {
        const int fd = ::open(output.floorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            ok = false;
            break;
        }
        files.push_back(fd);
        ok = ok && WriteAll(fd, output.bytes.data(), output.bytes.size());
    }
    for (const int fd : files) {
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
    }
    return ok;
}

// The floor as a process of its own: `cat LIST > /dev/null`, `cat COPY >
// OUTPUT` for each pair, then `sync` of every OUTPUT.
int FloorProcess(int argc, char** argv) {
    if (!CopyThrough(argv[2], -1)) {
        return 1;
    }
    std::vector<int> files;
    for (int k = 3; k + 1 < argc; k += 2) {
        const int fd = ::open(argv[k + 1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || !CopyThrough(argv[k], fd)) {
            return 1;
        }
        files.push_back(fd);
    }
    for (const int fd : files) {
        if (::fsync(fd) != 0) {
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

bool ReviewInProcess(const fs::path& list, const JobControl& control) {
    return orrindale::review::RunReview(list, control).has_value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--floor") == 0) {
        return FloorProcess(argc, argv);
    }
    if (argc < 3) {
        std::fputs("usage: review_bench CLI LIST [PAIRS]\n", stderr);
        return 2;
    }
    const std::string cli = fs::absolute(argv[1]).string();
    const fs::path list = fs::absolute(argv[2]);
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 30;

    // First, while this process is small: a forked child's peak memory counts
    // what its parent held.
    const std::optional<orrindale::bench::OneProcessor> one =
        orrindale::bench::RunOnOneProcessor({cli, "review", list.string()}, 5);
    if (!one) {
        std::fputs("review_bench: orrindale-cli failed\n", stderr);
        return 1;
    }
    const double listMiB = static_cast<double>(fs::file_size(list)) / (1 << 20);
    std::printf(
        "%s, %.1f MiB, reviewed by orrindale-cli on one processor: median %.0f ms, peak "
        "memory %.1f MiB, %.2f times the list\n",
        list.filename().c_str(), listMiB, one->medianMs, one->peakMiB, one->peakMiB / listMiB);

    auto outcome = orrindale::review::RunReview(list, orrindale::JobControl{});
    if (!outcome) {
        std::fprintf(stderr, "review_bench: %s\n", outcome.error().message.c_str());
        return 1;
    }
    std::vector<Output> outputs;
    std::vector<std::string> floorProcess = {fs::read_symlink("/proc/self/exe").string(), "--floor",
                                             list.string()};
    std::uintmax_t written = 0;
    std::vector<fs::path> paths = outcome->readyFiles;
    paths.push_back(outcome->reportFile);
    for (const fs::path& path : paths) {
        Output output;
        output.floorPath = path.parent_path() / ("floor-" + path.filename().string());
        output.copyPath = path.parent_path() / ("copy-" + path.filename().string());
        output.bytes = ReadAll(path);
        fs::copy_file(path, output.copyPath, fs::copy_options::overwrite_existing);
        floorProcess.push_back(output.copyPath.string());
        floorProcess.push_back(output.floorPath.string());
        written += output.bytes.size();
        outputs.push_back(std::move(output));
    }
    std::printf("%s: %lld records, %.1f MiB read, %zu files of %.1f MiB written\n",
                list.filename().c_str(), static_cast<long long>(outcome->totalRows), listMiB,
                outputs.size(), static_cast<double>(written) / (1 << 20));

    PrintPaired(
        "  whole processes, orrindale-cli against the floor",
        TimePaired(pairs, ProcessJob({cli, "review", list.string()}), ProcessJob(floorProcess)),
        1.3);

    const JobControl none;
    PrintPaired("  in process, RunReview against the floor",
                TimePaired(
                    pairs, [&] { return ReviewInProcess(list, none); },
                    [&] { return Floor(list, outputs); }),
                1.3);

    const orrindale::bench::WindowMeter meter;
    PrintPaired("  in process, with a progress meter against none",
                TimePaired(
                    pairs, [&] { return ReviewInProcess(list, meter.Control()); },
                    [&] { return ReviewInProcess(list, none); }),
                1.02);

    for (const Output& output : outputs) {
        fs::remove(output.floorPath);
        fs::remove(output.copyPath);
    }
    return 0;
}
