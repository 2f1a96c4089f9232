// The job's life in the window: the job runs on a thread of its own and tells
// the window's thread what happens through a queue of news; the stop question
// shuts the gate at the commit until it is answered.
#include "window/job_controller.h"

#include <utility>

#include "base/file_error.h"
#include "window/resources.h"

namespace orrindale::window {

JobController::JobController(JobView& view, JobRunner runner)
    : m_view(view), m_runner(std::move(runner)) {}

JobController::~JobController() {
    Shutdown();
}

void JobController::Shutdown() {
    {
        const std::lock_guard lock(m_mutex);
        m_shutDown = true;
        m_stop = true;
        if (!m_heldAnswer) {
            m_heldAnswer = false;
        }
    }
    m_changed.notify_all();
    if (m_worker.thread.joinable()) {
        m_worker.thread.join();
    }
    JoinEndedWorkers(true);
}

void JobController::JoinEndedWorkers(bool all) {
    std::erase_if(m_endedWorkers, [all](Worker& worker) {
        if (!all && !worker.done->load()) {
            return false;
        }
        worker.thread.join();
        return true;
    });
}

void JobController::OnButton(JobKind kind, std::string_view path, std::string_view listPath) {
    if (m_screen.job) {
        if (*m_screen.job == kind) {
            AskToStop(false);
        }
        return;
    }
    JobFiles files;
    files.input = PathFromTypedText(path);
    if (kind == JobKind::kConversion) {
        files.list = PathFromTypedText(listPath);
    }
    Start(kind, files);
}

bool JobController::OnEscape() {
    if (!m_screen.job) {
        return false;
    }
    AskToStop(false);
    return true;
}

bool JobController::OnClose() {
    if (!m_screen.job) {
        return true;
    }
    AskToStop(true);
    return false;
}

void JobController::OnOpenLink() {
    if (m_workbook.empty() || m_view.OpenInItsProgram(m_workbook)) {
        return;
    }
    m_view.ShowMessage(OpenFileFailedMessage(m_workbook), false);
}

void JobController::OnTimer() {
    if (m_screen.job && !m_screen.barShown) {
        m_screen.barShown = true;
        Redraw();
    }
}

void JobController::Start(JobKind kind, const JobFiles& files) {
    JoinEndedWorkers(false);
    m_stop = false;
    {
        const std::lock_guard lock(m_mutex);
        m_news.clear();
        m_asking = false;
        m_atGate = false;
        m_committing = false;
        m_heldAnswer.reset();
    }
    m_pendingEnd.reset();
    m_heldText.clear();
    m_closeAfterJob = false;
    m_screen.state = JobState::kRunning;
    m_screen.job = kind;
    m_screen.buttonText = std::string(kStopText);
    m_screen.buttonEnabled = true;
    m_screen.barShown = false;
    m_screen.permille = 0;
    m_screen.phaseText = std::string(PhaseText(kind, JobPhase::kReadingList));
    m_screen.busy = true;
    // A job's status line goes when that job runs again, and only then.
    if (kind == JobKind::kReview) {
        m_screen.reviewStatus.clear();
    } else {
        m_screen.conversionStatus.clear();
        m_screen.conversionStatusLinks = false;
        m_screen.listStatus.clear();
        m_workbook.clear();
    }
    Redraw();
    m_view.StartTimer(kProgressDelayMs);
    m_worker = Worker();
    m_worker.thread =
        std::thread([this, kind, files, control = MakeControl(), done = m_worker.done]() mutable {
            // What a stopped job leaves to finish is done on this thread once
            // the window has heard that the job ended.
            std::vector<std::function<void()>> leftBehind;
            control.leaveBehind = [&leftBehind](std::function<void()> work) {
                leftBehind.push_back(std::move(work));
            };
            JobEnd end = m_runner(kind, files, control);
            News news = News::Of(News::Kind::kEnded);
            news.end = std::move(end);
            Post(std::move(news));
            for (std::function<void()>& work : leftBehind) {
                std::exchange(work, nullptr)();
            }
            done->store(true);
        });
}

JobControl JobController::MakeControl() {
    JobControl control;
    control.stop = &m_stop;
    control.report = [this](const JobProgress& progress) {
        News news = News::Of(News::Kind::kProgress);
        news.progress = progress;
        Post(std::move(news));
    };
    control.beforeCommit = [this] { return PassCommitGate(); };
    control.waiting = [this](const std::filesystem::path& file) {
        News news = News::Of(News::Kind::kWaiting);
        news.file = file;
        Post(std::move(news));
    };
    control.tryAgain = [this](const Error& error) { return AskTryAgainFromJob(error); };
    return control;
}

void JobController::Post(News news) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_shutDown) {
            return;
        }
        m_news.push_back(std::move(news));
    }
    m_view.Wake();
}

bool JobController::PassCommitGate() {
    std::unique_lock lock(m_mutex);
    m_atGate = true;
    m_changed.wait(lock, [this] { return !m_asking || m_stop; });
    m_atGate = false;
    if (m_stop) {
        return false;
    }
    m_committing = true;
    if (!m_shutDown) {
        m_news.push_back(News::Of(News::Kind::kCommitting));
        lock.unlock();
        m_view.Wake();
    }
    return true;
}

bool JobController::AskTryAgainFromJob(const Error& error) {
    std::unique_lock lock(m_mutex);
    if (m_shutDown) {
        return false;
    }
    m_heldAnswer.reset();
    News news = News::Of(News::Kind::kHeld);
    news.error = error;
    m_news.push_back(std::move(news));
    lock.unlock();
    m_view.Wake();
    lock.lock();
    m_changed.wait(lock, [this] { return m_heldAnswer.has_value(); });
    return *m_heldAnswer;
}

void JobController::AskToStop(bool thenClose) {
    if (m_screen.state != JobState::kRunning) {
        // Asking, stopping, or past the point where a stop could keep its word.
        if (thenClose && m_screen.state == JobState::kStopping) {
            m_closeAfterJob = true;
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_committing) {
            return;  // the news of the commit is on its way
        }
        m_asking = true;
    }
    m_screen.state = JobState::kAsking;
    m_screen.busy = false;  // the pointer over the question waits for the person
    Redraw();
    const bool yes = m_view.AskYesNo(StopQuestion(*m_screen.job));
    {
        const std::lock_guard lock(m_mutex);
        m_asking = false;
        if (yes) {
            m_stop = true;
        }
    }
    m_changed.notify_all();
    if (yes) {
        m_closeAfterJob = m_closeAfterJob || thenClose;
        m_screen.state = JobState::kStopping;
        m_screen.buttonText = std::string(kStoppingText);
        m_screen.buttonEnabled = false;
    } else {
        m_screen.state = JobState::kRunning;
    }
    m_screen.busy = true;
    Redraw();
    if (m_pendingEnd) {
        Finish(*std::exchange(m_pendingEnd, std::nullopt));
    }
}

void JobController::TakeNews() {
    for (;;) {
        News news;
        {
            const std::lock_guard lock(m_mutex);
            if (m_news.empty()) {
                return;
            }
            news = std::move(m_news.front());
            m_news.pop_front();
        }
        if (!m_screen.job) {
            continue;  // news of a job already finished
        }
        switch (news.kind) {
            case News::Kind::kProgress:
                ShowProgress(news.progress);
                break;
            case News::Kind::kWaiting:
                // The status line is wide enough for a file's name; the phase's label is not.
                StatusLineOf(*m_screen.job) = news.file.empty() ? "" : WaitingText(news.file);
                Redraw();
                break;
            case News::Kind::kCommitting:
                m_screen.state = JobState::kCommitting;
                m_screen.buttonEnabled = false;
                ShowProgress({JobPhase::kCommitting, 0, 0});
                break;
            case News::Kind::kHeld:
                AnswerHeldFile(*news.error);
                break;
            case News::Kind::kEnded:
                if (m_screen.state == JobState::kAsking) {
                    m_pendingEnd = std::move(news.end);  // taken up once answered
                } else {
                    Finish(std::move(*news.end));
                }
                break;
        }
    }
}

void JobController::ShowProgress(const JobProgress& progress) {
    m_screen.phaseText = std::string(PhaseText(*m_screen.job, progress.phase));
    m_screen.permille = ProgressPermille(progress);
    Redraw();
}

std::string& JobController::StatusLineOf(JobKind kind) {
    return kind == JobKind::kReview ? m_screen.reviewStatus : m_screen.conversionStatus;
}

void JobController::AnswerHeldFile(const Error& error) {
    const JobState before = m_screen.state;
    m_screen.state = JobState::kHeld;
    m_screen.busy = false;
    Redraw();
    m_heldText = error.message;
    const bool again = m_view.AskTryAgain(error.message);
    {
        const std::lock_guard lock(m_mutex);
        m_heldAnswer = again;
    }
    m_changed.notify_all();
    m_screen.state = before;
    m_screen.busy = true;
    Redraw();
}

void JobController::Finish(JobEnd end) {
    // The thread may still finish what a stop left behind: it is joined later.
    m_endedWorkers.push_back(std::move(m_worker));
    m_worker = Worker();
    const JobKind kind = *m_screen.job;
    const bool stopped = end.stopped || m_stop;
    m_screen.state = JobState::kIdle;
    m_screen.job.reset();
    m_screen.buttonText.clear();
    m_screen.buttonEnabled = true;
    m_screen.barShown = false;
    m_screen.busy = false;
    // Yes was the answer, and the gate kept the job from its commit.
    StatusLineOf(kind) = stopped ? std::string(kStoppedText) : std::string();
    Redraw();
    if (m_closeAfterJob) {
        m_closeAfterJob = false;
        m_view.CloseWindow();
        return;
    }
    if (!stopped) {
        ShowEnd(kind, end);
    }
    m_view.FocusButton(kind);
}

void JobController::ShowEnd(JobKind kind, const JobEnd& end) {
    if (!end.status.empty()) {
        m_screen.conversionStatus = end.status;
        m_screen.conversionStatusLinks = true;
        m_screen.listStatus = end.listStatus;
        m_workbook = end.workbook;
        Redraw();
    }
    // Cancel in the box of a held file ends the job with the box's own text.
    if (!end.message || end.message->text == m_heldText) {
        return;
    }
    const bool withOpenFolder = kind == JobKind::kReview && !end.readyFile.empty();
    if (m_view.ShowMessage(*end.message, withOpenFolder) && !m_view.OpenFolder(end.readyFile)) {
        m_view.ShowMessage(OpenFolderFailedMessage(end.readyFile.parent_path()), false);
    }
}

void JobController::Redraw() {
    m_view.Draw(m_screen);
}

}  // namespace orrindale::window
