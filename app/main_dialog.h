// MainDialog: the main window, with its texts, two path pickers and the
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

class PathPicker;

// A dialog laid out from its template in dialog units, in a font small
// enough for the screen. "Run" reviews the TIN list named in m_inputPicker;
// "Convert" turns the results file named in m_resultsPicker into a workbook,
// matched to the payer's list named in m_listPicker when it names one.
// What a job does in the window (its button that reads "Stop", its bar and
// phase, the stop question, the boxes at its end, the status lines) is the
// job controller's (window/job_controller.h); this window draws it. Message
// boxes are titled "Orrindale".
// The pickers, buttons, bars, phase labels and status lines can be found by
// their object names "inputPicker", "resultsPicker", "listPicker",
// "runButton", "convertButton", "reviewProgress", "convertProgress",
// "reviewPhase", "convertPhase", "reviewStatus", "convertStatus" and
// "listStatus".
class MainDialog : public BaseDialog, private window::JobView {
    Q_OBJECT

public:
    // `runner` runs the jobs; tests hand in one that waits where they want it.
    explicit MainDialog(QWidget* parent = nullptr, window::JobRunner runner = window::RunJob);
    // Stops a running job and waits for its thread.
    ~MainDialog() override;

signals:
    // A job has ended and the window has shown what came of it.
    void jobEnded();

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
    bool OpenInItsProgram(const std::filesystem::path& file) override;
    void StartTimer(int milliseconds) override;
    void FocusButton(window::JobKind kind) override;
    void CloseWindow() override;
    void Wake() override;

    void createControls();
    // Calls `step` of the controller, and says jobEnded when a job ended in it.
    template <typename Step>
    void tell(Step step);
    // Shows the about box modally.
    void showAbout();
    QPushButton* createActionButton(const QString& text, const char* objectName);
    QPushButton* buttonFor(window::JobKind kind) const;
    PathPicker* pickerFor(window::JobKind kind) const;
    void drawStatus(QLabel* label, const std::string& text, bool withLink);

    PathPicker* m_inputPicker = nullptr;
    PathPicker* m_resultsPicker = nullptr;
    PathPicker* m_listPicker = nullptr;
    QPushButton* m_runButton = nullptr;
    QIcon m_icon;
    QPushButton* m_convertButton = nullptr;

    QProgressBar* m_reviewProgress = nullptr;
    QLabel* m_reviewPhase = nullptr;
    QLabel* m_reviewStatus = nullptr;
    QProgressBar* m_convertProgress = nullptr;
    QLabel* m_convertPhase = nullptr;
    QLabel* m_convertStatus = nullptr;
    QLabel* m_listStatus = nullptr;

    QTimer m_jobTimer;
    bool m_busyCursor = false;
    // Last, so that it goes first: its job's thread calls this window.
    window::JobController m_jobs;
};

}  // namespace orrindale::app
