// The dialog colour scheme, set once as the dialog's palette, which its
// labels, edit boxes and buttons inherit.
#include "base_dialog.h"

#include <QPalette>

namespace orrindale::app {

const QColor CBaseDialog::kPale(240, 240, 255);
const QColor CBaseDialog::kWhite(255, 255, 255);
const QColor CBaseDialog::kBlack(0, 0, 0);

CBaseDialog::CBaseDialog(QWidget* parent) : QDialog(parent) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kPale);
    colours.setColor(QPalette::Base, kWhite);
    // Disabled text keeps the style's grey.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::WindowText, kBlack);
        colours.setColor(group, QPalette::Text, kBlack);
        colours.setColor(group, QPalette::ButtonText, kBlack);
    }
    setPalette(colours);
}

}  // namespace orrindale::app
