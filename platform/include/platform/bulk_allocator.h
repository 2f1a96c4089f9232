// Header only, an allocator template: for the large blocks of a long list,
// its bytes, its records, and the review's index for its duplicate search. A
// 100,000-record list fills several megabytes of fresh memory, and on virtual
// machines each 4 KiB page touched for the first time costs a fault that can
// take longer than reviewing the records on it: 2.5 us a page, against 0.06
// ms for a whole 2 MiB huge page, measured on the 2-core virtual machine that
// the benchmarks ran on. A block of a megabyte or more is therefore aligned to
// 2 MiB and offered as huge pages, as far as they will be filled: every whole
// huge page of it, and the last, partial one when the block fills at least
// half of it. Smaller blocks, which can't fill half a huge page, come from the
// ordinary heap, so that a short list takes no more memory than it uses.
#pragma once

#include <cstddef>
#include <new>

#include "platform/platform.h"

namespace orrindale::platform {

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
        const std::size_t whole = bytes / kHugePage * kHugePage;
        const std::size_t advised = bytes - whole >= kHugePage / 2 ? whole + kHugePage : whole;
        void* block = ::operator new(RoundedToHugePages(bytes), std::align_val_t(kHugePage));
        if (advised > 0) {
            AdviseHugePages(block, advised);
        }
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
    static constexpr std::size_t kBulkBytes = kHugePage / 2;

    static std::size_t RoundedToHugePages(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

}  // namespace orrindale::platform
