// orrindale: the window. Shows the main dialog and runs the event loop until
// the dialog ends (OK, Esc, the close box); nothing is written on the way out.
#include <QObject>

#include "platform/interrupt_cleanup.h"
#include "orrindale_app.h"
#include "orrindale_dlg.h"

int main(int argc, char** argv) {
    orrindale::RemoveTemporaryFilesOnInterrupt();
    orrindale::app::COrrindaleApp app(argc, argv);
    orrindale::app::COrrindaleDlg dlg;
    QObject::connect(&dlg, &QDialog::finished, &app, &QCoreApplication::quit);
    dlg.show();
    return orrindale::app::COrrindaleApp::exec();
}
