// orrindale: the window.
#include "orrindale_app.h"

int main(int argc, char** argv) {
    orrindale::app::COrrindaleApp app(argc, argv);
    return app.InitInstance() ? orrindale::app::COrrindaleApp::exec() : 0;
}
