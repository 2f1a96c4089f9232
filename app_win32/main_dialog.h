// The Win32 window: the main dialog and its about box, both built from the
// shared description of the window.
#pragma once

#include "common/windows_api.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/job_progress.h"
#include "window/jobs.h"

namespace orrindale::win32 {

// What the main dialog does outside itself: the boxes it shows and what it
// opens. Tests put stubs in their place.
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
    // window hears of it.
    std::function<void(const JobProgress& progress)> progress;
    // Called on the window's thread when it takes a job's end back.
    std::function<void(const window::JobEnd& end)> jobEnded;
};

// Shows the main dialog modally until Esc or the close box; returns 0.
int RunMainDialog(HINSTANCE instance);

// The main dialog as a hidden window without a message loop of its own, for
// tests that send it messages (a drop, a command) and read its controls back.
// The window goes with the object.
class ModelessMainDialog {
public:
    // Hooks left empty do what the program does.
    explicit ModelessMainDialog(HINSTANCE instance, WindowHooks hooks = {});
    ~ModelessMainDialog();
    ModelessMainDialog(const ModelessMainDialog&) = delete;
    ModelessMainDialog& operator=(const ModelessMainDialog&) = delete;

    // Null when the dialog could not be created.
    HWND Handle() const { return m_dialog; }
    // True from a click of "Run" or "Convert" until the job's end is taken back.
    bool JobRunning() const;
    // True once the stop question was answered with Yes.
    bool StopRequested() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    HWND m_dialog = nullptr;
};

}  // namespace orrindale::win32
