// Header only: the points in the platform seam where a test can make a file
// operation fail, or come out short. The programs build the seam's sources as
// they are: every fault point is a constant that lets the operation run, and
// its branch is gone. The test programs link a second build, made with
// ORRINDALE_FAULT_POINTS, whose fault points ask the fault injector that the
// tests' support library defines (tests/support/fault_injector.cpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace orrindale::platform {

// The kinds of file operation a test can make fail.
enum class FileOperation {
    kOpen,    // opening or creating a file
    kRead,    // reading from an open file
    kSeek,    // moving to another place in an open file
    kWrite,   // writing to an open file, or setting its permissions
    kSync,    // pushing a file's written data, or a folder's entries, to the disk
    kClose,   // closing a file, which can report a late write failure
    kRename,  // putting a file in another's place, or keeping a copy of it
    kRemove,  // deleting a file
    kLock,    // taking a folder's lock
};

// What a fault point does to its operation: nothing, a failure with an errno
// value, or, for a read or a write, fewer bytes than were asked for.
struct Fault {
    // An errno value alone, as most faults are given; 0 lets the operation run.
    constexpr Fault(int errnoValue = 0) : error(errnoValue) {}

    // A read or a write that moves `count` bytes at most. A read returns
    // them, and fails with `errnoValue` when it is not 0 (without one, fewer
    // bytes than asked for): as a file that another program cuts short, or
    // a pipe that hands its text over in pieces. A write puts them in the
    // file and then fails with `errnoValue`, EIO when it is 0: as a disk that
    // fills up in the middle of a write.
    static constexpr Fault Short(std::size_t count, int errnoValue = 0) {
        Fault fault(errnoValue);
        fault.bytes = count;
        return fault;
    }

    int error = 0;
    std::optional<std::size_t> bytes;  // nothing: all the bytes asked for
};

#ifdef ORRINDALE_FAULT_POINTS
// What is to happen to `operation` on `path`.
Fault FaultAt(FileOperation operation, const std::filesystem::path& path);

// As above for an operation on an open file, which names no path.
inline Fault FaultAt(FileOperation operation) {
    return FaultAt(operation, std::filesystem::path());
}
#else
// Always inlined, so that an unoptimised build of the programs (the debug
// tree) holds no call, and no symbol, for them either.
[[gnu::always_inline]] constexpr Fault FaultAt(FileOperation, const std::filesystem::path&) {
    return {};
}

[[gnu::always_inline]] constexpr Fault FaultAt(FileOperation) {
    return {};
}
#endif

}  // namespace orrindale::platform
