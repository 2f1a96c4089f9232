// The review as a caller that shows no progress and never stops it runs it,
// as most tests do. The programs always hand a job its JobControl, so the
// library takes one; this plain call lives with the tests.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/job_progress.h"
#include "review/review_run.h"

namespace orrindale::review {

inline Expected<ReviewOutcome> RunReview(const std::filesystem::path& inputPath) {
    return RunReview(inputPath, JobControl{});
}

}  // namespace orrindale::review
