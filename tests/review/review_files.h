// A list written to disk and reviewed, and the earlier outputs beside it that
// a failed review must leave as they were.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "review/review_run.h"
#include "support/temp_dir.h"

namespace orrindale::review {

// Writes `bytes` to `path` and reviews it.
inline Expected<ReviewOutcome> ReviewFile(const std::filesystem::path& path,
                                          std::string_view bytes) {
    testing::WriteBytes(path, bytes);
    return RunReview(path);
}

// Earlier outputs in `dir`, to show that a failed run leaves them alone.
inline void WriteEarlierOutputs(const testing::TempDir& dir) {
    testing::WriteBytes(dir / "Ready for TIN Match.txt", "earlier ready");
    testing::WriteBytes(dir / "Potential Errors.txt", "earlier report");
}

inline void ExpectEarlierOutputsUntouched(const testing::TempDir& dir) {
    EXPECT_EQ(testing::ReadBytes(dir / "Ready for TIN Match.txt"), "earlier ready");
    EXPECT_EQ(testing::ReadBytes(dir / "Potential Errors.txt"), "earlier report");
}

}  // namespace orrindale::review
