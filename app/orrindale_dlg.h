// COrrindaleDlg: the main window, with its texts, two path pickers and the
// buttons that run the review and the results conversion.
#pragma once

#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <string_view>

#include "base_dialog.h"
#include "window/job_controller.h"
#include "window/jobs.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orrindale::app {

class CBrowseCtrl;

// A dialog laid out from its template in dialog units, in a font small
// enough for the screen. "Run" reviews the TIN list named in m_InputPicker;
// "Convert" turns the results file named in m_ResultsPicker into a workbook,
// matched to the payer's list named in m_ListPicker when it names one.
// What a job does in the window (its button that reads "Stop", its bar and
// phase, the stop question, the boxes at its end, the status lines) is the
// job controller's (window/job_controller.h); this window draws it. Message
// boxes are titled "Orrindale".
// The pickers, buttons, bars, phase labels and status lines can be found by
// their object names "inputPicker", "resultsPicker", "listPicker",
// "runButton", "convertButton", "reviewProgress", "convertProgress",
// "reviewPhase", "convertPhase", "reviewStatus", "convertStatus" and
// "listStatus".
class COrrindaleDlg : public CBaseDialog, private window::JobView {
    Q_OBJECT

public:
    // `runner` runs the jobs; tests hand in one that waits where they want it.
    explicit COrrindaleDlg(QWidget* parent = nullptr, window::JobRunner runner = window::RunJob);
    // Stops a running job and waits for its thread.
    ~COrrindaleDlg() override;

signals:
    // A job has ended and the window has shown what came of it.
    void JobEnded();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The about entry: the window manager owns the window menu, so it sits
    // in the window's context menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What the job controller asks of the window.
    void Draw(const window::JobScreen& screen) override;
    bool AskYesNo(std::string_view question) override;
    bool AskTryAgain(std::string_view text) override;
    bool ShowMessage(const window::JobMessage& message, bool withOpenFolder) override;
    bool OpenFolder(const std::filesystem::path& file) override;
    bool OpenFile(const std::filesystem::path& file) override;
    void StartTimer(int milliseconds) override;
    void FocusButton(window::JobKind kind) override;
    void CloseWindow() override;
    void Wake() override;

    void CreateControls();
    // Calls `step` of the controller, and says JobEnded when a job ended in it.
    template <typename Step>
    void Tell(Step step);
    // Shows the about box modally.
    void OnAbout();
    QPushButton* CreateActionButton(const QString& text, const char* objectName);
    QPushButton* ButtonFor(window::JobKind kind) const;
    CBrowseCtrl* PickerFor(window::JobKind kind) const;
    void DrawStatus(QLabel* label, const std::string& text, bool withLink);

    CBrowseCtrl* m_InputPicker = nullptr;
    CBrowseCtrl* m_ResultsPicker = nullptr;
    CBrowseCtrl* m_ListPicker = nullptr;
    QPushButton* m_RunButton = nullptr;
    QIcon m_icon;
    QPushButton* m_ConvertButton = nullptr;

    QProgressBar* m_ReviewProgress = nullptr;
    QLabel* m_ReviewPhase = nullptr;
    QLabel* m_ReviewStatus = nullptr;
    QProgressBar* m_ConvertProgress = nullptr;
    QLabel* m_ConvertPhase = nullptr;
    QLabel* m_ConvertStatus = nullptr;
    QLabel* m_ListStatus = nullptr;

    QTimer m_jobTimer;
    bool m_busyCursor = false;
    // Last, so that it goes first: its job's thread calls this window.
    window::JobController m_jobs;
};

}  // namespace orrindale::app
