// The fault points of the test programs' platform seam, answered by the
// injector that the running test installed.
#include "support/fault_injector.h"

#include <utility>

namespace orrindale {
namespace {

// The injector of the running test; empty between tests, when every
// operation runs.
test_support::FaultInjector& CurrentInjector() {
    static test_support::FaultInjector injector;
    return injector;
}

}  // namespace

namespace test_support {

ScopedFaultInjector::ScopedFaultInjector(FaultInjector injector) {
    CurrentInjector() = std::move(injector);
}

ScopedFaultInjector::~ScopedFaultInjector() {
    CurrentInjector() = nullptr;
}

}  // namespace test_support

namespace platform {

Fault FaultAt(FileOperation operation, const std::filesystem::path& path) {
    const test_support::FaultInjector& injector = CurrentInjector();
    return injector ? injector(operation, path) : Fault();
}

}  // namespace platform
}  // namespace orrindale
