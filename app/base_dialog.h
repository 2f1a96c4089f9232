// BaseDialog: the colour scheme of Orrindale's dialogs.
#pragma once

#include <QDialog>

namespace orrindale::app {

// A dialog in the window's colours (window/colours.h): a pale lavender-blue
// background and black labels, with edit boxes black on white whatever the
// desktop's colour scheme. Esc, the close button and the window menu's Close
// end it with the Rejected result, as QDialog does.
class BaseDialog : public QDialog {
    Q_OBJECT

public:
    explicit BaseDialog(QWidget* parent = nullptr);
};

}  // namespace orrindale::app
