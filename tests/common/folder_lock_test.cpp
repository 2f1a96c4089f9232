// The folder lock: one job at a time, and what killed runs left behind.
#include "common/folder_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orrindale {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(FolderLock, SecondJobWaitsThenFailsAndGetsTheFolderOnceItIsFree) {
    TempDir dir;
    {
        Expected<FolderLock> first = FolderLock::Acquire(dir.path());
        ASSERT_TRUE(first.has_value());
        const auto started = std::chrono::steady_clock::now();
        Expected<FolderLock> second =
            FolderLock::Acquire(dir.path(), std::chrono::milliseconds(200));
        ASSERT_FALSE(second.has_value());
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
        EXPECT_EQ(second.error().code, ErrorCode::kFolderBusy);
        EXPECT_NE(second.error().message.find("another review or conversion is writing"),
                  std::string::npos);
    }
    EXPECT_TRUE(dir.FileNames().empty());  // the lock file goes with the lock
    EXPECT_TRUE(FolderLock::Acquire(dir.path(), std::chrono::milliseconds(0)).has_value());
}

TEST(FolderLock, MissingFolderIsAWriteError) {
    TempDir dir;
    Expected<FolderLock> lock = FolderLock::Acquire(dir / "missing");
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(lock.error().message.find("missing"), std::string::npos);
}

TEST(FolderLock, OnlyOldTemporaryFilesOfTheNamedOutputsAreRemoved) {
    TempDir dir;
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(61);
    for (const char* name : {"out.txt.0123abcd.tmp", "report.txt.89abcdef.tmp",
                             "other.txt.0123abcd.tmp", "out.txt", "out.txt.fresh0000.tmp"}) {
        WriteBytes(dir / name, "x");
        std::filesystem::last_write_time(dir / name, anHourAgo);
    }
    WriteBytes(dir / "out.txt.00000000.tmp", "a running job's");
    RemoveStaleTemporaryFiles(dir.path(), {"out.txt", "report.txt"});
    EXPECT_EQ(dir.FileNames(),
              (std::vector<std::string>{"other.txt.0123abcd.tmp", "out.txt", "out.txt.00000000.tmp",
                                        "out.txt.fresh0000.tmp"}));
}

}  // namespace
}  // namespace orrindale
