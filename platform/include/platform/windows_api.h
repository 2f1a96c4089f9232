// Header only, settings and one include: the one way into the Windows API for
// Orrindale's code, <windows.h> with the settings every file of ours wants.
// Included only by code built for Windows.
#pragma once

// std::min and std::max, not the macros of the same names.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The core API alone; a file that needs more (shellapi.h, commdlg.h)
// includes it after this header.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
