// The Win32 window: the main dialog and its about box, both built from the
// shared description of the window.
#pragma once

#include "platform/windows_api.h"

namespace orrindale::win32 {

// Shows the main dialog modally until Esc or the close box; returns 0.
int RunMainDialog(HINSTANCE instance);

}  // namespace orrindale::win32
