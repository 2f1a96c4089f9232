// Atomic output: the target changes only when the new file is complete, and no
// temporary file survives a failure.
#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace orrindale {
namespace {

using testing::FileSizeLimit;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(AtomicFile, ReplacesTheTargetAndLeavesNothingElse) {
    TempDir dir;
    WriteBytes(dir / "out.txt", "old");
    ASSERT_TRUE(WriteFileAtomically(dir / "out.txt", "new\r\n").has_value());
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "new\r\n");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, MissingFolderIsAWriteErrorNamingTheTarget) {
    TempDir dir;
    const Status status = WriteFileAtomically(dir / "no such folder" / "out.txt", "x");
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(status.error().message.find("no such folder/out.txt"), std::string::npos)
        << status.error().message;
}

TEST(AtomicFile, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    TempDir dir;
    // A non-empty folder in the target's place can't be replaced by a file.
    std::filesystem::create_directory(dir / "out.txt");
    WriteBytes(dir / "out.txt" / "keep", "k");
    const Status status = WriteFileAtomically(dir / "out.txt", "x");
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadBytes(dir / "out.txt" / "keep"), "k");
}

TEST(AtomicFile, UncommittedFileIsRemoved) {
    TempDir dir;
    {
        Expected<TemporaryFile> file = TemporaryFile::CreateBeside(dir / "out.txt");
        ASSERT_TRUE(file.has_value());
        file->Write("half");
    }
    EXPECT_TRUE(dir.FileNames().empty());
}

TEST(AtomicFile, CommitTogetherReplacesAllOrNone) {
    TempDir dir;
    WriteBytes(dir / "b.txt", "old b");
    std::filesystem::create_directory(dir / "c.txt");  // in the way of the last file

    Expected<TemporaryFile> a = TemporaryFile::CreateBeside(dir / "a.txt");
    Expected<TemporaryFile> b = TemporaryFile::CreateBeside(dir / "b.txt");
    Expected<TemporaryFile> c = TemporaryFile::CreateBeside(dir / "c.txt");
    ASSERT_TRUE(a && b && c);
    a->Write("new a");
    b->Write("new b");
    c->Write("new c");
    const Status status = TemporaryFile::CommitTogether({&*a, &*b, &*c});
    ASSERT_FALSE(status.has_value());
    EXPECT_NE(status.error().message.find("c.txt"), std::string::npos);
    // a.txt did not exist before and is gone again; b.txt is back as it was.
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "old b");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"b.txt", "c.txt"}));

    Expected<TemporaryFile> d = TemporaryFile::CreateBeside(dir / "a.txt");
    Expected<TemporaryFile> e = TemporaryFile::CreateBeside(dir / "b.txt");
    ASSERT_TRUE(d && e);
    d->Write("new a");
    e->Write("new b");
    ASSERT_TRUE(TemporaryFile::CommitTogether({&*d, &*e}).has_value());
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "new a");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "new b");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

#ifndef _WIN32
TEST(AtomicFile, FailedWriteKeepsTheTargetAndRemovesTheTemporaryFile) {
    TempDir dir;
    WriteBytes(dir / "out.txt", "old");
    Status status = Ok();
    {
        FileSizeLimit limit(1024);
        status = WriteFileAtomically(dir / "out.txt", std::string(100000, 'x'));
    }
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, ErrorCode::kCannotWrite);
    EXPECT_NE(status.error().message.find("out.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "old");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"out.txt"});
}
#endif

}  // namespace
}  // namespace orrindale
