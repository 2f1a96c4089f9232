// CBaseDialog: the colour scheme of Orrindale's dialogs.
#pragma once

#include <QColor>
#include <QDialog>

namespace orrindale::app {

// A dialog with a pale lavender-blue background and black labels, whose edit
// boxes are black on white whatever the desktop's colour scheme. Esc, the
// close button and the window menu's Close end it with the Rejected result,
// as QDialog does.
class CBaseDialog : public QDialog {
    Q_OBJECT

public:
    static const QColor kPale;   // red 240, green 240, blue 255
    static const QColor kWhite;  // edit boxes
    static const QColor kBlack;  // every text

    explicit CBaseDialog(QWidget* parent = nullptr);
};

}  // namespace orrindale::app
