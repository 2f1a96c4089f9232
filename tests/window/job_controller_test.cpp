// The job's life in the window, without a window: a fake view stands in for
// it (its boxes answer as each test says, while the window's events go on)
// and fake jobs wait where a test wants them. The promises: Yes changes
// nothing, even with the box held open past the job's natural end; once the
// commit has begun no question is asked; Stop after Yes asks nothing more;
// the close box asks the same question; a held file asks Try Again.
#include "window/job_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "window/resources.h"

namespace orrindale::window {
namespace {

using namespace std::chrono_literals;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

class FakeView : public JobView {
public:
    void Draw(const JobScreen& screen) override { screens.push_back(screen); }
    bool AskYesNo(std::string_view question) override {
        questions.emplace_back(question);
        return answerStop ? answerStop() : false;
    }
    bool AskTryAgain(std::string_view text) override {
        heldBoxes.emplace_back(text);
        return answerHeld ? answerHeld() : false;
    }
    bool ShowMessage(const JobMessage& message, bool withOpenFolder) override {
        messages.push_back(message);
        openFolderOffered.push_back(withOpenFolder);
        return pressOpenFolder;
    }
    bool OpenFolder(const std::filesystem::path& file) override {
        opened.push_back(file);
        return canOpen;
    }
    bool OpenInItsProgram(const std::filesystem::path& file) override {
        opened.push_back(file);
        return canOpen;
    }
    void StartTimer(int milliseconds) override { timers.push_back(milliseconds); }
    void FocusButton(JobKind kind) override { focused.push_back(kind); }
    void CloseWindow() override { closed = true; }
    void Wake() override {
        {
            const std::lock_guard lock(m_mutex);
            ++m_wakes;
        }
        m_woken.notify_all();
    }

    // Takes the job's news on this, the window's, thread until `done` holds,
    // as the window's event loop would (a box's own loop among them).
    void PumpUntil(JobController& controller, const std::function<bool()>& done) {
        const auto giveUpAt = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            {
                std::unique_lock lock(m_mutex);
                m_woken.wait_for(lock, 10ms, [this] { return m_wakes > 0; });
                m_wakes = 0;
            }
            controller.TakeNews();
            ASSERT_LT(std::chrono::steady_clock::now(), giveUpAt) << "the job never got there";
        }
    }

    std::function<bool()> answerStop;
    std::function<bool()> answerHeld;
    bool pressOpenFolder = false;
    bool canOpen = true;

    std::vector<JobScreen> screens;
    std::vector<std::string> questions;
    std::vector<std::string> heldBoxes;
    std::vector<JobMessage> messages;
    std::vector<bool> openFolderOffered;
    std::vector<std::filesystem::path> opened;
    std::vector<int> timers;
    std::vector<JobKind> focused;
    bool closed = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
};

// A flag that a job's thread waits for until a test opens it.
class Latch {
public:
    void Open() {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// A job that writes `file` in its commit, as the real ones put their outputs
// in place, after it has reported two phases; it can be held at any moment.
struct FakeJob {
    explicit FakeJob(std::filesystem::path written) : file(std::move(written)) {}

    std::filesystem::path file;
    std::function<void()> beforeCommit;  // runs on the job's thread
    std::function<void()> inCommit;
    // Set once the job asks the window whether it may commit.
    std::shared_ptr<std::atomic<bool>> atCommit = std::make_shared<std::atomic<bool>>(false);

    JobEnd operator()(JobKind, const JobFiles&, const JobControl& control) const {
        control.report({JobPhase::kReadingList, 50, 100});
        control.report({JobPhase::kCheckingRecords, 3, 6});
        if (beforeCommit) {
            beforeCommit();
        }
        atCommit->store(true);
        if (control.stop->load() || !control.beforeCommit()) {
            JobEnd stopped;
            stopped.stopped = true;
            return stopped;
        }
        control.report({JobPhase::kCommitting, 0, 0});
        if (inCommit) {
            inCommit();
        }
        WriteBytes(file, "new");
        JobEnd end;
        end.message = JobMessage{"File is ready.", MessageIcon::kInformation};
        end.readyFile = file;
        return end;
    }
};

bool Idle(const JobController& controller) {
    return controller.Screen().state == JobState::kIdle;
}

TEST(JobController, AJobRunsItsCourseAndEndsWithItsBox) {
    TempDir dir;
    FakeView view;
    JobController controller(view, FakeJob(dir / "ready.txt"));
    controller.OnButton(JobKind::kReview, (dir / "list.txt").string());
    const JobScreen& screen = controller.Screen();
    EXPECT_EQ(screen.state, JobState::kRunning);
    EXPECT_EQ(screen.job, JobKind::kReview);
    EXPECT_EQ(screen.buttonText, kStopText);
    EXPECT_TRUE(screen.busy);
    EXPECT_FALSE(screen.barShown);
    EXPECT_EQ(view.timers, std::vector<int>{kProgressDelayMs});
    controller.OnTimer();
    EXPECT_TRUE(screen.barShown);

    view.PumpUntil(controller, [&] { return Idle(controller); });
    EXPECT_EQ(ReadBytes(dir / "ready.txt"), "new");
    ASSERT_EQ(view.messages.size(), 1U);
    EXPECT_EQ(view.messages[0].text, "File is ready.");
    EXPECT_EQ(view.openFolderOffered, std::vector<bool>{true});
    EXPECT_EQ(view.focused, std::vector<JobKind>{JobKind::kReview});
    EXPECT_FALSE(screen.job.has_value());
    EXPECT_FALSE(screen.barShown);
    EXPECT_FALSE(screen.busy);
    EXPECT_TRUE(view.questions.empty());
    // The bar moved with the reports: half of the reading, half of the steps.
    bool sawHalf = false;
    for (const JobScreen& drawn : view.screens) {
        sawHalf = sawHalf || (drawn.permille == 500 && drawn.phaseText == kCheckingRecordsText);
    }
    EXPECT_TRUE(sawHalf);
}

// The question promises "Nothing will be changed". The job works on while
// the box is open, but waits at its commit for the answer, however long the
// person takes: Yes then changes nothing, No lets it commit.
TEST(JobController, TheStopQuestionHoldsTheJobAtItsCommitUntilItIsAnswered) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TempDir dir;
        WriteBytes(dir / "ready.txt", "earlier");
        FakeView view;
        Latch asked;
        FakeJob job(dir / "ready.txt");
        job.beforeCommit = [&] { asked.Wait(); };
        JobController controller(view, job);
        view.answerStop = [&] {
            asked.Open();
            // The box stays open past the moment the job would have committed.
            view.PumpUntil(controller, [&] { return job.atCommit->load(); });
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(ReadBytes(dir / "ready.txt"), "earlier");
            EXPECT_EQ(controller.Screen().state, JobState::kAsking);
            return yes;
        };
        controller.OnButton(JobKind::kReview, "list.txt");
        controller.OnButton(JobKind::kReview, "list.txt");  // Stop
        EXPECT_EQ(view.questions, std::vector<std::string>{std::string(kStopReviewQuestion)});
        if (yes) {
            EXPECT_EQ(controller.Screen().buttonText, kStoppingText);
            EXPECT_FALSE(controller.Screen().buttonEnabled);
        }
        view.PumpUntil(controller, [&] { return Idle(controller); });
        EXPECT_EQ(ReadBytes(dir / "ready.txt"), yes ? "earlier" : "new");
        EXPECT_EQ(controller.Screen().reviewStatus, yes ? kStoppedText : "");
        EXPECT_EQ(view.messages.size(), yes ? 0U : 1U);
    }
}

// Once the files are being put in place the promise could not be kept, so
// Stop is disabled and nothing is asked; after Yes, Stop asks nothing more.
TEST(JobController, NoQuestionOnceTheCommitHasBegunOrTheStopIsUnderWay) {
    TempDir dir;
    FakeView view;
    Latch released;
    FakeJob job(dir / "ready.txt");
    job.inCommit = [&] { released.Wait(); };
    JobController controller(view, job);
    controller.OnButton(JobKind::kConversion, "results.txt");
    view.PumpUntil(controller, [&] { return controller.Screen().state == JobState::kCommitting; });
    EXPECT_FALSE(controller.Screen().buttonEnabled);
    EXPECT_EQ(controller.Screen().phaseText, kWritingFilesText);
    controller.OnButton(JobKind::kConversion, "results.txt");
    EXPECT_TRUE(controller.OnEscape());  // taken, but nothing asked
    EXPECT_FALSE(controller.OnClose());
    EXPECT_TRUE(view.questions.empty());
    released.Open();
    view.PumpUntil(controller, [&] { return Idle(controller); });
    EXPECT_FALSE(view.closed);
    EXPECT_EQ(ReadBytes(dir / "ready.txt"), "new");

    // A stop under way: Stop and Esc ask again no more.
    FakeView stopping;
    Latch asked;
    FakeJob held(dir / "ready.txt");
    held.beforeCommit = [&] { asked.Wait(); };
    JobController second(stopping, held);
    stopping.answerStop = [&] {
        asked.Open();
        return true;
    };
    second.OnButton(JobKind::kReview, "list.txt");
    second.OnButton(JobKind::kReview, "list.txt");
    second.OnButton(JobKind::kReview, "list.txt");
    EXPECT_TRUE(second.OnEscape());
    EXPECT_EQ(stopping.questions.size(), 1U);
    stopping.PumpUntil(second, [&] { return Idle(second); });
    EXPECT_EQ(second.Screen().reviewStatus, kStoppedText);
}

// The close box asks the same question: Yes closes the window once the job
// has stopped, with nothing changed; No lets the job go on and the window stay.
TEST(JobController, TheCloseBoxAsksTheSameQuestion) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TempDir dir;
        WriteBytes(dir / "ready.txt", "earlier");
        FakeView view;
        Latch asked;
        FakeJob job(dir / "ready.txt");
        job.beforeCommit = [&] { asked.Wait(); };
        JobController controller(view, job);
        view.answerStop = [&] {
            asked.Open();
            view.PumpUntil(controller, [&] { return job.atCommit->load(); });
            return yes;
        };
        EXPECT_TRUE(controller.OnClose());  // no job: the window may close
        controller.OnButton(JobKind::kConversion, "results.txt");
        EXPECT_FALSE(controller.OnClose());
        EXPECT_EQ(view.questions, std::vector<std::string>{std::string(kStopConversionQuestion)});
        view.PumpUntil(controller, [&] { return Idle(controller); });
        EXPECT_EQ(view.closed, yes);
        EXPECT_EQ(ReadBytes(dir / "ready.txt"), yes ? "earlier" : "new");
    }
}

// A file that stayed held for the whole wait: the box offers Try Again, which
// waits again, and Cancel, which ends the job with that text, said once.
TEST(JobController, AHeldFileAsksTryAgainOrCancel) {
    FakeView view;
    int asked = 0;
    const auto job = [&](JobKind, const JobFiles&, const JobControl& control) {
        const Error held{ErrorCode::kCannotWrite,
                         "Could not write \"Tin Match Results.xlsx\": "
                         "it is open in Microsoft Excel."};
        control.waiting("Tin Match Results.xlsx");
        while (control.tryAgain(held)) {
            ++asked;
        }
        control.waiting({});
        JobEnd end;
        end.message = JobMessage{held.message, MessageIcon::kWarning};
        return end;
    };
    JobController controller(view, job);
    int answers = 0;
    view.answerHeld = [&] {
        EXPECT_EQ(controller.Screen().state, JobState::kHeld);
        return ++answers < 3;  // Try Again twice, then Cancel
    };
    controller.OnButton(JobKind::kConversion, "results.txt");
    view.PumpUntil(controller, [&] { return Idle(controller); });
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(view.heldBoxes.size(), 3U);
    EXPECT_EQ(view.heldBoxes[0],
              "Could not write \"Tin Match Results.xlsx\": it is open in Microsoft Excel.");
    EXPECT_TRUE(view.messages.empty());
    // While the commit waited, its status line said for what.
    bool sawWaiting = false;
    for (const JobScreen& drawn : view.screens) {
        sawWaiting = sawWaiting || drawn.conversionStatus ==
                                       "Waiting for another program to let go of \"Tin Match "
                                       "Results.xlsx\"...";
    }
    EXPECT_TRUE(sawWaiting);
    EXPECT_EQ(controller.Screen().conversionStatus, "");
}

// Each job's status line stays until that job runs again; the links open
// what they name, and say so when nothing could.
TEST(JobController, StatusLinesStayUntilTheirJobRunsAgainAndLinksSayWhenNothingOpens) {
    FakeView view;
    const auto conversion = [](JobKind kind, const JobFiles&, const JobControl&) {
        JobEnd end;
        if (kind == JobKind::kConversion) {
            end.status = "Tin Match Results.xlsx: 3 records, 2 matched (66.7%).";
            end.workbook = "/lists/Tin Match Results.xlsx";
        } else {
            end.message = JobMessage{"File is ready.", MessageIcon::kInformation};
            end.readyFile = "/lists/Ready for TIN Match.txt";
        }
        return end;
    };
    JobController controller(view, conversion);
    controller.OnButton(JobKind::kConversion, "results.txt");
    view.PumpUntil(controller, [&] { return Idle(controller); });
    EXPECT_EQ(controller.Screen().conversionStatus,
              "Tin Match Results.xlsx: 3 records, 2 matched (66.7%).");
    EXPECT_TRUE(controller.Screen().conversionStatusLinks);

    view.pressOpenFolder = true;
    view.canOpen = false;
    controller.OnButton(JobKind::kReview, "list.txt");
    EXPECT_EQ(controller.Screen().conversionStatus,
              "Tin Match Results.xlsx: 3 records, 2 matched (66.7%).");
    view.PumpUntil(controller, [&] { return Idle(controller); });
    ASSERT_EQ(view.messages.size(), 2U);
    EXPECT_EQ(view.messages[1].text,
              "Nothing could show the folder \"/lists\". Open it in your file manager to find "
              "the files.");
    EXPECT_EQ(view.messages[1].icon, MessageIcon::kWarning);

    controller.OnOpenLink();
    ASSERT_EQ(view.messages.size(), 3U);
    EXPECT_EQ(view.messages[2].text,
              "Nothing could open \"/lists/Tin Match Results.xlsx\". Open it from your "
              "spreadsheet program, or set one to open .xlsx files.");
    EXPECT_EQ(view.opened, (std::vector<std::filesystem::path>{"/lists/Ready for TIN Match.txt",
                                                               "/lists/Tin Match Results.xlsx"}));

    controller.OnButton(JobKind::kConversion, "results.txt");
    EXPECT_EQ(controller.Screen().conversionStatus, "");
    view.PumpUntil(controller, [&] { return Idle(controller); });
}

// What a stopped job leaves to finish (a workbook the library packs out of
// sight) runs on the job's thread after the window has heard the job end:
// the window says "Stopped." at once, and a new job can start meanwhile.
TEST(JobController, WorkAStopLeavesBehindRunsAfterTheWindowHeardTheEnd) {
    FakeView view;
    Latch finish;
    std::atomic<bool> finished{false};
    const auto job = [&](JobKind, const JobFiles&, const JobControl& control) {
        control.leaveBehind([&] {
            finish.Wait();
            finished = true;
        });
        JobEnd end;
        end.stopped = true;
        return end;
    };
    JobController controller(view, job);
    view.answerStop = [] { return true; };
    controller.OnButton(JobKind::kConversion, "results.txt");
    controller.OnEscape();
    view.PumpUntil(controller, [&] { return Idle(controller); });
    EXPECT_EQ(controller.Screen().conversionStatus, kStoppedText);
    EXPECT_FALSE(finished.load());
    controller.OnButton(JobKind::kConversion, "results.txt");  // a second job, at once
    EXPECT_EQ(controller.Screen().state, JobState::kRunning);
    finish.Open();
    view.PumpUntil(controller, [&] { return Idle(controller); });
    controller.Shutdown();
    EXPECT_TRUE(finished.load());
}

// A window that goes away while its job waits for an answer never hangs.
TEST(JobController, ShutdownEndsAJobThatWaitsForAnAnswer) {
    FakeView view;
    const auto job = [](JobKind, const JobFiles&, const JobControl& control) {
        JobEnd end;
        end.stopped = !control.tryAgain(Error{ErrorCode::kCannotWrite, "held"});
        return end;
    };
    JobController controller(view, job);
    controller.OnButton(JobKind::kReview, "list.txt");
    controller.Shutdown();
    EXPECT_TRUE(view.heldBoxes.empty());
}

// The real jobs, stopped with Yes while the box is held open past their
// natural end: the folder is byte for byte as it was.
TEST(JobController, YesLeavesTheFolderOfARealJobAsItWas) {
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        TempDir dir;
        WriteBytes(dir / "list.txt", "1;123456789;A;0\n2;987654321;B;1\n");
        WriteBytes(dir / "Ready for TIN Match.txt", "earlier ready");
        WriteBytes(dir / "Potential Errors.txt", "earlier report");
        WriteBytes(dir / "Tin Match Results.xlsx", "earlier workbook");
        const std::vector<std::string> before = dir.FileNames();
        FakeView view;
        Latch asked;
        std::atomic<bool> atCommit{false};
        // The real job, held at its first report until the question is open.
        const auto realJob = [&](JobKind jobKind, const window::JobFiles& files,
                                 const JobControl& control) {
            JobControl held = control;
            held.report = [&, first = std::make_shared<bool>(true)](const JobProgress& progress) {
                if (std::exchange(*first, false)) {
                    asked.Wait();
                }
                control.report(progress);
            };
            held.beforeCommit = [&] {
                atCommit = true;
                return control.beforeCommit();
            };
            return RunJob(jobKind, files, held);
        };
        JobController controller(view, realJob);
        view.answerStop = [&] {
            asked.Open();
            view.PumpUntil(controller, [&] { return atCommit.load(); });
            return true;
        };
        controller.OnButton(kind, (dir / "list.txt").string());
        controller.OnEscape();
        view.PumpUntil(controller, [&] { return Idle(controller); });
        EXPECT_EQ(dir.FileNames(), before);
        EXPECT_EQ(ReadBytes(dir / "Ready for TIN Match.txt"), "earlier ready");
        EXPECT_EQ(ReadBytes(dir / "Potential Errors.txt"), "earlier report");
        EXPECT_EQ(ReadBytes(dir / "Tin Match Results.xlsx"), "earlier workbook");
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(kind == JobKind::kReview ? controller.Screen().reviewStatus
                                           : controller.Screen().conversionStatus,
                  kStoppedText);
    }
}

}  // namespace
}  // namespace orrindale::window
