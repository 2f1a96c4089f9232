// AboutDialog: the about box, with the icon, the version and an OK button.
#pragma once

#include <QDialog>

namespace orrindale::app {

// A fixed-size box laid out from its template; OK, Enter and Esc close it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace orrindale::app
