// The about box, built from its template like the main window.
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <array>
#include <string_view>

#include "common/orrindale_config.h"
#include "dialog_units.h"
#include "qt_text.h"
#include "resources.h"
#include "template_controls.h"

namespace orrindale::app {

namespace {

// The version line stands second in the template.
constexpr std::size_t kVersionLine = 1;

}  // namespace

QString VersionLine() {
    const std::string_view version = config::kVersion;
    std::size_t end = version.find('.');
    if (end != std::string_view::npos) {
        end = version.find('.', end + 1);
    }
    return QStringLiteral("Orrindale Version ") + TextFromUtf8(version.substr(0, end));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(TextFromUtf8(kAboutDialog.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The version line measured with its real text.
    const std::string version = VersionLine().toStdString();
    std::array<ControlTemplate, kAboutControls.size()> controls = kAboutControls;
    controls[kVersionLine].text = version;

    const QFont font = DialogFont();
    setFont(font);
    DialogUnits units(font);
    units.FitTexts(font, controls);

    for (const ControlTemplate& control : controls) {
        const QRect place = units.MapDialogRect(control);
        if (control.id == kAboutOkId) {
            auto* ok = new QPushButton(TextFromUtf8(control.text), this);
            ok->setDefault(true);
            ok->setGeometry(place);
            connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        } else {
            CreateTemplateControl(control, place, this);
        }
    }
    setFixedSize(units.MapDialogSize(kAboutDialog.width, kAboutDialog.height));
}

}  // namespace orrindale::app
