// The main dialog as a hidden window without a message loop of its own, for
// tests that send it messages (a drop, a command) and read its controls back.
#pragma once

#include "platform/windows_api.h"

#include "main_dialog_state.h"

namespace orrindale::win32 {

// Hosts the main dialog's procedure with its own state, as RunMainDialog
// does, but modeless and never shown. The window goes with the object.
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
    bool JobRunning() const { return m_state.jobs && m_state.jobs->Screen().job.has_value(); }

private:
    WindowState m_state;
    HWND m_dialog = nullptr;
};

}  // namespace orrindale::win32
