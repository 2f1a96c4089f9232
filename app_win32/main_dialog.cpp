// The dialog procedures: colours, the pickers' file dialogs, the jobs behind
// "Run" and "Convert" and their message boxes, and the about entry of the
// system menu. The layout is the template's; nothing here moves a control.
#include "main_dialog.h"

#include <commdlg.h>
#include <shellapi.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app_icon.h"
#include "dialog_template.h"
#include "handles.h"
#include "wide_text.h"
#include "window/jobs.h"
#include "window/resources.h"

namespace orrindale::win32 {

namespace {

// The dialog's colours, as the Qt window's palette has them.
constexpr COLORREF kPale = RGB(240, 240, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The about box's version line stands second in its template.
constexpr std::size_t kVersionLine = 1;

// Long paths: the file dialog writes at most this many characters.
constexpr DWORD kPathCapacity = 32768;

struct WindowState {
    HINSTANCE instance = nullptr;
    UniqueBrush paleBrush{CreateSolidBrush(kPale)};
    UniqueBrush whiteBrush{CreateSolidBrush(kWhite)};
    UniqueIcon bigIcon = MakeAppIcon(GetSystemMetrics(SM_CXICON));
    UniqueIcon smallIcon = MakeAppIcon(GetSystemMetrics(SM_CXSMICON));
};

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
            return reinterpret_cast<INT_PTR>(state->paleBrush.Get());
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetTextColor(context, kBlack);
            SetBkColor(context, kPale);
            return reinterpret_cast<INT_PTR>(state->paleBrush.Get());
        case WM_CTLCOLOREDIT:
            SetTextColor(context, kBlack);
            SetBkColor(context, kWhite);
            return reinterpret_cast<INT_PTR>(state->whiteBrush.Get());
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
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = dialog;
    request.lpstrFilter = L"All Files (*.*)\0*.*\0";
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

// A plain message box with an OK button; the focus then goes back to `buttonId`.
void ShowMessage(HWND dialog, const window::JobMessage& message, int buttonId) {
    const std::wstring text = WideFromUtf8(message.text);
    const std::wstring title = WideFromUtf8(window::kMessageTitle);
    const UINT icon = message.icon == window::MessageIcon::kWarning ? MB_ICONWARNING : 0;
    MessageBoxW(dialog, text.c_str(), title.c_str(), MB_OK | icon);
    FocusControl(dialog, buttonId);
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

void RunReview(HWND dialog) {
    const std::filesystem::path input(ControlText(dialog, window::kInputPickerId));
    ShowMessage(dialog, window::RunReviewJob(input), window::kRunButtonId);
}

void ConvertResults(HWND dialog) {
    const std::filesystem::path results(ControlText(dialog, window::kResultsPickerId));
    if (const std::optional<window::JobMessage> message = window::ConvertResultsJob(results)) {
        ShowMessage(dialog, *message, window::kConvertButtonId);
    }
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
    std::array<window::ControlTemplate, window::kAboutControls.size()> controls =
        window::kAboutControls;
    controls[kVersionLine].text = version;
    const DialogTemplateData about(window::kAboutDialog, controls);
    DialogBoxIndirectParamW(state.instance, about.Get(), owner, AboutProc,
                            reinterpret_cast<LPARAM>(&state));
}

void AppendAboutToSystemMenu(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (menu == nullptr) {
        return;
    }
    const std::wstring text = WideFromUtf8(window::kAboutMenuText);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, window::kAboutCommand, text.c_str());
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
            RunReview(dialog);
            break;
        case window::kConvertButtonId:
            ConvertResults(dialog);
            break;
        default:
            break;
    }
}

INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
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
            return TRUE;  // the focus goes to the first picker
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
            if ((wParam & 0xFFF0) == window::kAboutCommand) {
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
                    EndDialog(dialog, 0);
                    return TRUE;
                case window::kRunButtonId:
                    RunReview(dialog);
                    return TRUE;
                case window::kConvertButtonId:
                    ConvertResults(dialog);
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

}  // namespace

int RunMainDialog(HINSTANCE instance) {
    WindowState state;
    state.instance = instance;
    const DialogTemplateData main(window::kMainDialog, window::kMainControls);
    DialogBoxIndirectParamW(instance, main.Get(), nullptr, MainProc,
                            reinterpret_cast<LPARAM>(&state));
    return 0;
}

struct ModelessMainDialog::State {
    WindowState window;
};

ModelessMainDialog::ModelessMainDialog(HINSTANCE instance) : m_state(std::make_unique<State>()) {
    m_state->window.instance = instance;
    const DialogTemplateData main(window::kMainDialog, window::kMainControls);
    m_dialog = CreateDialogIndirectParamW(instance, main.Get(), nullptr, MainProc,
                                          reinterpret_cast<LPARAM>(&m_state->window));
}

ModelessMainDialog::~ModelessMainDialog() {
    if (m_dialog != nullptr) {
        DestroyWindow(m_dialog);
    }
}

}  // namespace orrindale::win32
