// Fitting the main dialog to its texts in the font it actually got. The
// template is laid out in dialog units of "MS Shell Dlg", but the font that
// stands in for it (Wine's, an East Asian system's, another DPI) may be wider.
#pragma once

#include "platform/windows_api.h"

#include <string>
#include <vector>

namespace orrindale::win32 {

// The texts that the static control `control` of the main dialog must show
// whole: its own text, or for a job control every text it may show.
std::vector<std::wstring> TextsToFit(HWND control);

// Widens each static text that does not fit on its line, moving the controls
// to its right along and, where the edge is reached, the dialog's edge with
// them; a text of several lines grows downwards, moving the controls below it
// down and the dialog's bottom edge with them. Nothing ever shrinks, so it may
// run again after a change of DPI.
void FitTexts(HWND dialog);

}  // namespace orrindale::win32
