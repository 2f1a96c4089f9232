// How far a long job has come, and the caller's wish to stop it. A job takes
// both from its caller and knows nothing of who listens: a window shows a bar,
// the command line a line on the terminal, and a plain caller gives neither.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace orrindale {

// How long a job waits for a file that another program holds before it gives
// the change up (safe_output/held_files.h waits so), and after how long of it
// the caller is told what the job waits for.
inline constexpr std::chrono::milliseconds kHeldPatience{10000};
inline constexpr std::chrono::milliseconds kHeldNoticeAfter{1000};

// What a job's caller hears, and is asked, while the job's files are held.
// Its callbacks are called on the job's own thread; either may be left empty.
struct HeldFileWatch {
    // Told the file waited for once a wait has lasted kHeldNoticeAfter, and
    // an empty path when that wait is over.
    std::function<void(const std::filesystem::path& file)> waiting;
    // Asked, when a commit could not begin because a file stayed held for
    // the whole wait, whether to wait for it again (Try Again: true) or to
    // end with `error` (Cancel: false). Nothing has changed at that point.
    std::function<bool(const Error& error)> tryAgain;
    // How long one wait lasts before the change is given up (or the watch
    // asked to try again).
    std::chrono::milliseconds patience = kHeldPatience;
};

// The phases of the two jobs, in the order they run. The commit, which puts
// the finished files in place, can't be stopped once it has begun.
enum class JobPhase {
    kReadingList,       // the input read: bytes of the file, or of a workbook's sheet
    kCheckingRecords,   // the review's steps: steps done of six
    kWritingFiles,      // the review's outputs: records written of records kept
    kWritingWorkbook,   // the conversion's rows: lines written of lines counted
    kPackingWorkbook,   // the workbook packed into its file: bytes written of those expected
    kCheckingWorkbook,  // the workbook read back: bytes checked of the file's size
    kCommitting,        // the outputs put in place: no measure
};

struct JobProgress {
    JobPhase phase = JobPhase::kReadingList;
    std::uint64_t done = 0;
    std::uint64_t total = 0;  // 0 when the phase has no measure (or a pipe has no size)
};

// What a caller shows while the commit waits for `file`:
// `Waiting for another program to let go of "NAME"...`, NAME its name alone.
std::string WaitingText(const std::filesystem::path& file);

// What a caller hands a job; every part may be left empty. `report` is
// called on the job's own thread, at the start of each phase and then at most
// every kReportInterval. `stop` is read at the same moments; once set, the job
// ends before its commit with an error of code kStopped, and leaves no file.
struct JobControl {
    std::function<void(const JobProgress&)> report;
    const std::atomic<bool>* stop = nullptr;
    // Asked on the job's thread once everything is written, just before the
    // commit begins: a caller that is asking its user whether to stop holds
    // the job here until the answer comes, so that "Nothing will be changed"
    // stays true. False (or `stop` set by then) ends the job with kStopped.
    std::function<bool()> beforeCommit;
    // Told on the job's thread the file that its commit has waited for
    // another program to let go of for a second (held_files.h), and an empty
    // path once that wait is over: callers show WaitingText meanwhile.
    std::function<void(const std::filesystem::path& file)> waiting;
    // Asked on the job's thread when its commit could not begin because a
    // file stayed held by another program for the whole wait: true waits
    // again (Try Again), false ends the job with `error` (Cancel). Nothing
    // has changed then. Empty: the job ends with the error.
    std::function<bool(const Error& error)> tryAgain;
    // Given, on the job's thread, work that a stopped job leaves to finish
    // after it has ended, so that the stop is seen at once: the spreadsheet
    // library can't drop an unfinished workbook, so a stopped conversion's
    // workbook is packed out of sight and its temporary file deleted after.
    // The caller runs `work` later, on any thread, and lets it finish before
    // the program ends. Empty: the job does that work itself before it
    // returns.
    std::function<void(std::function<void()> work)> leaveBehind;
};

inline constexpr std::chrono::milliseconds kReportInterval{50};

inline Error StoppedError() {
    return {ErrorCode::kStopped, "Stopped."};
}

// A job's side of its JobControl. The job ticks it once per unit of work
// (a line, a record); only every few thousand ticks does it look at the clock,
// so ticking costs a counter and a comparison.
class ProgressMeter {
public:
    explicit ProgressMeter(const JobControl& control) : m_control(control) {}

    // Starts `phase` with `total` units to do: reports it at once and
    // returns false when the caller has asked to stop.
    bool Enter(JobPhase phase, std::uint64_t total = 0);

    // `done` units of the current phase are done. Returns false when the
    // caller has asked to stop, which is seen within a few thousand ticks.
    bool Tick(std::uint64_t done) {
        if (--m_countdown != 0) {
            return true;
        }
        return Update(done);
    }

    // `done` units are done, reported now unless the last report was too
    // recent. Returns false when the caller has asked to stop.
    bool Update(std::uint64_t done);

    // Starts the commit once the caller lets it (JobControl::beforeCommit):
    // reported, and from then on the stop is not heeded. False, with nothing
    // reported, when the caller has asked to stop.
    [[nodiscard]] bool EnterCommit();

    // What the commit's waits for held files tell the caller (its waiting)
    // and ask it (its tryAgain).
    HeldFileWatch HeldFiles() const;

    bool StopRequested() const {
        return m_control.stop != nullptr && m_control.stop->load(std::memory_order_relaxed);
    }

private:
    static constexpr std::uint32_t kTicksPerPoll = 4096;

    void Report(std::uint64_t done);

    const JobControl& m_control;
    JobProgress m_progress;
    std::uint32_t m_countdown = kTicksPerPoll;
    std::chrono::steady_clock::time_point m_lastReport{};
};

}  // namespace orrindale
