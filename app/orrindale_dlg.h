// COrrindaleDlg: the main window, with its texts, two path pickers and the
// buttons that run the review and the results conversion.
#pragma once

#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <optional>

#include "base_dialog.h"
#include "window/jobs.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace orrindale::app {

class CBrowseCtrl;

// A fixed-size dialog laid out from its template in dialog units. "Run"
// reviews the TIN list named in m_InputPicker; "Convert" turns the results
// file named in m_ResultsPicker into a workbook. Each job runs on a worker
// thread while the window stays live: the other controls are disabled, the
// button that started it reads "Stop", and after half a second a progress
// bar with the phase shows beside that button. "Stop", Esc or the close box
// ask whether to stop; a stopped job changes nothing. The review ends with
// "File is ready." (with "Open Folder" beside OK), a warning that no record
// is left to upload, or its error; the conversion with a status line under
// step 5 whose "Open" link opens the workbook, or its error. Message boxes are
// titled "Orrindale".
// The pickers, buttons, bars, phase labels and status line can be found by
// their object names "inputPicker", "resultsPicker", "runButton",
// "convertButton", "reviewProgress", "convertProgress", "reviewPhase",
// "convertPhase" and "convertStatus".
class COrrindaleDlg : public CBaseDialog {
    Q_OBJECT

public:
    // Called on the worker thread with each progress report, before the
    // window hears of it.
    using ProgressHook = std::function<void(const JobProgress& progress)>;

    explicit COrrindaleDlg(QWidget* parent = nullptr);
    // Stops a running job and waits for its thread.
    ~COrrindaleDlg() override;

    // True once the user has answered the stop question with Yes.
    bool StopRequested() const { return m_stop.load(); }

    void SetProgressHook(ProgressHook hook) { m_progressHook = std::move(hook); }

signals:
    // The window has taken a job's end back and shown what came of it.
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
    // Shows the about box modally.
    void OnAbout();
    // A click of "Run" or "Convert": starts its job, or asks to stop it.
    void OnJobButton(window::JobKind kind);
    void StartJob(window::JobKind kind, const QString& path);
    // Asks the stop question; Yes stops the job, and with `thenClose` ends
    // the dialog once the job has ended.
    void AskToStop(bool thenClose);
    void ShowProgress(const JobProgress& progress);
    void ShowProgressBar();
    // Takes the worker's hand-back: controls back, then the message.
    void OnJobFinished();
    void ShowJobEnd(window::JobKind kind, const window::JobEnd& end);
    void SetJobControlsEnabled(bool enabled);
    void OpenReadyFolder(const std::filesystem::path& readyFile);

    // A plain message box with an OK button; the focus then goes back to `button`.
    void ShowMessage(const QString& text, QMessageBox::Icon icon, QPushButton* button);
    QPushButton* CreateActionButton(const QString& text, const char* objectName);
    QPushButton* ButtonFor(window::JobKind kind) const;

    CBrowseCtrl* m_InputPicker = nullptr;
    CBrowseCtrl* m_ResultsPicker = nullptr;
    QPushButton* m_RunButton = nullptr;
    QIcon m_hIcon;
    QPushButton* m_ConvertButton = nullptr;

    QProgressBar* m_ReviewProgress = nullptr;
    QLabel* m_ReviewPhase = nullptr;
    QProgressBar* m_ConvertProgress = nullptr;
    QLabel* m_ConvertPhase = nullptr;
    QLabel* m_ConvertStatus = nullptr;

    std::optional<window::JobKind> m_job;  // the job running
    QThread* m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    window::JobEnd m_end;  // written by the worker, read once it has finished
    QTimer m_progressDelay;
    std::optional<JobProgress> m_lastProgress;
    bool m_asking = false;         // the stop question is open
    bool m_endWaiting = false;     // the job ended while the question was open
    bool m_closeAfterJob = false;  // the user closed the window while it ran
    QUrl m_workbookUrl;            // the status line's link
    ProgressHook m_progressHook;
};

}  // namespace orrindale::app
