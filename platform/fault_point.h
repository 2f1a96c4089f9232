// The points in the platform seam where a test can make a file operation fail.
// The programs build the seam's sources as they are: every fault point is a constant 0
// and its branch is gone. The test programs link a second build, made with
// ORRINDALE_FAULT_POINTS, whose fault points ask the fault injector that the
// tests' support library defines.
#pragma once

#include <filesystem>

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

#ifdef ORRINDALE_FAULT_POINTS
// The errno value that `operation` on `path` is to fail with, 0 to let it run.
int FaultAt(FileOperation operation, const std::filesystem::path& path);

// As above for an operation on an open file, which names no path.
inline int FaultAt(FileOperation operation) {
    return FaultAt(operation, std::filesystem::path());
}
#else
// Always inlined, so that an unoptimised build of the programs (the debug
// tree) holds no call, and no symbol, for them either.
[[gnu::always_inline]] constexpr int FaultAt(FileOperation, const std::filesystem::path&) {
    return 0;
}

[[gnu::always_inline]] constexpr int FaultAt(FileOperation) {
    return 0;
}
#endif

}  // namespace orrindale::platform
