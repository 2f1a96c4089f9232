// COrrindaleApp: start-up. Shows the main window once and ends with it.
#pragma once

#include <QApplication>

namespace orrindale::app {

class COrrindaleApp : public QApplication {
    Q_OBJECT

public:
    COrrindaleApp(int& argc, char** argv);

    // Runs the main window modally and returns false once it has closed,
    // whether by Esc, the close button or the window menu: the program then
    // ends without entering an event loop of its own.
    bool InitInstance();
};

}  // namespace orrindale::app
