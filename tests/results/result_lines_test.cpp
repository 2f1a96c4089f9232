// The results file read twice, and where a pipe's lines are kept between the
// two readings: in the workbook's folder, and nowhere else.
#include "result_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/file_error.h"
#include "platform/platform.h"
#include "results/convert_results.h"
#include "results_rows.h"
#include "safe_output/atomic_file.h"
#include "support/fault_injector.h"
#include "support/named_pipe.h"
#include "support/temp_dir.h"

namespace orrindale::results {
namespace {

using test_support::NamedPipe;
using test_support::TempDir;

const std::string kWorkbookName(kWorkbookFileName);

// The names in `dir` that are temporary files of the workbook.
std::vector<std::string> WorkingFiles(const TempDir& dir) {
    // Finished outputs and unrelated files drop out because only a temporary name maps back to the
    // workbook's name; an empty result means no working copy is left in `dir`.
    std::vector<std::string> working;
    for (const std::string& name : dir.FileNames()) {
        if (OutputOfTemporaryName(name) == kWorkbookName) {
            working.push_back(name);
        }
    }
    return working;
}

#ifdef __linux__
// The regular files this process has open outside `folder`, as the system
// names them ("/tmp/#1234 (deleted)" for an unnamed scratch file), sorted.
std::vector<std::string> OpenFilesOutside(const std::filesystem::path& folder) {
    std::vector<std::string> outside;
    // The trailing slash keeps a sibling from passing as inside: with the folder "/tmp/a", the
    // file "/tmp/ab/x" still counts as outside.
    const std::string inside = folder.string() + "/";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat status {};
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
        // stat follows the descriptor to the open file itself, so a deleted scratch file is still
        // found. Pipes, sockets and the directory handle of this very loop are not regular files
        // and drop out.
        if (!ec && stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            !target.string().starts_with(inside)) {
            outside.push_back(target.string());
        }
    }
    // Directory order is not fixed; sorting lets two snapshots be compared with ==.
    std::sort(outside.begin(), outside.end());
    return outside;
}
#endif

TEST(ResultLines, APipesLinesAreKeptInTheWorkbooksFolderAndNowhereElse) {
    TempDir dir;
    // Only the first line has a fourth separator, and so an account number ("ACCT 1"). The empty
    // third line must be counted and read back like the others, making four.
    const std::vector<std::string> results = {"1;111111111;FIRST;ACCT 1;0", "2;222222222;SECOND;6",
                                              "", "3;333333333;THIRD;8"};
    std::string text;
    for (const std::string& line : results) {
        text += line + "\n";
    }
#ifdef __linux__
    // Taken before the pipe is opened, so files the test process already holds open appear in both
    // snapshots and cancel out.
    const std::vector<std::string> openBefore = OpenFilesOutside(dir.path());
#endif
    {
        NamedPipe pipe(dir.path(), text);
        ASSERT_TRUE(pipe.Made());
        Expected<ResultLines> lines = ResultLines::Open(pipe.path(), dir / kWorkbookName);
        ASSERT_TRUE(lines.has_value()) << lines.error().message;
        // A pipe gives its bytes only once, so the lines must be kept during this pass for the
        // second reading to have them.
        ASSERT_TRUE(lines->Survey(MakeResultRow).has_value());
        EXPECT_EQ(lines->Count(), results.size());
        EXPECT_TRUE(lines->AnyAccountNumber());

        EXPECT_EQ(WorkingFiles(dir).size(), 1U) << "the lines are kept beside the workbook";
#ifdef __linux__
        EXPECT_EQ(OpenFilesOutside(dir.path()), openBefore) << "no scratch file elsewhere";
#endif
        ASSERT_TRUE(lines->Rewind().has_value());
        std::vector<std::string> again;
        std::string line;
        while (lines->ReadLine(line)) {
            again.push_back(line);
        }
        // ReadLine returns false at the end and on an error alike; only Failure tells the two
        // apart.
        EXPECT_FALSE(lines->Failure().has_value());
        EXPECT_EQ(again, results);
    }
    // Checked after the block, because the working copy lasts until `lines` is destroyed.
    EXPECT_EQ(WorkingFiles(dir), std::vector<std::string>{});
}

// The second reading of a pipe reads the working copy, which stays readable
// when the lines move to another owner, and whose failure names the pipe.
TEST(ResultLines, AWorkingCopyThatCanNotBeReadBackIsAReadErrorOfThePipe) {
    TempDir dir;
    NamedPipe pipe(dir.path(), "1;111111111;FIRST;0\n2;222222222;SECOND;6\n");
    ASSERT_TRUE(pipe.Made());
    Expected<ResultLines> opened = ResultLines::Open(pipe.path(), dir / kWorkbookName);
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    ASSERT_TRUE(opened->Survey(MakeResultRow).has_value());
    ASSERT_TRUE(opened->Rewind().has_value());
    // Moved after Rewind, so the new owner must carry on the second reading without a Rewind of
    // its own.
    ResultLines lines = std::move(*opened);

    std::string line;
    ASSERT_TRUE(lines.ReadLine(line));
    EXPECT_EQ(line, "1;111111111;FIRST;0");
    ASSERT_TRUE(lines.Rewind().has_value());
    {
        // Every read fails with EIO while this object lives, whatever the path; 0 lets other
        // operations through.
        test_support::ScopedFaultInjector failReads(
            [](platform::FileOperation operation, const std::filesystem::path&) {
                return operation == platform::FileOperation::kRead ? EIO : 0;
            });
        EXPECT_FALSE(lines.ReadLine(line));
    }
    ASSERT_TRUE(lines.Failure().has_value());
    EXPECT_EQ(lines.Failure()->code, ErrorCode::kCannotRead);
    const std::string& message = lines.Failure()->message;
    EXPECT_TRUE(message.starts_with("Could not read " + Quoted(pipe.path()) +
                                    ": the working copy of its lines could not be read back ("))
        << message;
    // Reads work again here, since the injector went with its block; the recorded failure alone
    // must stop the reading.
    EXPECT_FALSE(lines.ReadLine(line)) << "no line after a failure";
}

}  // namespace
}  // namespace orrindale::results
