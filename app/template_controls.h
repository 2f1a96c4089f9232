// The passive controls of a dialog template: labels, pictures and group boxes.
#pragma once

#include <QRect>
#include <QWidget>

#include "window/resources.h"

namespace orrindale::app {

// Creates the label, picture or group box that `control` describes, as a child
// of `dialog` at `place` (pixels). Returns nullptr for the kinds that a dialog
// binds to members of its own (pickers, push buttons, progress bars and links).
QWidget* CreateTemplateControl(const window::ControlTemplate& control, const QRect& place,
                               QWidget* dialog);

}  // namespace orrindale::app
