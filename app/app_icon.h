// Orrindale's application icon, painted in code: a TIN list with a check mark.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace orrindale::app {

// The icon at 16 x 16 and 32 x 32 pixels (and twice that for high-DPI screens).
QIcon AppIcon();

// One image of the icon, `size` pixels square (a multiple of 16), drawn at
// `scale` device pixels per pixel.
QPixmap AppIconPixmap(int size, int scale = 1);

}  // namespace orrindale::app
