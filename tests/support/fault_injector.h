// The fault injector behind the platform seam's fault points: a test installs
// one to fail, cut short, or watch the file operations of the code it runs. Only the
// test programs link it, with the build of the seam whose fault points ask it.
#pragma once

#include <filesystem>
#include <functional>

#include "fault_point.h"

namespace orrindale::test_support {

// Decides what becomes of an operation. Gets the operation and the path it
// concerns (empty for reads, writes and flushes of an open file) and returns
// the errno value to fail with, 0 to let it run, or a platform::Fault::Short
// read or write.
using FaultInjector =
    std::function<platform::Fault(platform::FileOperation, const std::filesystem::path&)>;

// Makes `injector` decide about every operation until the object goes away.
// One at a time, on one thread.
class ScopedFaultInjector {
public:
    explicit ScopedFaultInjector(FaultInjector injector);
    ScopedFaultInjector(const ScopedFaultInjector&) = delete;
    ScopedFaultInjector& operator=(const ScopedFaultInjector&) = delete;
    ~ScopedFaultInjector();
};

}  // namespace orrindale::test_support
