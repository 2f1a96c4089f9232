// Times a job against its floor in one process, in pairs. Each pair runs the
// two back to back, the order swapped from one pair to the next so that
// neither always finds the caches as the other left them, and the figure is
// the median of the pairs' ratios: a pair shares whatever else the machine
// was doing at that moment, so its ratio is steadier than either time.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/job_progress.h"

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

// What a whole process took: its wall time and its peak resident memory.
struct ProcessRun {
    bool ok = false;  // it ran and exited with status 0
    double wallMs = 0;
    double peakMiB = 0;
};

// Runs `argv` as a process of its own, its output thrown away, and waits for
// it; on processor `cpu` alone when that is 0 or more. Started by
// posix_spawn, which copies nothing of this process, so that the time is the
// child's own; pinned to a processor, it is forked, and its peak memory then
// counts what this process held when it forked: measure that first.
inline ProcessRun RunProcess(const std::vector<std::string>& argv, int cpu = -1) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::fflush(nullptr);  // else a forked child would write our buffered output again
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    if (cpu >= 0) {
        child = fork();
        if (child == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            execv(args[0], args.data());
            _exit(127);
        }
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
            child = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    int status = 0;
    rusage usage{};
    const bool waited = child > 0 && wait4(child, &status, 0, &usage) == child;
    const auto end = std::chrono::steady_clock::now();
    ProcessRun run;
    run.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
    return run;
}

// `argv` run `runs` times on the first processor alone: the median wall time
// and the highest peak memory; nothing when a run fails. Fork it while this
// process is small: a forked child's peak memory counts what its parent held.
struct OneProcessor {
    double medianMs = 0;
    double peakMiB = 0;
};
inline std::optional<OneProcessor> RunOnOneProcessor(const std::vector<std::string>& argv,
                                                     int runs) {
    std::vector<double> times;
    OneProcessor result;
    for (int run = 0; run < runs; ++run) {
        const ProcessRun one = RunProcess(argv, 0);
        if (!one.ok) {
            return std::nullopt;
        }
        times.push_back(one.wallMs);
        result.peakMiB = std::max(result.peakMiB, one.peakMiB);
    }
    result.medianMs = Median(times);
    return result;
}

// A progress meter as a window keeps one: each report kept for the next
// repaint, and a stop flag that the job looks at.
class WindowMeter {
public:
    WindowMeter() {
        m_control.stop = &m_stop;
        m_control.report = [this](const JobProgress& progress) {
            m_shown.store(progress.done, std::memory_order_relaxed);
        };
    }
    WindowMeter(const WindowMeter&) = delete;
    WindowMeter& operator=(const WindowMeter&) = delete;

    const JobControl& Control() const { return m_control; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_shown{0};
    JobControl m_control;
};

// A process run as a job for TimePaired.
inline std::function<bool()> ProcessJob(std::vector<std::string> argv) {
    return [argv = std::move(argv)] { return RunProcess(argv).ok; };
}

// "review: median 14.1 ms, floor 11.0 ms, ratio 1.28 (median of 30 pairs;
// at most 1.30)"; with `atLeast`, the target is a least ratio.
inline void PrintPaired(const std::string& what, const PairedTimes& times, double target,
                        bool atLeast = false) {
    if (times.pairs == 0) {
        std::printf("%s: failed\n", what.c_str());
    } else {
        std::printf(
            "%s: median %.1f ms, against %.1f ms, ratio %.2f (median of %d pairs; at %s "
            "%.2f)\n",
            what.c_str(), times.jobMedianMs, times.floorMedianMs, times.ratioMedian, times.pairs,
            atLeast ? "least" : "most", target);
    }
    std::fflush(stdout);
}

}  // namespace orrindale::bench
