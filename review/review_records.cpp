// The six steps in their order over a list under review, with the report's
// header before them and its footer after.
#include "review_records.h"

#include <array>
#include <functional>

namespace orrindale::review {
namespace {

// Steps 1 to 5, which change the records, then step 6, which only flags them.
constexpr std::size_t kCleaningSteps = 5;
constexpr std::size_t kSteps = 6;

}  // namespace

std::optional<CleaningCounts> CleanRecords(InputList& input, std::string_view reviewedPath,
                                           std::string_view reportDate, Report& report,
                                           ProgressMeter* meter) {
    WriteReportHeader(report, reportDate, reviewedPath, input.layout);

    ReviewTable& table = input.table;
    CleaningCounts counts;
    const std::array<std::function<void()>, kCleaningSteps> steps = {
        [&] { CheckTins(table, report, counts.tins); },
        [&] { RemoveDuplicateTins(table, report); },
        [&] { CheckTinTypes(table, report); },
        [&] { CleanNames(table, report); },
        [&] { TrimNames(table, report); },
    };
    if (meter != nullptr && !meter->Enter(JobPhase::kCheckingRecords, kSteps)) {
        return std::nullopt;
    }
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const std::size_t before = table.size();
        steps[step]();
        if (step < counts.removed.size()) {
            counts.removed[step] = static_cast<std::int64_t>(before - table.size());
        }
        if (meter != nullptr && !meter->Update(step + 1)) {
            return std::nullopt;
        }
    }
    return counts;
}

std::optional<std::int64_t> FlagRecordsAndEndReport(const InputList& input,
                                                    const TinCounters& counters, Report& report,
                                                    std::int64_t recordsPerFile,
                                                    ProgressMeter* meter) {
    const std::int64_t flagged = FlagLikelyRejections(input.table, report);
    if (meter != nullptr && !meter->Update(kSteps)) {
        return std::nullopt;
    }
    WriteReportFooter(report, input.layout.totalRows, counters, input.table.size(), recordsPerFile);
    return flagged;
}

}  // namespace orrindale::review
