// Start-up: no settings, no command line, nothing written on the way out.
#include "orrindale_app.h"

#include "app_icon.h"

namespace orrindale::app {

COrrindaleApp::COrrindaleApp(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(AppIcon());
    // Ties the window to the installed orrindale.desktop, so that the desktop
    // shows its name and icon in the task bar.
    setDesktopFileName(QStringLiteral("orrindale"));
}

}  // namespace orrindale::app
