// Header only, constants: the colours of both windows, as plain red, green
// and blue values. The Qt window sets them in its palette, the Win32 window
// answers the dialog manager's colour requests with them.
#pragma once

namespace orrindale::window {

// One colour, each channel from 0 to 255.
struct RgbColour {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

// Every dialog: a pale lavender-blue background with black text, and edit
// boxes black on white whatever the desktop's colour scheme.
inline constexpr RgbColour kDialogBackground = {240, 240, 255};
inline constexpr RgbColour kEditBackground = {255, 255, 255};
inline constexpr RgbColour kDialogText = {0, 0, 0};

}  // namespace orrindale::window
