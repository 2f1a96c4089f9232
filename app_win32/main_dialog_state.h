// The main dialog's procedure and the state it keeps while it is open: what
// RunMainDialog hands the dialog manager. A host without a message loop of
// its own (the tests' hidden dialog) hands it the same.
#pragma once

#include "common/windows_api.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app_icon.h"
#include "common/job_progress.h"
#include "dialog_template.h"
#include "handles.h"
#include "window/colours.h"
#include "window/jobs.h"

namespace orrindale::win32 {

// What the main dialog does outside itself: the boxes it shows and what it
// opens. DefaultHooks gives the program's own.
struct WindowHooks {
    // Shows the box after a job; `withOpenFolder` adds "Open Folder" beside OK
    // (the default). True when "Open Folder" was pressed.
    std::function<bool(HWND owner, const window::JobMessage& message, bool withOpenFolder)>
        showMessage;
    // Asks the stop question with Yes and No, No the default; true for Yes.
    std::function<bool(HWND owner, const std::wstring& question)> askToStop;
    // Explorer with `file` selected in its folder.
    std::function<void(const std::filesystem::path& file)> openFolder;
    // `file` in the program the system opens it with.
    std::function<void(const std::filesystem::path& file)> openFile;
    // Called on the worker thread with each progress report, before the
    // window hears of it. May be empty.
    std::function<void(const JobProgress& progress)> progress;
    // Called on the window's thread when it takes a job's end back. May be empty.
    std::function<void(const window::JobEnd& end)> jobEnded;
};

// The system's message boxes, Explorer and the shell; no progress or end hook.
WindowHooks DefaultHooks();

constexpr COLORREF ColourRef(window::RgbColour colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

// Everything the main dialog (and its about box) keeps while it is open. Its
// owner outlives the dialog.
struct WindowState {
    HINSTANCE instance = nullptr;
    UniqueBrush backgroundBrush{CreateSolidBrush(ColourRef(window::kDialogBackground))};
    UniqueBrush editBrush{CreateSolidBrush(ColourRef(window::kEditBackground))};
    UniqueIcon bigIcon = MakeAppIcon(GetSystemMetrics(SM_CXICON));
    UniqueIcon smallIcon = MakeAppIcon(GetSystemMetrics(SM_CXSMICON));
    WindowHooks hooks;

    std::optional<window::JobKind> job;  // the job running
    std::thread worker;
    std::atomic<bool> stop{false};
    window::JobEnd end;  // written by the worker, read once it has ended
    JobProgress lastProgress;
    bool barShown = false;
    bool asking = false;         // the stop question is open
    bool endWaiting = false;     // the job ended while the question was open
    bool closeAfterJob = false;  // the user closed the window while it ran
    std::filesystem::path workbook;

    WindowState() = default;
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;
    ~WindowState() {
        if (worker.joinable()) {
            stop = true;
            worker.join();
        }
    }
};

// Registers the classes of the job controls: the progress bar and the link.
void RegisterControlClasses();

// The main dialog's template: the window's controls, then its job controls, hidden.
DialogTemplateData MainDialogTemplate();

// The main dialog's procedure. WM_INITDIALOG's lParam is the dialog's WindowState.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orrindale::win32
