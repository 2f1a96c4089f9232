// Defined in main_dialog.cpp, and shared with the tests' host: the main
// dialog's procedure and the state it keeps while it is open, what
// RunMainDialog hands the dialog manager. A host without a message loop of
// its own (the tests' hidden dialog) hands it the same.
#pragma once

#include "platform/windows_api.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app_icon.h"
#include "dialog_template.h"
#include "handles.h"
#include "window/colours.h"
#include "window/job_controller.h"
#include "window/jobs.h"

namespace orrindale::win32 {

// What the main dialog does outside itself: the boxes it shows, what it
// opens, and the jobs it runs. DefaultHooks gives the program's own.
struct WindowHooks {
    // Shows the box after a job; `withOpenFolder` adds "Open Folder" beside OK
    // (the default). True when "Open Folder" was pressed.
    std::function<bool(HWND owner, const window::JobMessage& message, bool withOpenFolder)>
        showMessage;
    // Asks the stop question with Yes and No, No the default; true for Yes.
    std::function<bool(HWND owner, const std::wstring& question)> askToStop;
    // The box of a file that another program holds, with Try Again (the
    // default) and Cancel; true for Try Again.
    std::function<bool(HWND owner, const std::wstring& text)> askTryAgain;
    // Explorer with `file` selected in its folder; false when it could not.
    std::function<bool(const std::filesystem::path& file)> openFolder;
    // `file` in the program the system opens it with; false when none could.
    std::function<bool(const std::filesystem::path& file)> openFile;
    // Runs the jobs: window::RunJob, or a test's.
    window::JobRunner runJob;
    // Called on the window's thread once a job has ended and what came of it
    // was shown. May be empty.
    std::function<void()> jobEnded;
};

// The system's message boxes, Explorer and the shell, and the real jobs.
WindowHooks DefaultHooks();

constexpr COLORREF ColourRef(window::RgbColour colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

struct WindowState;

// The main dialog as the job controller sees it: it draws each JobScreen
// into the dialog's controls and shows the boxes through the hooks.
class DialogJobView : public window::JobView {
public:
    explicit DialogJobView(WindowState& state) : m_state(state) {}

    void Draw(const window::JobScreen& screen) override;
    bool AskYesNo(std::string_view question) override;
    bool AskTryAgain(std::string_view text) override;
    bool ShowMessage(const window::JobMessage& message, bool withOpenFolder) override;
    bool OpenFolder(const std::filesystem::path& file) override;
    bool OpenInItsProgram(const std::filesystem::path& file) override;
    void StartTimer(int milliseconds) override;
    void FocusButton(window::JobKind kind) override;
    void CloseWindow() override;
    void Wake() override;

private:
    WindowState& m_state;
};

// Everything the main dialog (and its about box) keeps while it is open. Its
// owner outlives the dialog.
struct WindowState {
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
    // The size of the dialog's font, small enough for the screen.
    int fontPoints = kTemplateFontPoints;
    UniqueBrush backgroundBrush{CreateSolidBrush(ColourRef(window::kDialogBackground))};
    UniqueBrush editBrush{CreateSolidBrush(ColourRef(window::kEditBackground))};
    UniqueIcon bigIcon = MakeAppIcon(GetSystemMetrics(SM_CXICON));
    UniqueIcon smallIcon = MakeAppIcon(GetSystemMetrics(SM_CXSMICON));
    WindowHooks hooks;

    DialogJobView view{*this};
    // Made when the dialog starts, with the hooks' runner.
    std::unique_ptr<window::JobController> jobs;
    bool busy = false;  // the pointer shows that a job runs
    bool barMarquee = false;

    WindowState() = default;
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;
    ~WindowState() {
        if (jobs) {
            jobs->Shutdown();
        }
    }
};

// Registers the classes of the job controls: the progress bar and the link.
void RegisterControlClasses();

// The main dialog's template in a font of `fontPoints`: the window's
// controls, then its job controls, hidden.
DialogTemplateData MainDialogTemplate(int fontPoints = kTemplateFontPoints);

// The main dialog's procedure. WM_INITDIALOG's lParam is the dialog's WindowState.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orrindale::win32
