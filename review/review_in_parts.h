// Declares what review_run.cpp defines beside the public RunReview: the review
// with ready files of a chosen size, which RunReview runs with
// kMaxRecordsPerFile and tests with a few records, to split short lists.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/error.h"
#include "base/job_progress.h"
#include "review/review_run.h"

namespace orrindale::review {

// RunReview with ready files of `recordsPerFile` records.
Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath,
                                  std::int64_t recordsPerFile, const JobControl& control);

}  // namespace orrindale::review
