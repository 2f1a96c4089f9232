// The application icon as a Win32 icon handle, made from the shared art.
#pragma once

#include "handles.h"

namespace orrindale::win32 {

// The icon `size` pixels square: each pixel of the 16-pixel art becomes a
// square of size / 16 pixels, so that it stays crisp. Null if GDI fails.
UniqueIcon MakeAppIcon(int size);

}  // namespace orrindale::win32
