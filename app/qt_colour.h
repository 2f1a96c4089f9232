// Header only, one inline conversion: the window's toolkit-free colours as
// Qt's QColor.
#pragma once

#include <QColor>

#include "window/colours.h"

namespace orrindale::app {

inline QColor QtColour(window::RgbColour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace orrindale::app
