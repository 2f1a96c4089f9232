// orrindale.exe: the native Windows window.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include "common/interrupt_cleanup.h"
#include "main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    orrindale::RemoveTemporaryFilesOnInterrupt();
    // The manifest asks for version 6 of the common controls, which draw with
    // the system's visual style once registered.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return orrindale::win32::RunMainDialog(instance);
}
