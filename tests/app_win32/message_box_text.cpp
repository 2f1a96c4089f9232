// Waits for a dialog box with the given title in this Wine (or Windows)
// session and prints its message text as UTF-8, so that the keyboard test of
// the window can check what a message box says. With an ID, prints the text
// of that control of the box instead (a status line of the main window).
//
//   message_box_text TITLE [SECONDS [ID]]
//
// Exit status 0 with the text, 1 when no such box showed in SECONDS (10).
#include <cstdio>
#include <cwchar>
#include <iterator>

#include "platform/platform.h"
#include "platform/windows_api.h"

namespace {

// The static control that holds a message box's text.
constexpr int kMessageTextId = 0xFFFF;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("Usage: message_box_text TITLE [SECONDS]\n", stderr);
        return 2;
    }
    const int seconds = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 10;
    for (int tries = 0; tries < seconds * 10; ++tries) {
        // "#32770": the dialog class, which message and about boxes share.
        if (HWND box = FindWindowW(L"#32770", argv[1]); box != nullptr && IsWindowVisible(box)) {
            const int id =
                argc > 3 ? static_cast<int>(std::wcstol(argv[3], nullptr, 10)) : kMessageTextId;
            wchar_t text[4096] = L"";
            GetDlgItemTextW(box, id, text, static_cast<int>(std::size(text)));
            // A task dialog (a box with buttons of its own) keeps its text in
            // a static control of another id: the first one with text.
            for (HWND child = GetWindow(box, GW_CHILD);
                 argc <= 3 && text[0] == L'\0' && child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t name[16] = L"";
                GetClassNameW(child, name, 16);
                if (lstrcmpiW(name, L"Static") == 0) {
                    GetWindowTextW(child, text, static_cast<int>(std::size(text)));
                }
            }
            std::fputs(orrindale::platform::Utf8FromWide(text).c_str(), stdout);
            std::fputs("\n", stdout);
            return 0;
        }
        Sleep(100);
    }
    std::fputs("No such box\n", stderr);
    return 1;
}
