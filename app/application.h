// Application: the application object, with the program's icon and its
// place on the desktop.
#pragma once

#include <QApplication>

namespace orrindale::app {

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
};

}  // namespace orrindale::app
