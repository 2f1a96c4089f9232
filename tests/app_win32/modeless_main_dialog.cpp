// A hidden main dialog with the program's hooks wherever the test gave none.
#include "modeless_main_dialog.h"

#include <utility>

namespace orrindale::win32 {

ModelessMainDialog::ModelessMainDialog(HINSTANCE instance, WindowHooks hooks) {
    RegisterControlClasses();
    m_state.instance = instance;
    const WindowHooks defaults = DefaultHooks();
    if (!hooks.showMessage) {
        hooks.showMessage = defaults.showMessage;
    }
    if (!hooks.askToStop) {
        hooks.askToStop = defaults.askToStop;
    }
    if (!hooks.openFolder) {
        hooks.openFolder = defaults.openFolder;
    }
    if (!hooks.openFile) {
        hooks.openFile = defaults.openFile;
    }
    if (!hooks.askTryAgain) {
        hooks.askTryAgain = defaults.askTryAgain;
    }
    if (!hooks.runJob) {
        hooks.runJob = defaults.runJob;
    }
    m_state.hooks = std::move(hooks);
    const DialogTemplateData main = MainDialogTemplate();
    m_dialog = CreateDialogIndirectParamW(instance, main.Get(), nullptr, MainDialogProc,
                                          reinterpret_cast<LPARAM>(&m_state));
}

ModelessMainDialog::~ModelessMainDialog() {
    if (m_dialog != nullptr && IsWindow(m_dialog)) {
        DestroyWindow(m_dialog);
    }
}

}  // namespace orrindale::win32
