// The dialog colour scheme, set once as the dialog's palette, which its
// labels, edit boxes and buttons inherit.
#include "base_dialog.h"

#include <QPalette>

#include "qt_colour.h"
#include "window/colours.h"

namespace orrindale::app {

BaseDialog::BaseDialog(QWidget* parent) : QDialog(parent) {
    const QColor text = QtColour(window::kDialogText);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QtColour(window::kDialogBackground));
    colours.setColor(QPalette::Base, QtColour(window::kEditBackground));
    // Disabled text keeps the style's grey.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::WindowText, text);
        colours.setColor(group, QPalette::Text, text);
        colours.setColor(group, QPalette::ButtonText, text);
    }
    setPalette(colours);
}

}  // namespace orrindale::app
