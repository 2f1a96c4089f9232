// COrrindaleDlg: the main window, with its texts, two path pickers and the
// buttons that run the review and the results conversion.
#pragma once

#include <QIcon>
#include <QMessageBox>
#include <QString>

#include "base_dialog.h"

class QPushButton;

namespace orrindale::app {

class CBrowseCtrl;

// A fixed-size dialog laid out from its template in dialog units. "Run"
// reviews the TIN list named in m_InputPicker; "Convert" turns the results
// file named in m_ResultsPicker into a workbook. Each job runs to its end
// inside the click. The review ends with "File is ready.", a warning that no
// record is left to upload, or its error; the conversion is silent unless it
// fails. Message boxes are titled "Orrindale".
// The pickers and buttons can be found by their object names "inputPicker",
// "resultsPicker", "runButton" and "convertButton".
class COrrindaleDlg : public CBaseDialog {
    Q_OBJECT

public:
    explicit COrrindaleDlg(QWidget* parent = nullptr);

    // Shows the about box modally.
    void OnAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#else
    void contextMenuEvent(QContextMenuEvent* event) override;
#endif

private:
    // Reviews the input picker's file: "File is ready.", the warning that no
    // record is left, or the error.
    void RunReview();
    // Converts the results picker's file: silent on success, else the error.
    void ConvertResults();

    // A plain message box with an OK button; the focus then goes back to `button`.
    void ShowMessage(const QString& text, QMessageBox::Icon icon, QPushButton* button);
    QPushButton* CreateActionButton(const QString& text, const char* objectName);
    void AppendAboutToSystemMenu();

    CBrowseCtrl* m_InputPicker = nullptr;
    CBrowseCtrl* m_ResultsPicker = nullptr;
    QPushButton* m_RunButton = nullptr;
    QIcon m_hIcon;
    QPushButton* m_ConvertButton = nullptr;
};

}  // namespace orrindale::app
