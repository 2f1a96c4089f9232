// orrindale-screenshot: renders the main window, and optionally the about box,
// to PNG files. Works without a display (QT_QPA_PLATFORM=offscreen).
//   orrindale-screenshot WINDOW.png [ABOUT.png]
#include <QApplication>
#include <QTextStream>
#include <QWidget>
#include <cstdio>

#include "about_dialog.h"
#include "app_icon.h"
#include "main_dialog.h"

namespace {

bool Save(QWidget& widget, const QString& path) {
    widget.show();
    QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    widget.hide();
    if (!saved) {
        QTextStream(stderr) << "Could not write \"" << path << "\".\n";
    }
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        QTextStream(stderr) << "Usage: orrindale-screenshot WINDOW.png [ABOUT.png]\n";
        return 2;
    }
    QApplication::setWindowIcon(orrindale::app::AppIcon());
    orrindale::app::MainDialog dlg;
    if (!Save(dlg, args[1])) {
        return 1;
    }
    if (args.size() == 3) {
        orrindale::app::AboutDialog about(&dlg);
        if (!Save(about, args[2])) {
            return 1;
        }
    }
    return 0;
}
