// Files dropped from Explorer on the Win32 window: the first file's path goes
// into the picker it was dropped on (its edit box or its browse button), and a
// drop anywhere else changes nothing. The drop is built as Explorer builds it,
// a DROPFILES block with wide names, and sent to a hidden main dialog.
#include "platform/windows_api.h"

#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "main_dialog_state.h"
#include "modeless_main_dialog.h"
#include "window/resources.h"

namespace orrindale::win32 {
namespace {

// A drop of `paths` at `point` in the dialog's client area; the window that
// receives it frees it with DragFinish.
HDROP MakeDrop(POINT point, const std::vector<std::wstring>& paths) {
    std::wstring names;
    for (const std::wstring& path : paths) {
        names += path;
        names += L'\0';
    }
    names += L'\0';
    const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    drop->fNC = FALSE;
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// The middle of control `id`, in the dialog's client coordinates.
POINT MiddleOf(HWND dialog, int id) {
    RECT bounds{};
    GetWindowRect(GetDlgItem(dialog, id), &bounds);
    POINT middle{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ScreenToClient(dialog, &middle);
    return middle;
}

std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[1024] = L"";
    GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
    return text;
}

TEST(DropFiles, TheFirstFileGoesIntoThePickerItWasDroppedOn) {
    const ModelessMainDialog main(GetModuleHandleW(nullptr));
    HWND dialog = main.Handle();
    ASSERT_NE(dialog, nullptr);
    const int input = window::kInputPickerId;
    const int results = window::kResultsPickerId;

    struct Case {
        const char* what;
        int target;  // the control the drop lands on
        std::vector<std::wstring> paths;
        std::wstring inputAfter;
        std::wstring resultsAfter;
    };
    const Case cases[] = {
        {"one list on the first edit box",
         input,
         {L"C:\\Lists\\Payees.txt"},
         L"C:\\Lists\\Payees.txt",
         L""},
        {"several files: the first is taken",
         results,
         {L"\\\\server\\share\\Résultats 日本.txt", L"C:\\Other.txt"},
         L"C:\\Lists\\Payees.txt",
         L"\\\\server\\share\\Résultats 日本.txt"},
        {"on a browse button: its picker",
         input + kBrowseButtonOffset,
         {L"C:\\Second.txt"},
         L"C:\\Second.txt",
         L"\\\\server\\share\\Résultats 日本.txt"},
        {"on the Run button: nothing changes",
         window::kRunButtonId,
         {L"C:\\Ignored.txt"},
         L"C:\\Second.txt",
         L"\\\\server\\share\\Résultats 日本.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(dialog, WM_DROPFILES,
                     reinterpret_cast<WPARAM>(MakeDrop(MiddleOf(dialog, c.target), c.paths)), 0);
        EXPECT_EQ(TextOf(dialog, input), c.inputAfter);
        EXPECT_EQ(TextOf(dialog, results), c.resultsAfter);
    }
}

}  // namespace
}  // namespace orrindale::win32
