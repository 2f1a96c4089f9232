// Orrindale's application icon, painted in code: a TIN list with a check mark.
#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace orrindale::app {

// The icon at 16 x 16 and 32 x 32 pixels (and twice that for high-DPI screens).
QIcon AppIcon();

// One image of the icon, `size` pixels square (a multiple of 16), drawn at
// `scale` device pixels per pixel.
QPixmap AppIconPixmap(int size, int scale = 1);

// Paints the icon `size` pixels square onto `painter`, from its top left corner:
// the 16-pixel art at 16 pixels and below, the drawn design above. Any paint
// device will do, so the installed PNG and SVG icons come from here too.
void PaintAppIcon(QPainter& painter, int size);

}  // namespace orrindale::app
