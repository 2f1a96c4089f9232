// The clock side of ProgressMeter: reports no more often than kReportInterval.
#include "base/job_progress.h"

#include "base/file_error.h"

namespace orrindale {

std::string WaitingText(const std::filesystem::path& file) {
    return "Waiting for another program to let go of " + Quoted(file.filename()) + "...";
}

HeldFileWatch ProgressMeter::HeldFiles() const {
    HeldFileWatch watch;
    watch.waiting = m_control.waiting;
    watch.tryAgain = m_control.tryAgain;
    return watch;
}

bool ProgressMeter::Enter(JobPhase phase, std::uint64_t total) {
    m_progress = {phase, 0, total};
    m_countdown = kTicksPerPoll;
    Report(0);
    return !StopRequested();
}

bool ProgressMeter::EnterCommit() {
    if (StopRequested() || (m_control.beforeCommit && !m_control.beforeCommit()) ||
        StopRequested()) {
        return false;
    }
    m_progress = {JobPhase::kCommitting, 0, 0};
    Report(0);
    return true;
}

bool ProgressMeter::Update(std::uint64_t done) {
    m_countdown = kTicksPerPoll;
    if (m_control.report && std::chrono::steady_clock::now() - m_lastReport >= kReportInterval) {
        Report(done);
    }
    return !StopRequested();
}

void ProgressMeter::Report(std::uint64_t done) {
    if (!m_control.report) {
        return;
    }
    m_progress.done = done;
    m_lastReport = std::chrono::steady_clock::now();
    m_control.report(m_progress);
}

}  // namespace orrindale
