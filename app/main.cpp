// orrindale: the window. Shows the main dialog and runs the event loop until
// the dialog ends (OK, Esc, the close box); nothing is written on the way out.
#include <QObject>

#include "application.h"
#include "main_dialog.h"
#include "platform/interrupt_cleanup.h"

int main(int argc, char** argv) {
    orrindale::RemoveTemporaryFilesOnInterrupt();
    orrindale::app::Application app(argc, argv);
    orrindale::app::MainDialog dlg;
    QObject::connect(&dlg, &QDialog::finished, &app, &QCoreApplication::quit);
    dlg.show();
    return orrindale::app::Application::exec();
}
