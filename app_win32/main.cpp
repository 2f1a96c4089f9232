// orrindale.exe: the native Windows window.
#include "platform/windows_api.h"

#include <commctrl.h>

#include "platform/interrupt_cleanup.h"
#include "main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    orrindale::RemoveTemporaryFilesOnInterrupt();
    // Registers the standard control classes; with a manifest asking for
    // version 6 of the common controls, they draw in the system's visual style.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return orrindale::win32::RunMainDialog(instance);
}
