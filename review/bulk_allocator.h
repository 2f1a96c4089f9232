// The allocator of the review's record lists. A 100,000-record list fills
// several megabytes of fresh memory, and on virtual machines each 4 KiB page
// touched for the first time costs a fault that can take longer than
// reviewing the records on it; blocks this large are therefore aligned to
// and offered as 2 MiB huge pages. Against std::allocator, a whole review by
// orrindale-cli (Release build, transparent huge pages on "madvise") takes
// 70% fewer page faults on a 100,000-record list (653 against 2,150) and 84%
// fewer on a 1,000,000-record list (3,043 against 19,223), measured with
// /usr/bin/time, and about 40% less CPU time on the larger list (perf stat);
// the instructions run are the same. The price is a larger resident set on
// short lists (21 MiB against 13 MiB at 100,000 records).
#pragma once

#include <cstddef>
#include <new>

#include "common/platform.h"

namespace orrindale::review {

template <class T>
class BulkAllocator {
public:
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kBulkBytes) {
            return static_cast<T*>(::operator new(bytes));
        }
        const std::size_t rounded = RoundedToHugePages(bytes);
        void* block = ::operator new(rounded, std::align_val_t(kHugePage));
        platform::AdviseHugePages(block, rounded);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept {
        if (count * sizeof(T) < kBulkBytes) {
            ::operator delete(block);
        } else {
            ::operator delete(block, std::align_val_t(kHugePage));
        }
    }

    template <class U>
    bool operator==(const BulkAllocator<U>&) const {
        return true;
    }

private:
    static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    // Below this, a huge page would mostly hold memory nobody uses.
    static constexpr std::size_t kBulkBytes = 256 * 1024;

    static std::size_t RoundedToHugePages(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

}  // namespace orrindale::review
