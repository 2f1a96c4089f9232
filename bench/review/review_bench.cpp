// The whole review of a TIN list in process, against its floor: reading the
// list and writing the review's own outputs' bytes (the ready files and the
// report, as the review wrote them) into files of the same folder, then
// syncing them, as `cat` and `sync` would. Then the review with a progress
// meter that draws, against the same review with none.
//   review_bench LIST [PAIRS]
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "review/review_run.h"

namespace {

namespace fs = std::filesystem;
using orrindale::JobControl;
using orrindale::JobProgress;
using orrindale::bench::PrintPaired;
using orrindale::bench::TimePaired;

// The block that `cat` reads and writes in.
constexpr std::size_t kBlock = 128 * 1024;

struct Output {
    fs::path floorPath;
    std::string bytes;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ReadThrough(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    std::vector<char> block(kBlock);
    ssize_t got = 0;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
    }
    ::close(fd);
    return got == 0;
}

// The floor: the list read, each output's bytes written over the floor's
// file of the last round (as `cat > FILE` truncates it), then all synced.
bool Floor(const fs::path& list, const std::vector<Output>& outputs) {
    if (!ReadThrough(list)) {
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
        for (std::size_t at = 0; at < output.bytes.size(); at += kBlock) {
            const std::size_t size = std::min(kBlock, output.bytes.size() - at);
            ok = ok && ::write(fd, output.bytes.data() + at, size) == static_cast<ssize_t>(size);
        }
    }
    for (const int fd : files) {
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
    }
    return ok;
}

bool Review(const fs::path& list, const JobControl& control) {
    return orrindale::review::RunReview(list, control).has_value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: review_bench LIST [PAIRS]\n", stderr);
        return 2;
    }
    const fs::path list = fs::absolute(argv[1]);
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 30;

    auto outcome = orrindale::review::RunReview(list);
    if (!outcome) {
        std::fprintf(stderr, "review_bench: %s\n", outcome.error().message.c_str());
        return 1;
    }
    std::vector<Output> outputs;
    std::uintmax_t written = 0;
    std::vector<fs::path> paths = outcome->readyFiles;
    paths.push_back(outcome->reportFile);
    for (const fs::path& path : paths) {
        fs::path floorPath = path;
        floorPath.replace_filename("floor-" + path.filename().string());
        outputs.push_back({floorPath, ReadAll(path)});
        written += outputs.back().bytes.size();
    }
    std::printf("%s: %lld records, %.1f MiB read, %zu files of %.1f MiB written\n",
                list.filename().c_str(), static_cast<long long>(outcome->totalRows),
                static_cast<double>(fs::file_size(list)) / (1 << 20), outputs.size(),
                static_cast<double>(written) / (1 << 20));

    const JobControl none;
    PrintPaired(
        "review against its floor",
        TimePaired(
            pairs, [&] { return Review(list, none); }, [&] { return Floor(list, outputs); }),
        1.3);

    // What a window does with each report: keeps the latest for its next
    // repaint, and looks at its stop flag.
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> shown{0};
    JobControl meter;
    meter.stop = &stop;
    meter.report = [&shown](const JobProgress& progress) {
        shown.store(progress.done, std::memory_order_relaxed);
    };
    PrintPaired("review with a progress meter against none",
                TimePaired(
                    pairs, [&] { return Review(list, meter); }, [&] { return Review(list, none); }),
                1.02);

    for (const Output& output : outputs) {
        fs::remove(output.floorPath);
    }
    return 0;
}
