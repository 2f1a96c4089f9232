// The Win32 window's jobs, sent to a hidden main dialog as clicks and keys:
// the job's hand-back, the progress bar, a stop at each phase with the
// question held open past the job's natural end, the commit that can't be
// stopped, a held file's Try Again, "Open Folder" and the status lines, with
// the boxes and the openers stubbed. And every static text measured in the
// font the dialog got, against its place.
#include "platform/windows_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_template.h"
#include "main_dialog_state.h"
#include "modeless_main_dialog.h"
#include "support/temp_dir.h"
#include "text_fit.h"
#include "window/resources.h"

namespace orrindale::win32 {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

// Runs the window's messages until `done` holds, at most 20 seconds.
bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    return true;
}

void PumpFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; });
}

// Waits on the worker's thread until `done` holds, at most ten seconds.
void WaitOnWorker(const std::function<bool()>& done) {
    for (int k = 0; k < 1000 && !done(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[1024] = L"";
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

// Shown on the dialog, which the test itself never shows.
bool Shown(HWND dialog, int id) {
    return (GetWindowLongPtrW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

std::string ResultLines(int lines) {
    std::string text;
    for (int k = 0; k < lines; ++k) {
        text += "1;" + std::to_string(100000000 + k) + ";NAME;" + std::to_string(k % 9) + "\r\n";
    }
    return text;
}

// What the stubbed boxes and openers saw.
struct Seen {
    std::vector<std::string> messages;
    std::vector<window::MessageIcon> icons;
    std::vector<bool> withOpenFolder;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> heldBoxes;
    std::vector<std::filesystem::path> folders;
    std::vector<std::filesystem::path> files;
    int ends = 0;
};

WindowHooks Stubs(Seen& seen, bool pressOpenFolder = false) {
    WindowHooks hooks;
    hooks.showMessage = [&seen, pressOpenFolder](HWND, const window::JobMessage& message,
                                                 bool withOpenFolder) {
        seen.messages.push_back(message.text);
        seen.icons.push_back(message.icon);
        seen.withOpenFolder.push_back(withOpenFolder);
        return pressOpenFolder;
    };
    hooks.askToStop = [&seen](HWND, const std::wstring& question) {
        seen.questions.push_back(question);
        return true;
    };
    hooks.askTryAgain = [&seen](HWND, const std::wstring& text) {
        seen.heldBoxes.push_back(text);
        return false;
    };
    hooks.openFolder = [&seen](const std::filesystem::path& file) {
        seen.folders.push_back(file);
        return true;
    };
    hooks.openFile = [&seen](const std::filesystem::path& file) {
        seen.files.push_back(file);
        return true;
    };
    hooks.jobEnded = [&seen] { ++seen.ends; };
    return hooks;
}

// The real job, held on its thread at the first report of `phase` until
// `release` holds.
window::JobRunner HoldAt(JobPhase phase, std::atomic<bool>& reached,
                         std::function<bool(const JobControl&)> release) {
    return [phase, &reached, release](window::JobKind kind, const window::JobFiles& files,
                                      const JobControl& control) {
        JobControl held = control;
        held.report = [&control, phase, &reached, release](const JobProgress& progress) {
            control.report(progress);
            if (progress.phase == phase && !reached.exchange(true)) {
                WaitOnWorker([&] { return release(control); });
            }
        };
        return window::RunJob(kind, files, held);
    };
}

TEST(Win32Job, RunsOffTheWindowThreadAndHandsBack) {
    TempDir dir;
    WriteBytes(dir / "payees.txt", "1;123456780;JOHN SMITH;\n");
    Seen seen;
    WindowHooks hooks = Stubs(seen, true);
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
    hooks.runJob =
        HoldAt(JobPhase::kReadingList, reached, [&](const JobControl&) { return release.load(); });
    const ModelessMainDialog main(GetModuleHandleW(nullptr), hooks);
    HWND dialog = main.Handle();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, window::kInputPickerId, (dir / "payees.txt").c_str());

    Click(dialog, window::kRunButtonId);
    EXPECT_TRUE(main.JobRunning());
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }));
    EXPECT_EQ(TextOf(dialog, window::kRunButtonId), L"Stop");
    EXPECT_TRUE(Enabled(dialog, window::kRunButtonId));
    EXPECT_FALSE(Enabled(dialog, window::kConvertButtonId));
    EXPECT_FALSE(Enabled(dialog, window::kInputPickerId));
    EXPECT_FALSE(Enabled(dialog, window::kResultsPickerId + kBrowseButtonOffset));
    EXPECT_FALSE(Shown(dialog, window::kReviewProgressId));
    PumpFor(window::kProgressDelayMs + 300);
    EXPECT_TRUE(Shown(dialog, window::kReviewProgressId));
    EXPECT_EQ(TextOf(dialog, window::kReviewPhaseId), L"Reading the list\u2026");
    EXPECT_FALSE(Shown(dialog, window::kConvertProgressId));

    release = true;
    ASSERT_TRUE(PumpUntil([&] { return seen.ends == 1; }));
    EXPECT_FALSE(main.JobRunning());
    EXPECT_EQ(seen.messages, std::vector<std::string>{"File is ready."});
    EXPECT_EQ(seen.icons, std::vector<window::MessageIcon>{window::MessageIcon::kInformation});
    EXPECT_EQ(seen.withOpenFolder, std::vector<bool>{true});
    EXPECT_EQ(seen.folders, std::vector<std::filesystem::path>{dir / "Ready for TIN Match.txt"});
    EXPECT_EQ(TextOf(dialog, window::kRunButtonId), L"Run");
    EXPECT_TRUE(Enabled(dialog, window::kConvertButtonId));
    EXPECT_TRUE(Enabled(dialog, window::kInputPickerId));
    EXPECT_FALSE(Shown(dialog, window::kReviewProgressId));
    EXPECT_FALSE(Shown(dialog, window::kReviewPhaseId));
}

// Esc while the job is held at a phase, answered Yes after the job has
// reached its commit and waits there: every output stays as it was, no
// temporary file is left, and the job's status line says so. Esc once the
// commit has begun asks nothing, and the commit finishes.
TEST(Win32Job, AStopAtEachPhase) {
    struct Case {
        bool review;
        JobPhase phase;
        bool asks;
    };
    const Case cases[] = {
        {true, JobPhase::kReadingList, true},       {true, JobPhase::kCheckingRecords, true},
        {true, JobPhase::kWritingFiles, true},      {true, JobPhase::kCommitting, false},
        {false, JobPhase::kReadingList, true},      {false, JobPhase::kWritingWorkbook, true},
        {false, JobPhase::kCheckingWorkbook, true}, {false, JobPhase::kCommitting, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.review ? "review" : "conversion") + ", phase " +
                     std::to_string(static_cast<int>(c.phase)));
        TempDir dir;
        const std::filesystem::path input = dir / (c.review ? "payees.txt" : "results.txt");
        WriteBytes(input, c.review ? "1;123456789;JOHN SMITH;\n" : ResultLines(3));
        const std::vector<std::filesystem::path> outputs =
            c.review ? std::vector{dir / "Ready for TIN Match.txt", dir / "Potential Errors.txt"}
                     : std::vector{dir / "Tin Match Results.xlsx"};
        for (const std::filesystem::path& output : outputs) {
            WriteBytes(output, "earlier");
        }
        const std::vector<std::string> before = dir.FileNames();
        Seen seen;
        WindowHooks hooks = Stubs(seen);
        std::atomic<bool> reached{false};
        std::atomic<bool> escaped{false};
        const ModelessMainDialog* host = nullptr;
        std::atomic<bool> atCommit{false};
        const window::JobRunner held =
            HoldAt(c.phase, reached, [&](const JobControl&) { return escaped.load(); });
        // The job is at its commit once it asks the window whether to begin it.
        hooks.runJob = [&atCommit, held](window::JobKind kind, const window::JobFiles& files,
                                         const JobControl& control) {
            JobControl gated = control;
            gated.beforeCommit = [&atCommit, &control] {
                atCommit = true;
                return control.beforeCommit();
            };
            return held(kind, files, gated);
        };
        // The question stays open until the job waits at its commit.
        hooks.askToStop = [&](HWND, const std::wstring& question) {
            seen.questions.push_back(question);
            escaped = true;
            EXPECT_TRUE(PumpUntil([&] { return atCommit.load(); }));
            for (const std::filesystem::path& output : outputs) {
                EXPECT_EQ(test_support::ReadBytes(output), "earlier");
            }
            return true;
        };
        const ModelessMainDialog main(GetModuleHandleW(nullptr), hooks);
        host = &main;
        HWND target = main.Handle();
        ASSERT_NE(target, nullptr);
        SetDlgItemTextW(target, c.review ? window::kInputPickerId : window::kResultsPickerId,
                        input.c_str());

        Click(target, c.review ? window::kRunButtonId : window::kConvertButtonId);
        ASSERT_TRUE(PumpUntil([&] { return reached.load(); }));
        PumpFor(50);              // the news of the commit, where it has begun, comes in
        Click(target, IDCANCEL);  // Esc
        escaped = true;
        ASSERT_TRUE(PumpUntil([&] { return seen.ends == 1; }));
        EXPECT_TRUE(IsWindow(target));
        EXPECT_FALSE(host->JobRunning());
        if (c.asks) {
            EXPECT_EQ(seen.questions,
                      std::vector<std::wstring>{
                          c.review ? L"Stop the review? Nothing will be changed."
                                   : L"Stop the conversion? Nothing will be changed."});
            EXPECT_EQ(dir.FileNames(), before);
            for (const std::filesystem::path& output : outputs) {
                EXPECT_EQ(test_support::ReadBytes(output), "earlier");
            }
            EXPECT_TRUE(seen.messages.empty());
            const int statusId = c.review ? window::kReviewStatusId : window::kConvertStatusId;
            EXPECT_TRUE(Shown(target, statusId));
            EXPECT_EQ(TextOf(target, statusId), L"Stopped. Nothing was changed.");
        } else {
            EXPECT_TRUE(seen.questions.empty());
            for (const std::filesystem::path& output : outputs) {
                EXPECT_NE(test_support::ReadBytes(output), "earlier");
            }
            EXPECT_EQ(seen.messages.size(), c.review ? 1U : 0U);
            EXPECT_EQ(Shown(target, window::kConvertStatusId), !c.review);
        }
    }
}

// A file that another program holds for the whole wait: the box offers Try
// Again and Cancel; Cancel ends the job, with nothing changed and the box's
// text not said twice.
TEST(Win32Job, AHeldFileAsksTryAgainOrCancel) {
    Seen seen;
    WindowHooks hooks = Stubs(seen);
    hooks.runJob = [](window::JobKind, const window::JobFiles&, const JobControl& control) {
        const Error held{ErrorCode::kCannotWrite,
                         "Could not write \"Tin Match Results.xlsx\": it "
                         "is open in Microsoft Excel."};
        window::JobEnd end;
        if (!control.tryAgain(held)) {
            end.message = window::JobMessage{held.message, window::MessageIcon::kWarning};
        }
        return end;
    };
    const ModelessMainDialog main(GetModuleHandleW(nullptr), hooks);
    HWND dialog = main.Handle();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, window::kConvertButtonId);
    ASSERT_TRUE(PumpUntil([&] { return seen.ends == 1; }));
    EXPECT_EQ(seen.heldBoxes, std::vector<std::wstring>{L"Could not write \"Tin Match "
                                                        L"Results.xlsx\": it is open in "
                                                        L"Microsoft Excel."});
    EXPECT_TRUE(seen.messages.empty());
}

TEST(Win32Job, AConversionShowsAStatusLineWhoseLinkOpensTheWorkbook) {
    TempDir dir;
    WriteBytes(dir / "results.txt", ResultLines(9) + "1;123456789;NO CODE\r\n");
    Seen seen;
    const ModelessMainDialog main(GetModuleHandleW(nullptr), Stubs(seen));
    HWND dialog = main.Handle();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, window::kResultsPickerId, (dir / "results.txt").c_str());

    Click(dialog, window::kConvertButtonId);
    ASSERT_TRUE(PumpUntil([&] { return seen.ends == 1; }));
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_TRUE(Shown(dialog, window::kConvertStatusId));
    EXPECT_EQ(TextOf(dialog, window::kConvertStatusId),
              L"Tin Match Results.xlsx: 10 records, 4 matched (40.0%). <a>Open</a>");
    NMHDR click{GetDlgItem(dialog, window::kConvertStatusId),
                static_cast<UINT_PTR>(window::kConvertStatusId), NM_CLICK};
    SendMessageW(dialog, WM_NOTIFY, window::kConvertStatusId, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(seen.files, std::vector<std::filesystem::path>{dir / "Tin Match Results.xlsx"});

    // A review leaves it: each job's status line stays until that job runs again.
    Click(dialog, window::kRunButtonId);
    EXPECT_TRUE(Shown(dialog, window::kConvertStatusId));
    ASSERT_TRUE(PumpUntil([&] { return seen.ends == 2; }));
    EXPECT_EQ(seen.messages, std::vector<std::string>{"Select a file first"});
    Click(dialog, window::kConvertButtonId);
    EXPECT_FALSE(Shown(dialog, window::kConvertStatusId));
    ASSERT_TRUE(PumpUntil([&] { return seen.ends == 3; }));
}

// The third picker names the payer's list; how its rows came out shows
// under the status line.
TEST(Win32Job, AConversionMatchedToAListSaysHowItsRowsCameOut) {
    TempDir dir;
    WriteBytes(dir / "results.txt", "1;123456789;JOHN SMITH;0\r\n2;987654321;MARY JONES;3\r\n");
    WriteBytes(dir / "vendors.txt",
               "1;123456789;JOHN SMITH\n2;987654321;MARY JONES\n7;111111111;BAD TYPE\n");
    Seen seen;
    const ModelessMainDialog main(GetModuleHandleW(nullptr), Stubs(seen));
    HWND dialog = main.Handle();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, window::kResultsPickerId, (dir / "results.txt").c_str());
    SetDlgItemTextW(dialog, window::kListPickerId, (dir / "vendors.txt").c_str());
    Click(dialog, window::kConvertButtonId);
    EXPECT_FALSE(Enabled(dialog, window::kListPickerId));
    ASSERT_TRUE(PumpUntil([&] { return seen.ends == 1; }));
    EXPECT_TRUE(seen.messages.empty());
    EXPECT_TRUE(Enabled(dialog, window::kListPickerId));
    EXPECT_TRUE(Shown(dialog, window::kListStatusId));
    EXPECT_EQ(TextOf(dialog, window::kListStatusId),
              L"2 rows of vendors.txt matched, 1 not sent, 0 without an answer.");
}

// Each static text, measured in the dialog's own font as the static control
// draws it, fits its rectangle, which lies inside the dialog and over no
// other control but the frame around it.
TEST(Win32TextFit, EveryStaticTextFitsItsRectangle) {
    const ModelessMainDialog main(GetModuleHandleW(nullptr));
    HWND dialog = main.Handle();
    ASSERT_NE(dialog, nullptr);
    HDC context = GetDC(dialog);
    const HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<std::pair<HWND, RECT>> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        controls.emplace_back(child, rect);
    }
    int measured = 0;
    for (const auto& [control, rect] : controls) {
        wchar_t className[16] = L"";
        GetClassNameW(control, className, 16);
        const int id = GetDlgCtrlID(control);
        if ((lstrcmpiW(className, L"Static") != 0 || id == kPictureId) &&
            id != window::kConvertStatusId) {
            continue;
        }
        for (const std::wstring& text : TextsToFit(control)) {
            if (text.empty()) {
                continue;
            }
            SCOPED_TRACE(std::string(text.begin(), text.end()));
            ++measured;
            RECT needed{0, 0, rect.right - rect.left, 0};
            DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            EXPECT_LE(needed.right, rect.right - rect.left);
            EXPECT_LE(needed.bottom, rect.bottom - rect.top);
            EXPECT_GE(rect.left, 0);
            EXPECT_GE(rect.top, 0);
            EXPECT_LE(rect.right, client.right);
            EXPECT_LE(rect.bottom, client.bottom);
            for (const auto& [other, otherRect] : controls) {
                RECT overlap{};
                const bool frame = otherRect.left <= rect.left && otherRect.right >= rect.right &&
                                   otherRect.top <= rect.top && otherRect.bottom >= rect.bottom;
                if (other != control && !frame) {
                    EXPECT_FALSE(IntersectRect(&overlap, &rect, &otherRect))
                        << "over control " << GetDlgCtrlID(other);
                }
            }
        }
    }
    EXPECT_GE(measured, 14);
    SelectObject(context, previous);
    ReleaseDC(dialog, context);
}

}  // namespace
}  // namespace orrindale::win32
