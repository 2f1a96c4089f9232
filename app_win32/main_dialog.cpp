// The dialog procedures: colours (the system's under high contrast), the
// pickers' file dialogs, the jobs behind "Run" and "Convert" as the job
// controller runs them (this file draws them and shows their boxes), and the
// about entry of the system menu. The layout is the template's, in a font
// small enough for the screen, fitted to the texts in the font the dialog got.
#include "main_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app_icon.h"
#include "dialog_template.h"
#include "handles.h"
#include "main_dialog_state.h"
#include "platform/platform.h"
#include "text_fit.h"
#include "window/about.h"
#include "window/jobs.h"
#include "window/resources.h"
#include "window/screen_fit.h"

namespace orrindale::win32 {

namespace {

// The command of the about entry in the system menu; the system keeps the
// low four bits of a system command for itself.
constexpr UINT_PTR kAboutCommand = 0x0010;

// Long paths: the file dialog writes at most this many characters.
constexpr DWORD kPathCapacity = 32768;

// Posted by the job's thread: news for the job controller to take.
constexpr UINT kJobNewsMessage = WM_APP + 1;
// Refits the texts once a change of DPI has been laid out.
constexpr UINT kRefitMessage = WM_APP + 3;
// The job controller's timer (JobView::StartTimer).
constexpr UINT_PTR kJobTimer = 1;
// The "Open Folder" button of the box after a review, and "Try Again" in
// the box of a held file.
constexpr int kOpenFolderButton = 100;
constexpr int kTryAgainButton = 101;

using window::JobKind;

WindowState* StateOf(HWND dialog) {
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Under high contrast the system's own colours serve the person who chose
// them; the window's pale scheme would hide the text they need.
bool HighContrastOn() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) != FALSE &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// Colours for the dialog and its controls (both dialogs share them); null
// where the system's stay: under high contrast, or before the dialog has its
// state.
INT_PTR Colour(HWND dialog, UINT message, WPARAM wParam) {
    const WindowState* state = StateOf(dialog);
    if (state == nullptr || HighContrastOn()) {
        return 0;
    }
    const auto context = reinterpret_cast<HDC>(wParam);
    switch (message) {
        case WM_CTLCOLORDLG:
            return reinterpret_cast<INT_PTR>(state->backgroundBrush.Get());
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetTextColor(context, ColourRef(window::kDialogText));
            SetBkColor(context, ColourRef(window::kDialogBackground));
            return reinterpret_cast<INT_PTR>(state->backgroundBrush.Get());
        case WM_CTLCOLOREDIT:
            SetTextColor(context, ColourRef(window::kDialogText));
            SetBkColor(context, ColourRef(window::kEditBackground));
            return reinterpret_cast<INT_PTR>(state->editBrush.Get());
        default:
            return 0;
    }
}

std::wstring ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void FocusControl(HWND dialog, int id) {
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// The picker whose folder a picker's file dialog opens in when its own box
// names none: the input's and the list's is the results file's, the results
// file's the input's.
int OtherPicker(int pickerId) {
    return pickerId == window::kResultsPickerId ? window::kInputPickerId : window::kResultsPickerId;
}

// The file-open dialog for the picker `pickerId`, opened in the folder of its
// path, else of the other picker's: a choice replaces the edit box's text and
// shows it selected; a cancel changes nothing.
void Browse(HWND dialog, int pickerId) {
    std::wstring path(kPathCapacity, L'\0');
    // The filter's name and its pattern, each ended by a null; the string's
    // own null ends the list.
    const std::wstring filter =
        platform::WideFromUtf8(window::kAllFilesFilterName) + std::wstring(L"\0*.*\0", 5);
    const std::wstring folder =
        window::BrowseFolder(platform::Utf8FromWide(ControlText(dialog, pickerId)),
                             platform::Utf8FromWide(ControlText(dialog, OtherPicker(pickerId))))
            .wstring();
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = dialog;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = path.data();
    request.nMaxFile = kPathCapacity;
    request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                    OFN_NOCHANGEDIR | OFN_LONGNAMES;
    if (GetOpenFileNameW(&request)) {
        path.resize(path.find(L'\0'));
        SetDlgItemTextW(dialog, pickerId, path.c_str());
    }
    FocusControl(dialog, pickerId);  // selects the whole text of the edit box
}

// The picker a point in the dialog's client area falls on, its edit box or
// its browse button; 0 for anywhere else.
int PickerAt(HWND dialog, POINT point) {
    HWND control = ChildWindowFromPointEx(dialog, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (control == nullptr || control == dialog) {
        return 0;
    }
    const int id = GetDlgCtrlID(control);
    for (const int picker :
         {window::kInputPickerId, window::kResultsPickerId, window::kListPickerId}) {
        if (id == picker || id == picker + kBrowseButtonOffset) {
            return picker;
        }
    }
    return 0;
}

// Files dragged from Explorer onto a picker: the first one's path goes in, as
// if it had been chosen in the file dialog. Drops elsewhere are ignored.
void DropFiles(HWND dialog, HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    const int picker = PickerAt(dialog, point);
    if (picker != 0 && DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
        SetDlgItemTextW(dialog, picker, path.c_str());
        FocusControl(dialog, picker);
    }
    DragFinish(drop);
}

int ButtonId(JobKind kind) {
    return kind == JobKind::kReview ? window::kRunButtonId : window::kConvertButtonId;
}

int PickerId(JobKind kind) {
    return kind == JobKind::kReview ? window::kInputPickerId : window::kResultsPickerId;
}

void SetText(HWND dialog, int id, std::string_view text) {
    // Only a change is set: setting a text repaints its control.
    const std::wstring wide = platform::WideFromUtf8(text);
    if (ControlText(dialog, id) != wide) {
        SetDlgItemTextW(dialog, id, wide.c_str());
    }
}

void ShowControl(HWND dialog, int id, bool shown) {
    ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOWNA : SW_HIDE);
}

void EnableControl(HWND dialog, int id, bool enabled) {
    HWND control = GetDlgItem(dialog, id);
    if (!enabled && GetFocus() == control) {
        // A disabled control keeps no focus: the dialog takes Esc and the rest.
        SetFocus(dialog);
    }
    EnableWindow(control, enabled);
}

// A measured bar, or a moving one where the phase has no measure.
void SetBar(HWND bar, std::optional<int> permille) {
    const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    if (permille) {
        if ((style & PBS_MARQUEE) != 0) {
            SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
            SetWindowLongPtrW(bar, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
        }
        SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(*permille), 0);
    } else if ((style & PBS_MARQUEE) == 0) {
        SetWindowLongPtrW(bar, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
    }
}

// Calls `step` of the dialog's job controller, and the jobEnded hook when a
// job ended in it.
template <typename Step>
void Tell(WindowState& state, Step step) {
    const bool running = state.jobs->Screen().job.has_value();
    step(*state.jobs);
    if (running && !state.jobs->Screen().job && state.hooks.jobEnded) {
        state.hooks.jobEnded();
    }
}

void OnJobButton(HWND dialog, JobKind kind) {
    WindowState& state = *StateOf(dialog);
    const std::string path = platform::Utf8FromWide(ControlText(dialog, PickerId(kind)));
    const std::string list = platform::Utf8FromWide(ControlText(dialog, window::kListPickerId));
    Tell(state, [&](window::JobController& jobs) { jobs.OnButton(kind, path, list); });
}

UINT IconStyle(window::MessageIcon icon) {
    switch (icon) {
        case window::MessageIcon::kWarning:
            return MB_ICONWARNING;
        case window::MessageIcon::kInformation:
            return MB_ICONINFORMATION;
        case window::MessageIcon::kNone:
            break;
    }
    return 0;
}

PCWSTR TaskDialogIcon(window::MessageIcon icon) {
    switch (icon) {
        case window::MessageIcon::kWarning:
            return TD_WARNING_ICON;
        case window::MessageIcon::kInformation:
            return TD_INFORMATION_ICON;
        case window::MessageIcon::kNone:
            break;
    }
    return nullptr;
}

// A task dialog with `buttons` of its own beside the common ones; the button
// pressed, or nothing when the system has no task dialogs.
std::optional<int> ShowTaskDialog(HWND owner, const std::wstring& text, PCWSTR icon,
                                  std::span<const TASKDIALOG_BUTTON> buttons,
                                  TASKDIALOG_COMMON_BUTTON_FLAGS common, int defaultButton) {
    const std::wstring title = platform::WideFromUtf8(window::kMessageTitle);
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = common;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = icon;
    config.pszContent = text.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = defaultButton;
    int pressed = IDCANCEL;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        return std::nullopt;
    }
    return pressed;
}

// The box after a job: a plain one with OK, or, after a review that wrote
// its files, OK (the default) and "Open Folder". True for "Open Folder".
bool ShowJobMessage(HWND dialog, const window::JobMessage& message, bool withOpenFolder) {
    const std::wstring text = platform::WideFromUtf8(message.text);
    const std::wstring title = platform::WideFromUtf8(window::kMessageTitle);
    if (withOpenFolder) {
        const std::wstring openFolder = platform::WideFromUtf8(window::kOpenFolderText);
        const std::array<TASKDIALOG_BUTTON, 1> buttons = {
            {{kOpenFolderButton, openFolder.c_str()}}};
        if (const std::optional<int> pressed = ShowTaskDialog(
                dialog, text, TaskDialogIcon(message.icon), buttons, TDCBF_OK_BUTTON, IDOK)) {
            return *pressed == kOpenFolderButton;
        }
    }
    MessageBoxW(dialog, text.c_str(), title.c_str(), MB_OK | IconStyle(message.icon));
    return false;
}

bool AskStopQuestion(HWND dialog, const std::wstring& question) {
    const std::wstring title = platform::WideFromUtf8(window::kMessageTitle);
    return MessageBoxW(dialog, question.c_str(), title.c_str(),
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

// As Explorer asks about a file in use: Try Again, the default, and Cancel.
bool AskHeldFileQuestion(HWND dialog, const std::wstring& text) {
    const std::wstring tryAgain = platform::WideFromUtf8(window::kTryAgainText);
    const std::array<TASKDIALOG_BUTTON, 1> buttons = {{{kTryAgainButton, tryAgain.c_str()}}};
    if (const std::optional<int> pressed = ShowTaskDialog(dialog, text, TD_WARNING_ICON, buttons,
                                                          TDCBF_CANCEL_BUTTON, kTryAgainButton)) {
        return *pressed == kTryAgainButton;
    }
    const std::wstring title = platform::WideFromUtf8(window::kMessageTitle);
    return MessageBoxW(dialog, text.c_str(), title.c_str(), MB_RETRYCANCEL | MB_ICONWARNING) ==
           IDRETRY;
}

// The shell's calls want COM on the calling thread, in a single-threaded
// apartment; each call takes it for its own time.
class ComForShell {
public:
    ComForShell()
        : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComForShell(const ComForShell&) = delete;
    ComForShell& operator=(const ComForShell&) = delete;
    ~ComForShell() {
        if (SUCCEEDED(m_result)) {
            CoUninitialize();
        }
    }

private:
    HRESULT m_result;
};

// Explorer with the ready file selected in its folder.
bool OpenFolderOf(const std::filesystem::path& file) {
    const ComForShell com;
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.c_str());
    if (item == nullptr) {
        return false;
    }
    const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    return SUCCEEDED(shown);
}

bool OpenFileWithItsProgram(const std::filesystem::path& file) {
    const ComForShell com;
    // Above 32 is success; the rest are the old error codes of WinExec.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void SetPictureIcon(HWND dialog, HICON icon) {
    SendDlgItemMessageW(dialog, kPictureId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<WindowState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetPictureIcon(dialog, state->bigIcon.Get());
            return TRUE;
        }
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return Colour(dialog, message, wParam);
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void ShowAbout(HWND owner, WindowState& state) {
    const std::string version = window::VersionLine();
    const DialogTemplateData about(window::kAboutDialog, window::AboutControls(version),
                                   state.fontPoints);
    DialogBoxIndirectParamW(state.instance, about.Get(), owner, AboutProc,
                            reinterpret_cast<LPARAM>(&state));
}

void AppendAboutToSystemMenu(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (menu == nullptr) {
        return;
    }
    const std::wstring text = platform::WideFromUtf8(window::kAboutMenuText);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, text.c_str());
}

// Enter comes as IDOK, since the dialog has no default button: in a picker's
// edit box it browses; on an action button it presses that button.
void OnEnter(HWND dialog) {
    const int focused = GetDlgCtrlID(GetFocus());
    switch (focused) {
        case window::kInputPickerId:
        case window::kResultsPickerId:
        case window::kListPickerId:
            Browse(dialog, focused);
            break;
        case window::kRunButtonId:
            OnJobButton(dialog, JobKind::kReview);
            break;
        case window::kConvertButtonId:
            OnJobButton(dialog, JobKind::kConversion);
            break;
        default:
            break;
    }
}

// The status line's "Open" link, clicked or taken with Enter or Space.
bool OnNotify(HWND dialog, const NMHDR& header) {
    if (header.idFrom != static_cast<UINT_PTR>(window::kConvertStatusId) ||
        (header.code != NM_CLICK && header.code != NM_RETURN)) {
        return false;
    }
    Tell(*StateOf(dialog), [](window::JobController& jobs) { jobs.OnOpenLink(); });
    return true;
}

void OnInitDialog(HWND dialog, WindowState& state) {
    state.dialog = dialog;
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.bigIcon.Get()));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.smallIcon.Get()));
    SetPictureIcon(dialog, state.bigIcon.Get());
    AppendAboutToSystemMenu(dialog);
    DragAcceptFiles(dialog, TRUE);
    FitTexts(dialog);
    state.jobs = std::make_unique<window::JobController>(
        state.view, state.hooks.runJob ? state.hooks.runJob : window::JobRunner(window::RunJob));
}

// The commands of the dialog's buttons and keys.
bool OnCommand(HWND dialog, int id) {
    WindowState& state = *StateOf(dialog);
    switch (id) {
        case IDOK:
            OnEnter(dialog);
            return true;
        case IDCANCEL: {  // Esc, and the close box once it may close
            bool asked = false;
            Tell(state, [&](window::JobController& jobs) { asked = jobs.OnEscape(); });
            if (!asked) {
                EndDialog(dialog, 0);
            }
            return true;
        }
        case window::kRunButtonId:
            OnJobButton(dialog, JobKind::kReview);
            return true;
        case window::kConvertButtonId:
            OnJobButton(dialog, JobKind::kConversion);
            return true;
        case window::kInputPickerId + kBrowseButtonOffset:
        case window::kResultsPickerId + kBrowseButtonOffset:
        case window::kListPickerId + kBrowseButtonOffset:
            Browse(dialog, id - kBrowseButtonOffset);
            return true;
        default:
            return false;
    }
}

}  // namespace

void DialogJobView::Draw(const window::JobScreen& screen) {
    HWND dialog = m_state.dialog;
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        const int buttonId = ButtonId(kind);
        const bool running = screen.job == kind;
        SetText(dialog, buttonId, running ? screen.buttonText : window::MainControlText(buttonId));
        EnableControl(dialog, buttonId, running ? screen.buttonEnabled : !screen.job);
        EnableControl(dialog, PickerId(kind), !screen.job);
        EnableControl(dialog, PickerId(kind) + kBrowseButtonOffset, !screen.job);

        const bool review = kind == JobKind::kReview;
        const int barId = review ? window::kReviewProgressId : window::kConvertProgressId;
        const int phaseId = review ? window::kReviewPhaseId : window::kConvertPhaseId;
        const bool barShown = running && screen.barShown;
        if (barShown) {
            SetBar(GetDlgItem(dialog, barId), screen.permille);
            SetText(dialog, phaseId, screen.phaseText);
        }
        ShowControl(dialog, barId, barShown);
        ShowControl(dialog, phaseId, barShown);
    }
    SetText(dialog, window::kReviewStatusId, screen.reviewStatus);
    ShowControl(dialog, window::kReviewStatusId, !screen.reviewStatus.empty());
    EnableControl(dialog, window::kListPickerId, !screen.job);
    EnableControl(dialog, window::kListPickerId + kBrowseButtonOffset, !screen.job);
    SetText(dialog, window::kListStatusId, screen.listStatus);
    ShowControl(dialog, window::kListStatusId, !screen.listStatus.empty());
    SetText(dialog, window::kConvertStatusId,
            screen.conversionStatusLinks
                ? screen.conversionStatus + " <a>" + std::string(window::kOpenLinkText) + "</a>"
                : screen.conversionStatus);
    ShowControl(dialog, window::kConvertStatusId, !screen.conversionStatus.empty());
    if (m_state.busy != screen.busy) {
        m_state.busy = screen.busy;
        // The pointer changes at once, not at the mouse's next move.
        POINT cursor{};
        GetCursorPos(&cursor);
        if (WindowFromPoint(cursor) == dialog || IsChild(dialog, WindowFromPoint(cursor))) {
            SetCursor(LoadCursorW(nullptr, screen.busy ? IDC_APPSTARTING : IDC_ARROW));
        }
    }
}

bool DialogJobView::AskYesNo(std::string_view question) {
    return m_state.hooks.askToStop(m_state.dialog, platform::WideFromUtf8(question));
}

bool DialogJobView::AskTryAgain(std::string_view text) {
    return m_state.hooks.askTryAgain(m_state.dialog, platform::WideFromUtf8(text));
}

bool DialogJobView::ShowMessage(const window::JobMessage& message, bool withOpenFolder) {
    return m_state.hooks.showMessage(m_state.dialog, message, withOpenFolder);
}

bool DialogJobView::OpenFolder(const std::filesystem::path& file) {
    return m_state.hooks.openFolder(file);
}

bool DialogJobView::OpenInItsProgram(const std::filesystem::path& file) {
    return m_state.hooks.openFile(file);
}

void DialogJobView::StartTimer(int milliseconds) {
    SetTimer(m_state.dialog, kJobTimer, static_cast<UINT>(milliseconds), nullptr);
}

void DialogJobView::FocusButton(JobKind kind) {
    FocusControl(m_state.dialog, ButtonId(kind));
}

void DialogJobView::CloseWindow() {
    EndDialog(m_state.dialog, 0);
}

void DialogJobView::Wake() {
    PostMessageW(m_state.dialog, kJobNewsMessage, 0, 0);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            OnInitDialog(dialog, *reinterpret_cast<WindowState*>(lParam));
            return TRUE;  // the focus goes to the first picker
        case WM_DESTROY:
            if (WindowState* state = StateOf(dialog); state != nullptr && state->jobs) {
                state->jobs->Shutdown();
            }
            return FALSE;
        case WM_DPICHANGED:
            // The system lays the dialog out anew for the new DPI first.
            PostMessageW(dialog, kRefitMessage, 0, 0);
            return FALSE;
        case kRefitMessage:
            FitTexts(dialog);
            return TRUE;
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            // High contrast on or off: every control asks for its colours anew.
            InvalidateRect(dialog, nullptr, TRUE);
            return FALSE;
        case kJobNewsMessage:
            Tell(*StateOf(dialog), [](window::JobController& jobs) { jobs.TakeNews(); });
            return TRUE;
        case WM_TIMER:
            if (wParam == kJobTimer) {
                KillTimer(dialog, kJobTimer);
                Tell(*StateOf(dialog), [](window::JobController& jobs) { jobs.OnTimer(); });
                return TRUE;
            }
            return FALSE;
        case WM_SETCURSOR: {
            // Busy with a pointer while a job runs: the window still takes input.
            const WindowState* state = StateOf(dialog);
            if (state != nullptr && state->busy && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY:
            return OnNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
        case WM_CLOSE: {
            WindowState& state = *StateOf(dialog);
            bool mayClose = true;
            Tell(state, [&](window::JobController& jobs) { mayClose = jobs.OnClose(); });
            // Once it may close, the dialog manager turns it into IDCANCEL.
            return mayClose ? FALSE : TRUE;
        }
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return Colour(dialog, message, wParam);
        case WM_DROPFILES:
            DropFiles(dialog, reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == kAboutCommand) {
                ShowAbout(dialog, *StateOf(dialog));
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                return FALSE;
            }
            return OnCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

DialogTemplateData MainDialogTemplate(int fontPoints) {
    std::vector<window::ControlTemplate> controls(window::kMainControls.begin(),
                                                  window::kMainControls.end());
    controls.insert(controls.end(), window::kJobControls.begin(), window::kJobControls.end());
    return DialogTemplateData(window::kMainDialog, controls, fontPoints);
}

void RegisterControlClasses() {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_PROGRESS_CLASS | ICC_LINK_CLASS};
    InitCommonControlsEx(&classes);
}

WindowHooks DefaultHooks() {
    WindowHooks hooks;
    hooks.showMessage = ShowJobMessage;
    hooks.askToStop = AskStopQuestion;
    hooks.askTryAgain = AskHeldFileQuestion;
    hooks.openFolder = OpenFolderOf;
    hooks.openFile = OpenFileWithItsProgram;
    hooks.runJob = window::RunJob;
    return hooks;
}

namespace {

// Lays the main dialog out, hidden, to learn its size with its texts fitted.
INT_PTR CALLBACK MeasureProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        FitTexts(dialog);
        return TRUE;
    }
    return FALSE;
}

// The largest dialog font at which the whole window, frame and caption with
// it, fits the work area of the primary screen, where it opens centred.
int FittingFontPoints(HINSTANCE instance) {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        return kTemplateFontPoints;
    }
    const double fitting = window::FittingPointSize(kTemplateFontPoints, 1.0, [&](double points) {
        const DialogTemplateData main = MainDialogTemplate(static_cast<int>(points));
        HWND trial = CreateDialogIndirectParamW(instance, main.Get(), nullptr, MeasureProc, 0);
        if (trial == nullptr) {
            return true;  // nothing to measure: the template's own size
        }
        RECT rect{};
        GetWindowRect(trial, &rect);
        DestroyWindow(trial);
        return rect.right - rect.left <= work.right - work.left &&
               rect.bottom - rect.top <= work.bottom - work.top;
    });
    return static_cast<int>(fitting);
}

}  // namespace

int RunMainDialog(HINSTANCE instance) {
    RegisterControlClasses();
    WindowState state;
    state.instance = instance;
    state.hooks = DefaultHooks();
    state.fontPoints = FittingFontPoints(instance);
    const DialogTemplateData main = MainDialogTemplate(state.fontPoints);
    DialogBoxIndirectParamW(instance, main.Get(), nullptr, MainDialogProc,
                            reinterpret_cast<LPARAM>(&state));
    return 0;
}

}  // namespace orrindale::win32
