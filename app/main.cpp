// orrindale: the window.
#include "common/interrupt_cleanup.h"
#include "orrindale_app.h"

int main(int argc, char** argv) {
    orrindale::RemoveTemporaryFilesOnInterrupt();
    orrindale::app::COrrindaleApp app(argc, argv);
    return app.InitInstance() ? orrindale::app::COrrindaleApp::exec() : 0;
}
