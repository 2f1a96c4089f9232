// The main window: built from its template, it runs each job inside the click
// of its button and shows what came of it.
#include "orrindale_dlg.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <optional>

#include "about_dlg.h"
#include "app_icon.h"
#include "browse_ctrl.h"
#include "dialog_units.h"
#include "qt_text.h"
#include "template_controls.h"
#include "window/jobs.h"
#include "window/resources.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#endif

namespace orrindale::app {

using window::ControlTemplate;
using window::kAboutCommand;
using window::kAboutMenuText;
using window::kConvertButtonId;
using window::kInputPickerId;
using window::kMainControls;
using window::kMainDialog;
using window::kMessageTitle;
using window::kResultsPickerId;
using window::kRunButtonId;

namespace {

QMessageBox::Icon IconFor(window::MessageIcon icon) {
    return icon == window::MessageIcon::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon;
}

}  // namespace

COrrindaleDlg::COrrindaleDlg(QWidget* parent) : CBaseDialog(parent), m_hIcon(AppIcon()) {
    setWindowTitle(TextFromUtf8(kMainDialog.caption));
    // A caption with the window menu and a close button, but neither minimise
    // nor maximise, and a frame that can't be dragged to another size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(m_hIcon);

    const QFont font = DialogFont();
    setFont(font);
    DialogUnits units(font);
    units.FitTexts(font, kMainControls);

    // Created in template order, which makes the focus chain: input picker,
    // "Run", "Convert", results picker (the browse buttons take no Tab focus).
    for (const ControlTemplate& control : kMainControls) {
        const QRect place = units.MapDialogRect(control);
        QWidget* bound = nullptr;
        switch (control.id) {
            case kInputPickerId:
                bound = m_InputPicker = new CBrowseCtrl(this);
                m_InputPicker->setObjectName("inputPicker");
                break;
            case kResultsPickerId:
                bound = m_ResultsPicker = new CBrowseCtrl(this);
                m_ResultsPicker->setObjectName("resultsPicker");
                break;
            case kRunButtonId:
                bound = m_RunButton = CreateActionButton(TextFromUtf8(control.text), "runButton");
                break;
            case kConvertButtonId:
                bound = m_ConvertButton =
                    CreateActionButton(TextFromUtf8(control.text), "convertButton");
                break;
            default:
                CreateTemplateControl(control, place, this);
                break;
        }
        if (bound != nullptr) {
            bound->setGeometry(place);
        }
    }
    setFixedSize(units.MapDialogSize(kMainDialog.width, kMainDialog.height));

    connect(m_RunButton, &QPushButton::clicked, this, &COrrindaleDlg::RunReview);
    connect(m_ConvertButton, &QPushButton::clicked, this, &COrrindaleDlg::ConvertResults);
    m_InputPicker->setFocus();
    AppendAboutToSystemMenu();
}

QPushButton* COrrindaleDlg::CreateActionButton(const QString& text, const char* objectName) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    // A default button would take the Enter that the pickers keep for browsing.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(this);
    return button;
}

void COrrindaleDlg::RunReview() {
    const window::JobMessage message =
        window::RunReviewJob(PathFromText(m_InputPicker->GetPathName()));
    ShowMessage(TextFromUtf8(message.text), IconFor(message.icon), m_RunButton);
}

void COrrindaleDlg::ConvertResults() {
    const std::optional<window::JobMessage> message =
        window::ConvertResultsJob(PathFromText(m_ResultsPicker->GetPathName()));
    if (message) {
        ShowMessage(TextFromUtf8(message->text), IconFor(message->icon), m_ConvertButton);
    }
}

void COrrindaleDlg::ShowMessage(const QString& text, QMessageBox::Icon icon, QPushButton* button) {
    QMessageBox box(icon, TextFromUtf8(kMessageTitle), text, QMessageBox::Ok, this);
    box.exec();
    button->setFocus();
}

void COrrindaleDlg::OnAbout() {
    CAboutDlg dlgAbout(this);
    dlgAbout.exec();
}

bool COrrindaleDlg::eventFilter(QObject* watched, QEvent* event) {
    // With no default button in the window, Enter on a focused action button
    // presses it, as Space does.
    if ((watched == m_RunButton || watched == m_ConvertButton) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

#ifdef Q_OS_WIN

// The about entry sits at the end of the window's own system menu.
void COrrindaleDlg::AppendAboutToSystemMenu() {
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (menu == nullptr) {
        return;
    }
    const std::wstring text = TextFromUtf8(kAboutMenuText).toStdWString();
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, text.c_str());
}

bool COrrindaleDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kAboutCommand) {
        OnAbout();
        *result = 0;
        return true;
    }
    return CBaseDialog::nativeEvent(eventType, message, result);
}

#else

// Where the window manager owns the window menu, the about entry is in the
// window's context menu instead.
void COrrindaleDlg::AppendAboutToSystemMenu() {}

void COrrindaleDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const QAction* about = menu.addAction(TextFromUtf8(kAboutMenuText));
    if (menu.exec(event->globalPos()) == about) {
        OnAbout();
    }
}

#endif

}  // namespace orrindale::app
