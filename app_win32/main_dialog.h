// The Win32 window: the main dialog and its about box, both built from the
// shared description of the window.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>

namespace orrindale::win32 {

// Shows the main dialog modally until Esc or the close box; returns 0.
int RunMainDialog(HINSTANCE instance);

// The main dialog as a hidden window without a message loop of its own, for
// tests that send it messages (a drop, a command) and read its controls back.
// The window goes with the object.
class ModelessMainDialog {
public:
    explicit ModelessMainDialog(HINSTANCE instance);
    ~ModelessMainDialog();
    ModelessMainDialog(const ModelessMainDialog&) = delete;
    ModelessMainDialog& operator=(const ModelessMainDialog&) = delete;

    // Null when the dialog could not be created.
    HWND Handle() const { return m_dialog; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    HWND m_dialog = nullptr;
};

}  // namespace orrindale::win32
