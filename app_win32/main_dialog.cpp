// The dialog procedures: colours, the pickers' file dialogs, the jobs behind
// "Run" and "Convert" on a worker thread with their progress, stop question
// and message boxes, and the about entry of the system menu. The layout is
// the template's, fitted to the texts in the font the dialog got.
#include "main_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_icon.h"
#include "common/platform.h"
#include "dialog_template.h"
#include "handles.h"
#include "main_dialog_state.h"
#include "text_fit.h"
#include "window/about.h"
#include "window/jobs.h"
#include "window/resources.h"

namespace orrindale::win32 {

namespace {

// The command of the about entry in the system menu; the system keeps the
// low four bits of a system command for itself.
constexpr UINT_PTR kAboutCommand = 0x0010;

// Long paths: the file dialog writes at most this many characters.
constexpr DWORD kPathCapacity = 32768;

// Posted by the worker: a progress report (wParam the phase, lParam the bar's
// thousandths or -1 for none), and the job's end.
constexpr UINT kProgressMessage = WM_APP + 1;
constexpr UINT kJobEndedMessage = WM_APP + 2;
// Refits the texts once a change of DPI has been laid out.
constexpr UINT kRefitMessage = WM_APP + 3;
constexpr UINT_PTR kProgressDelayTimer = 1;
// The "Open Folder" button of the box after a review.
constexpr int kOpenFolderButton = 100;

using window::JobKind;

WindowState* StateOf(HWND dialog) {
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Colours for the dialog and its controls (both dialogs share them); null
// where the system's stay, or before the dialog has its state.
INT_PTR Colour(HWND dialog, UINT message, WPARAM wParam) {
    const WindowState* state = StateOf(dialog);
    if (state == nullptr) {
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

// The file-open dialog for the picker `pickerId`: a choice replaces the edit
// box's text and shows it selected; a cancel changes nothing.
void Browse(HWND dialog, int pickerId) {
    std::wstring path(kPathCapacity, L'\0');
    // The filter's name and its pattern, each ended by a null; the string's
    // own null ends the list.
    const std::wstring filter =
        platform::WideFromUtf8(window::kAllFilesFilterName) + std::wstring(L"\0*.*\0", 5);
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = dialog;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = path.data();
    request.nMaxFile = kPathCapacity;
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
    for (const int picker : {window::kInputPickerId, window::kResultsPickerId}) {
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

void SetText(HWND dialog, int id, std::string_view text) {
    SetDlgItemTextW(dialog, id, platform::WideFromUtf8(text).c_str());
}

void ShowControl(HWND dialog, int id, bool shown) {
    ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOWNA : SW_HIDE);
}

void SetJobControlsEnabled(HWND dialog, const WindowState& state, bool enabled) {
    for (const int id : {window::kInputPickerId, window::kResultsPickerId}) {
        EnableWindow(GetDlgItem(dialog, id), enabled);
        EnableWindow(GetDlgItem(dialog, id + kBrowseButtonOffset), enabled);
    }
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        if (!state.job || kind != *state.job) {
            EnableWindow(GetDlgItem(dialog, ButtonId(kind)), enabled);
        }
    }
}

// The bar of the running job, and its phase: a measured bar while the input
// is read and the rows written, a moving one where there is no measure.
void ShowProgress(HWND dialog, WindowState& state) {
    const bool review = *state.job == JobKind::kReview;
    HWND bar = GetDlgItem(dialog, review ? window::kReviewProgressId : window::kConvertProgressId);
    const int phaseId = review ? window::kReviewPhaseId : window::kConvertPhaseId;
    const std::optional<int> permille = window::ProgressPermille(state.lastProgress);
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
    SetText(dialog, phaseId, window::PhaseText(*state.job, state.lastProgress.phase));
    ShowWindow(bar, SW_SHOWNA);
    ShowControl(dialog, phaseId, true);
    state.barShown = true;
}

void HideProgress(HWND dialog, WindowState& state) {
    for (const window::ControlTemplate& control : window::kJobControls) {
        if (control.id != window::kConvertStatusId) {
            ShowControl(dialog, control.id, false);
        }
    }
    state.barShown = false;
}

void StartJob(HWND dialog, WindowState& state, JobKind kind) {
    const int pickerId =
        kind == JobKind::kReview ? window::kInputPickerId : window::kResultsPickerId;
    const std::filesystem::path file(ControlText(dialog, pickerId));
    state.job = kind;
    state.stop = false;
    state.end = {};
    state.lastProgress = {};
    ShowControl(dialog, window::kConvertStatusId, false);
    SetJobControlsEnabled(dialog, state, false);
    SetText(dialog, ButtonId(kind), window::kStopText);
    SetTimer(dialog, kProgressDelayTimer, window::kProgressDelayMs, nullptr);

    JobControl control;
    control.stop = &state.stop;
    control.report = [dialog, hook = state.hooks.progress](const JobProgress& progress) {
        if (hook) {
            hook(progress);
        }
        const std::optional<int> permille = window::ProgressPermille(progress);
        PostMessageW(dialog, kProgressMessage, static_cast<WPARAM>(progress.phase),
                     permille ? *permille : -1);
    };
    state.worker = std::thread([dialog, &state, kind, file, control] {
        state.end = window::RunJob(kind, file, control);
        PostMessageW(dialog, kJobEndedMessage, 0, 0);
    });
}

// Yes stops the job; with `thenClose`, the dialog ends once the job has.
void AskToStop(HWND dialog, WindowState& state, bool thenClose) {
    if (state.asking || !state.job) {
        return;
    }
    state.asking = true;
    const bool yes =
        state.hooks.askToStop(dialog, platform::WideFromUtf8(window::StopQuestion(*state.job)));
    state.asking = false;
    if (yes) {
        state.stop = true;
        state.closeAfterJob = state.closeAfterJob || thenClose;
    }
    if (state.endWaiting) {
        state.endWaiting = false;
        PostMessageW(dialog, kJobEndedMessage, 0, 0);
    }
}

void ShowJobEnd(HWND dialog, WindowState& state, JobKind kind, const window::JobEnd& end) {
    const int buttonId = ButtonId(kind);
    if (!end.status.empty()) {
        state.workbook = end.workbook;
        SetText(dialog, window::kConvertStatusId,
                end.status + " <a>" + std::string(window::kOpenLinkText) + "</a>");
        ShowControl(dialog, window::kConvertStatusId, true);
    }
    if (end.message) {
        if (state.hooks.showMessage(dialog, *end.message, !end.readyFile.empty())) {
            state.hooks.openFolder(end.readyFile);
        }
    }
    FocusControl(dialog, buttonId);
}

// The worker's hand-back: the controls come back, then what came of the job.
void OnJobEnded(HWND dialog, WindowState& state) {
    if (!state.job) {
        return;
    }
    if (state.asking) {
        state.endWaiting = true;
        return;
    }
    state.worker.join();
    const JobKind kind = *state.job;
    const window::JobEnd end = std::move(state.end);
    KillTimer(dialog, kProgressDelayTimer);
    HideProgress(dialog, state);
    SetText(dialog, ButtonId(kind), window::MainControlText(ButtonId(kind)));
    state.job.reset();
    SetJobControlsEnabled(dialog, state, true);
    if (state.hooks.jobEnded) {
        state.hooks.jobEnded(end);
    }
    if (state.closeAfterJob) {
        state.closeAfterJob = false;
        EndDialog(dialog, 0);
        return;
    }
    ShowJobEnd(dialog, state, kind, end);
}

void OnJobButton(HWND dialog, JobKind kind) {
    WindowState& state = *StateOf(dialog);
    if (state.job) {
        AskToStop(dialog, state, false);
    } else {
        StartJob(dialog, state, kind);
    }
}

// The box after a job: a plain one with OK, or, after a review that wrote
// its files, OK (the default) and "Open Folder". True for "Open Folder".
bool ShowJobMessage(HWND dialog, const window::JobMessage& message, bool withOpenFolder) {
    const std::wstring text = platform::WideFromUtf8(message.text);
    const std::wstring title = platform::WideFromUtf8(window::kMessageTitle);
    const bool warning = message.icon == window::MessageIcon::kWarning;
    if (!withOpenFolder) {
        MessageBoxW(dialog, text.c_str(), title.c_str(), MB_OK | (warning ? MB_ICONWARNING : 0));
        return false;
    }
    const std::wstring openFolder = platform::WideFromUtf8(window::kOpenFolderText);
    const TASKDIALOG_BUTTON buttons[] = {{kOpenFolderButton, openFolder.c_str()}};
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = dialog;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = warning ? TD_WARNING_ICON : nullptr;
    config.pszContent = text.c_str();
    config.cButtons = 1;
    config.pButtons = buttons;
    config.nDefaultButton = IDOK;
    int pressed = IDOK;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        MessageBoxW(dialog, text.c_str(), title.c_str(), MB_OK | (warning ? MB_ICONWARNING : 0));
        return false;
    }
    return pressed == kOpenFolderButton;
}

bool AskStopQuestion(HWND dialog, const std::wstring& question) {
    const std::wstring title = platform::WideFromUtf8(window::kMessageTitle);
    return MessageBoxW(dialog, question.c_str(), title.c_str(),
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

// Explorer with the ready file selected in its folder.
void OpenFolderOf(const std::filesystem::path& file) {
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.c_str());
    if (item == nullptr) {
        return;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoUninitialize();
    ILFree(item);
}

void OpenFile(const std::filesystem::path& file) {
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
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
    const DialogTemplateData about(window::kAboutDialog, window::AboutControls(version));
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
    WindowState& state = *StateOf(dialog);
    state.hooks.openFile(state.workbook);
    return true;
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<WindowState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SendMessageW(dialog, WM_SETICON, ICON_BIG,
                         reinterpret_cast<LPARAM>(state->bigIcon.Get()));
            SendMessageW(dialog, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(state->smallIcon.Get()));
            SetPictureIcon(dialog, state->bigIcon.Get());
            AppendAboutToSystemMenu(dialog);
            DragAcceptFiles(dialog, TRUE);
            FitTexts(dialog);
            return TRUE;  // the focus goes to the first picker
        }
        case WM_DPICHANGED:
            // The system lays the dialog out anew for the new DPI first.
            PostMessageW(dialog, kRefitMessage, 0, 0);
            return FALSE;
        case kRefitMessage:
            FitTexts(dialog);
            return TRUE;
        case kProgressMessage: {
            WindowState& state = *StateOf(dialog);
            if (state.job) {
                state.lastProgress.phase = static_cast<JobPhase>(wParam);
                state.lastProgress.total = lParam < 0 ? 0 : 1000;
                state.lastProgress.done = lParam < 0 ? 0 : static_cast<std::uint64_t>(lParam);
                if (state.barShown) {
                    ShowProgress(dialog, state);
                }
            }
            return TRUE;
        }
        case WM_TIMER:
            if (wParam == kProgressDelayTimer) {
                KillTimer(dialog, kProgressDelayTimer);
                WindowState& state = *StateOf(dialog);
                if (state.job) {
                    ShowProgress(dialog, state);
                }
                return TRUE;
            }
            return FALSE;
        case kJobEndedMessage:
            OnJobEnded(dialog, *StateOf(dialog));
            return TRUE;
        case WM_SETCURSOR: {
            // Busy with a pointer while a job runs: the window still takes input.
            const WindowState* state = StateOf(dialog);
            if (state != nullptr && state->job && !state->asking && LOWORD(lParam) == HTCLIENT) {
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
            if (state.job) {
                AskToStop(dialog, state, true);
                return TRUE;
            }
            return FALSE;  // the dialog manager turns it into IDCANCEL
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
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (HIWORD(wParam) != BN_CLICKED) {
                return FALSE;
            }
            switch (id) {
                case IDOK:
                    OnEnter(dialog);
                    return TRUE;
                case IDCANCEL:  // Esc, and the close box
                    if (WindowState& state = *StateOf(dialog); state.job) {
                        AskToStop(dialog, state, false);
                    } else {
                        EndDialog(dialog, 0);
                    }
                    return TRUE;
                case window::kRunButtonId:
                    OnJobButton(dialog, JobKind::kReview);
                    return TRUE;
                case window::kConvertButtonId:
                    OnJobButton(dialog, JobKind::kConversion);
                    return TRUE;
                case window::kInputPickerId + kBrowseButtonOffset:
                case window::kResultsPickerId + kBrowseButtonOffset:
                    Browse(dialog, id - kBrowseButtonOffset);
                    return TRUE;
                default:
                    return FALSE;
            }
        }
        default:
            return FALSE;
    }
}

DialogTemplateData MainDialogTemplate() {
    std::vector<window::ControlTemplate> controls(window::kMainControls.begin(),
                                                  window::kMainControls.end());
    controls.insert(controls.end(), window::kJobControls.begin(), window::kJobControls.end());
    return DialogTemplateData(window::kMainDialog, controls);
}

void RegisterControlClasses() {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_PROGRESS_CLASS | ICC_LINK_CLASS};
    InitCommonControlsEx(&classes);
}

WindowHooks DefaultHooks() {
    WindowHooks hooks;
    hooks.showMessage = ShowJobMessage;
    hooks.askToStop = AskStopQuestion;
    hooks.openFolder = OpenFolderOf;
    hooks.openFile = OpenFile;
    return hooks;
}

int RunMainDialog(HINSTANCE instance) {
    RegisterControlClasses();
    WindowState state;
    state.instance = instance;
    state.hooks = DefaultHooks();
    const DialogTemplateData main = MainDialogTemplate();
    DialogBoxIndirectParamW(instance, main.Get(), nullptr, MainDialogProc,
                            reinterpret_cast<LPARAM>(&state));
    return 0;
}

}  // namespace orrindale::win32
