// Times a job against its floor in one process, in pairs. Each pair runs the
// two back to back, the order swapped from one pair to the next so that
// neither always finds the caches as the other left them, and the figure is
// the median of the pairs' ratios: a pair shares whatever else the machine
// was doing at that moment, so its ratio is steadier than either time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orrindale::bench {

struct PairedTimes {
    double jobMedianMs = 0;
    double floorMedianMs = 0;
    double ratioMedian = 0;  // of job / floor, pair by pair
    int pairs = 0;
};

inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds that `run` takes; nothing when it fails.
inline double TimeMs(const std::function<bool()>& run, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = run();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Runs `job` and `floor` once each to warm up, then `pairs` pairs. Returns
// nothing (pairs == 0) when either fails.
inline PairedTimes TimePaired(int pairs, const std::function<bool()>& job,
                              const std::function<bool()>& floor) {
    bool ok = false;
    TimeMs(job, ok);
    if (!ok) {
        return {};
    }
    TimeMs(floor, ok);
    if (!ok) {
        return {};
    }
    std::vector<double> jobTimes;
    std::vector<double> floorTimes;
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        bool jobOk = false;
        bool floorOk = false;
        double jobMs = 0;
        double floorMs = 0;
        if (pair % 2 == 0) {
            jobMs = TimeMs(job, jobOk);
            floorMs = TimeMs(floor, floorOk);
        } else {
            floorMs = TimeMs(floor, floorOk);
            jobMs = TimeMs(job, jobOk);
        }
        if (!jobOk || !floorOk) {
            return {};
        }
        jobTimes.push_back(jobMs);
        floorTimes.push_back(floorMs);
        ratios.push_back(jobMs / floorMs);
    }
    return {Median(jobTimes), Median(floorTimes), Median(ratios), pairs};
}

// "review: median 14.1 ms, floor 11.0 ms, ratio 1.28 (median of 30 pairs; at most 1.30)"
inline void PrintPaired(const std::string& what, const PairedTimes& times, double target) {
    std::printf(
        "%s: median %.1f ms, floor %.1f ms, ratio %.2f (median of %d pairs; at most %.2f)\n",
        what.c_str(), times.jobMedianMs, times.floorMedianMs, times.ratioMedian, times.pairs,
        target);
    std::fflush(stdout);
}

}  // namespace orrindale::bench
