// Ends a job in a child process at each file operation it makes, by a kill or
// by an interrupt, so a test can check what the folder holds after each end.
// POSIX only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/interrupt_cleanup.h"
#include "support/fault_injector.h"
#include "support/fault_walk.h"

namespace orrindale::test_support {

enum class Ending {
    kKill,       // the process ends outright, as by kill -9 or a power cut
    kInterrupt,  // SIGINT, with the interrupt handlers installed
};

// Runs `job` in a child process once for every operation that it makes and
// `chosen` accepts, ending the child just before that operation as `ending`
// says; the child must die of it. `prepare` runs before each run, outside the
// child, to lay out the folder afresh; `check` runs after each.
inline void WalkEndings(const std::function<void()>& prepare, const std::function<void()>& job,
                        Ending ending, const std::function<bool(const FaultPoint&)>& chosen,
                        const std::function<void(const FaultPoint&)>& check) {
    prepare();
    const std::vector<FaultPoint> points = RecordOperations(job);
    for (const FaultPoint& point : points) {
        if (!chosen(point)) {
            continue;
        }
        prepare();
        const auto endAtPoint = [&] {
            if (ending == Ending::kInterrupt) {
                RemoveTemporaryFilesOnInterrupt();
            }
            std::size_t count = 0;
            ScopedFaultInjector injector(
                [&](platform::FileOperation, const std::filesystem::path&) {
                    if (count++ == point.index) {
                        if (ending == Ending::kKill) {
                            std::_Exit(9);
                        }
                        std::raise(SIGINT);
                    }
                    return 0;
                });
            job();
        };
        if (ending == Ending::kKill) {
            EXPECT_EXIT(endAtPoint(), ::testing::ExitedWithCode(9), "") << point.Describe();
        } else {
            EXPECT_EXIT(endAtPoint(), ::testing::KilledBySignal(SIGINT), "") << point.Describe();
        }
        check(point);
    }
}

}  // namespace orrindale::test_support

#endif
