// COrrindaleApp: the application object, with the program's icon and its
// place on the desktop.
#pragma once

#include <QApplication>

namespace orrindale::app {

class COrrindaleApp : public QApplication {
    Q_OBJECT

public:
    COrrindaleApp(int& argc, char** argv);
};

}  // namespace orrindale::app
