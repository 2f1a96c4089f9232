// The life of a job in the window, for both windows: which state it is in,
// what the window shows of it, the stop question and the gate that keeps its
// promise, the box of a file that another program holds, and what the window
// says when the job ends. A window only draws the JobScreen it is handed and
// passes on what the person does; the controller is tested without one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/job_progress.h"
#include "window/jobs.h"

namespace orrindale::window {

enum class JobState {
    kIdle,        // no job runs: both buttons start theirs
    kRunning,     // a job runs; its button reads "Stop"
    kAsking,      // the stop question is open: the job works on, but waits at its commit
    kStopping,    // the answer was Yes: the button reads "Stopping…", disabled
    kCommitting,  // the job puts its files in place: it can no longer be stopped
    kHeld,        // the commit waits: a file stayed held, and Try Again or Cancel is asked
};

// What the window shows of the jobs: a window draws it as it is, whole,
// each time the controller hands it over.
struct JobScreen {
    JobState state = JobState::kIdle;
    std::optional<JobKind> job;  // the job that runs; empty when idle
    // The running job's button: "Stop", or "Stopping…" and disabled; the
    // other button, the pickers and their browse buttons are disabled while
    // a job runs.
    std::string buttonText;
    bool buttonEnabled = true;
    // The running job's bar and the label of its phase, shown once the job
    // has run kProgressDelayMs. An empty permille is a bar with no measure.
    bool barShown = false;
    std::optional<int> permille;
    std::string phaseText;
    // The line below each job's button, kept until that job runs again:
    // "Stopped. Nothing was changed.", or after a conversion its status
    // line, which then ends in kOpenLinkText. While the job's commit waits
    // for a file that another program holds, it says so (WaitingText).
    std::string reviewStatus;
    std::string conversionStatus;
    bool conversionStatusLinks = false;
    // Below the conversion's status line, after a conversion matched to the
    // payer's list: how the list's rows came out.
    std::string listStatus;
    // The pointer shows that a job runs (the window still takes input).
    bool busy = false;
};

// What the controller asks of a window. Every call comes on the window's
// thread but Wake, which the job's thread calls.
class JobView {
public:
    virtual ~JobView() = default;

    // Draws `screen` in place of what was drawn before.
    virtual void Draw(const JobScreen& screen) = 0;
    // Asks `question` with Yes and No, No the default; true for Yes. The box
    // is modal, but the window's events go on meanwhile: TakeNews among them.
    virtual bool AskYesNo(std::string_view question) = 0;
    // The box of a file that another program holds: `text`, with Try Again
    // (the default) and Cancel, modal as AskYesNo. True for Try Again.
    virtual bool AskTryAgain(std::string_view text) = 0;
    // The box after a job, with OK; with `withOpenFolder`, "Open Folder" too.
    // True when "Open Folder" was pressed.
    virtual bool ShowMessage(const JobMessage& message, bool withOpenFolder) = 0;
    // The file manager in the folder of `file`, with `file` selected where
    // it can; false when nothing could show it.
    virtual bool OpenFolder(const std::filesystem::path& file) = 0;
    // `file` in the program the system opens it with; false when none could.
    virtual bool OpenInItsProgram(const std::filesystem::path& file) = 0;
    // Calls JobController::OnTimer once, `milliseconds` from now; a later
    // call replaces the earlier one.
    virtual void StartTimer(int milliseconds) = 0;
    // Gives the keyboard focus to the button of `kind`.
    virtual void FocusButton(JobKind kind) = 0;
    // Ends the window, which the person closed while a job ran.
    virtual void CloseWindow() = 0;
    // Called on the job's thread: the window calls JobController::TakeNews
    // on its own thread soon after (a queued call, a posted message).
    virtual void Wake() = 0;
};

// Runs a job as window::RunJob does; tests hand in a job of their own.
using JobRunner =
    std::function<JobEnd(JobKind kind, const JobFiles& files, const JobControl& control)>;

class JobController {
public:
    explicit JobController(JobView& view, JobRunner runner = RunJob);
    // Stops a running job and waits for its thread: call Shutdown first from
    // the window's own destructor, while the window can still be called.
    ~JobController();
    JobController(const JobController&) = delete;
    JobController& operator=(const JobController&) = delete;

    // A click of the button of `kind` (or Enter on it): starts the job on
    // `path` (the picker's text as typed or pasted; for a conversion, with
    // `listPath`, the list picker's, which may be empty) when idle, asks the
    // stop question when that job runs and can still be stopped.
    void OnButton(JobKind kind, std::string_view path, std::string_view listPath = {});
    // Esc: asks the stop question while a job can still be stopped. False
    // when no job runs, so that the window ends.
    bool OnEscape();
    // The close box: true when the window may close now. While a job runs
    // the stop question is asked, and Yes closes the window once the job has
    // stopped; once a job has begun its commit the window stays until the
    // files are in place.
    bool OnClose();
    // The status line's "Open" link: the workbook of the last conversion.
    void OnOpenLink();
    // The timer of JobView::StartTimer: the bar shows.
    void OnTimer();
    // Takes what the job's thread has told since the last call (its
    // progress, its commit, a held file, its end) and draws it.
    void TakeNews();

    // Stops a running job (as Yes does) and waits for its thread, answering
    // a held file's box with Cancel; the view is not called after.
    void Shutdown();

    const JobScreen& Screen() const { return m_screen; }

private:
    // What the job's thread tells the window's.
    struct News {
        enum class Kind { kProgress, kWaiting, kCommitting, kHeld, kEnded };
        Kind kind = Kind::kProgress;
        JobProgress progress;
        std::filesystem::path file;  // kWaiting: the held file, or empty once free
        std::optional<Error> error;  // kHeld
        std::optional<JobEnd> end;   // kEnded

        static News Of(Kind kind) {
            News news;
            news.kind = kind;
            return news;
        }
    };

    void Start(JobKind kind, const JobFiles& files);
    JobControl MakeControl();
    void AskToStop(bool thenClose);
    void Finish(JobEnd end);
    // Joins the threads of ended jobs that are done, or, with `all`, every one.
    void JoinEndedWorkers(bool all);
    void ShowEnd(JobKind kind, const JobEnd& end);
    void ShowProgress(const JobProgress& progress);
    std::string& StatusLineOf(JobKind kind);
    void AnswerHeldFile(const Error& error);
    void Redraw();
    void Post(News news);

    // Called on the job's thread.
    bool PassCommitGate();
    bool AskTryAgainFromJob(const Error& error);

    JobView& m_view;
    JobRunner m_runner;
    JobScreen m_screen;
    // The job's thread, and those of jobs that ended but still finish what a
    // stop left behind (a workbook the library packs out of sight): each
    // with the flag it sets once it has nothing left to do.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };
    Worker m_worker;
    std::vector<Worker> m_endedWorkers;
    std::atomic<bool> m_stop{false};
    std::filesystem::path m_workbook;    // the status line's link opens it
    std::optional<JobEnd> m_pendingEnd;  // an end that came while the question was open
    std::string m_heldText;              // the held file's box, which the end need not repeat
    bool m_closeAfterJob = false;

    // Shared with the job's thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<News> m_news;
    bool m_asking = false;             // the stop question is open: the gate is shut
    bool m_atGate = false;             // the job's thread waits at the gate
    bool m_committing = false;         // the job passed the gate
    std::optional<bool> m_heldAnswer;  // the answer to a held file's box
    bool m_shutDown = false;
};

}  // namespace orrindale::window
