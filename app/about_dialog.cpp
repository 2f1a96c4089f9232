// The about box, built from its template like the main window.
#include "about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <string>

#include "dialog_units.h"
#include "qt_text.h"
#include "template_controls.h"
#include "window/about.h"
#include "window/resources.h"

namespace orrindale::app {

using window::ControlTemplate;
using window::kAboutDialog;
using window::kAboutOkId;

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(TextFromUtf8(kAboutDialog.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The version line measured with its real text.
    const std::string version = window::VersionLine();
    const auto controls = window::AboutControls(version);

    const QFont font = DialogFont();
    setFont(font);
    DialogUnits units(font);
    units.fitTexts(font, controls);

    for (const ControlTemplate& control : controls) {
        const QRect place = units.mapDialogRect(control);
        if (control.id == kAboutOkId) {
            auto* ok = new QPushButton(TextFromUtf8(control.text), this);
            ok->setDefault(true);
            ok->setGeometry(place);
            connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        } else {
            CreateTemplateControl(control, place, this);
        }
    }
    setFixedSize(units.mapDialogSize(kAboutDialog.width, kAboutDialog.height));
}

}  // namespace orrindale::app
