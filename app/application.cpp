// Start-up: no settings, no command line, nothing written on the way out.
#include "application.h"

#include "app_icon.h"

namespace orrindale::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(AppIcon());
    // Ties the window to the installed orrindale.desktop, so that the desktop
    // shows its name and icon in the task bar.
    setDesktopFileName(QStringLiteral("orrindale"));
}

}  // namespace orrindale::app
