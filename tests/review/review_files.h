// A list written to disk and reviewed, in ready files of the usual size or of
// a few records, and the earlier outputs beside it that a failed review must
// leave as they were.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "review/review_run.h"
#include "review_in_parts.h"
#include "support/plain_review.h"
#include "support/temp_dir.h"

namespace orrindale::review {

// RunReview with ready files of `recordsPerFile` records, to split short lists.
inline Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                         std::int64_t recordsPerFile) {
    return RunReview(inputPath, recordsPerFile, JobControl{});
}

// Writes `bytes` to `path` and reviews it.
inline Expected<ReviewOutcome> ReviewFile(const std::filesystem::path& path,
                                          std::string_view bytes) {
    test_support::WriteBytes(path, bytes);
    return RunReview(path);
}

// Earlier outputs in `dir`, to show that a failed run leaves them alone.
inline void WriteEarlierOutputs(const test_support::TempDir& dir) {
    test_support::WriteBytes(dir / "Ready for TIN Match.txt", "earlier ready");
    test_support::WriteBytes(dir / "Potential Errors.txt", "earlier report");
}

inline void ExpectEarlierOutputsUntouched(const test_support::TempDir& dir) {
    EXPECT_EQ(test_support::ReadBytes(dir / "Ready for TIN Match.txt"), "earlier ready");
    EXPECT_EQ(test_support::ReadBytes(dir / "Potential Errors.txt"), "earlier report");
}

}  // namespace orrindale::review
