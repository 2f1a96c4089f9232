// The main window: built from its template, it runs each job on a worker
// thread, shows how far it has come, and shows what came of it.
#include "orrindale_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <optional>
#include <string>
#include <vector>

#include "about_dlg.h"
#include "app_icon.h"
#include "browse_ctrl.h"
#include "dialog_units.h"
#include "qt_text.h"
#include "template_controls.h"
#include "window/jobs.h"
#include "window/resources.h"

namespace orrindale::app {

using window::ControlTemplate;
using window::kAboutMenuText;
using window::kConvertButtonId;
using window::kInputPickerId;
using window::kMainControls;
using window::kMainDialog;
using window::kMessageTitle;
using window::kResultsPickerId;
using window::kRunButtonId;

namespace {

using window::JobKind;

QMessageBox::Icon IconFor(window::MessageIcon icon) {
    return icon == window::MessageIcon::kWarning ? QMessageBox::Warning : QMessageBox::NoIcon;
}

// The job controls' templates, each with the widest text it will show, so
// that the dialog units leave room for it.
std::vector<std::string> WidestJobTexts() {
    // The texts follow the order of kJobControls and, within each control, that of TextsShownIn.
    // TemplatesToFit walks the same two loops and relies on this order.
    std::vector<std::string> texts;
    for (const ControlTemplate& control : window::kJobControls) {
        for (std::string& text : window::TextsShownIn(control.id)) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

// Expects the list from WidestJobTexts, as it takes one entry for each text it counts. A control
// with three texts yields three samples with the same rectangle, each measured on its own; one
// with no texts yields none.
std::vector<ControlTemplate> TemplatesToFit(const std::vector<std::string>& jobTexts) {
    std::vector<ControlTemplate> fitted(kMainControls.begin(), kMainControls.end());
    std::size_t next = 0;
    for (const ControlTemplate& control : window::kJobControls) {
        for (std::size_t k = 0; k < window::TextsShownIn(control.id).size(); ++k) {
            ControlTemplate sample = control;
            // FitTexts measures static controls and skips other kinds, so a sample has to pose as
            // one.
            sample.kind = window::ControlKind::kStatic;
            sample.text = jobTexts[next++];
            fitted.push_back(sample);
        }
    }
    return fitted;
}

QLabel* CreateJobLabel(QWidget* dialog, const QRect& place, const char* objectName) {
    auto* label = new QLabel(dialog);
    label->setObjectName(objectName);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->hide();
    return label;
}

QProgressBar* CreateProgressBar(QWidget* dialog, const QRect& place, const char* objectName) {
    auto* bar = new QProgressBar(dialog);
    bar->setObjectName(objectName);
    bar->setGeometry(place);
    // The scale is in thousandths, to match ProgressPermille. ShowProgressBar switches the range
    // when there is no measure.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->hide();
    return bar;
}

}  // namespace

// Fits the units, creates the template controls, then the hidden job controls, and connects the
// signals last, once the widgets they refer to exist.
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
    const std::vector<std::string> jobTexts = WidestJobTexts();
    // Has to precede every MapDialogRect below, so that all controls and the window share the
    // widened unit.
    units.FitTexts(font, TemplatesToFit(jobTexts));

    // Created in template order, which makes the focus chain: input picker,
    // "Run", "Convert", results picker (the browse buttons take no Tab focus).
    for (const ControlTemplate& control : kMainControls) {
        const QRect place = units.MapDialogRect(control);
        // Stays null for controls made by CreateTemplateControl, which receives the place itself;
        // the others get their geometry after the switch.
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
    // Created after the template's controls, so that they take no place in
    // the focus chain before them.
    for (const ControlTemplate& control : window::kJobControls) {
        const QRect place = units.MapDialogRect(control);
        switch (control.id) {
            case window::kReviewProgressId:
                m_ReviewProgress = CreateProgressBar(this, place, "reviewProgress");
                break;
            case window::kReviewPhaseId:
                m_ReviewPhase = CreateJobLabel(this, place, "reviewPhase");
                break;
            case window::kConvertProgressId:
                m_ConvertProgress = CreateProgressBar(this, place, "convertProgress");
                break;
            case window::kConvertPhaseId:
                m_ConvertPhase = CreateJobLabel(this, place, "convertPhase");
                break;
            case window::kConvertStatusId:
                m_ConvertStatus = CreateJobLabel(this, place, "convertStatus");
                // Needed for the link in the status line. It also means that plain text must be
                // escaped before it is put into this label, as ShowJobEnd does.
                m_ConvertStatus->setTextFormat(Qt::RichText);
                connect(m_ConvertStatus, &QLabel::linkActivated, this,
                        [this] { QDesktopServices::openUrl(m_workbookUrl); });
                break;
            default:
                break;
        }
    }
    setFixedSize(units.MapDialogSize(kMainDialog.width, kMainDialog.height));

    // Fires once per start, so a job that ends within the delay never flashes a progress bar.
    m_progressDelay.setSingleShot(true);
    m_progressDelay.setInterval(window::kProgressDelayMs);
    connect(&m_progressDelay, &QTimer::timeout, this, &COrrindaleDlg::ShowProgressBar);
    connect(m_RunButton, &QPushButton::clicked, this, [this] { OnJobButton(JobKind::kReview); });
    connect(m_ConvertButton, &QPushButton::clicked, this,
            [this] { OnJobButton(JobKind::kConversion); });
    m_InputPicker->setFocus();
}

// The worker's function uses this object's m_stop and m_end, so the window must outlive it. The
// wait lasts until the job returns after seeing the stop flag.
COrrindaleDlg::~COrrindaleDlg() {
    if (m_worker != nullptr) {
        m_stop = true;
        m_worker->wait();
    }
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

QPushButton* COrrindaleDlg::ButtonFor(JobKind kind) const {
    return kind == JobKind::kReview ? m_RunButton : m_ConvertButton;
}

// One button both starts and stops its job. While a job runs the other button is disabled, so a
// click here comes from the running job's button and asks whether to stop.
void COrrindaleDlg::OnJobButton(JobKind kind) {
    if (m_job) {
        AskToStop(false);
        return;
    }
    const CBrowseCtrl* picker = kind == JobKind::kReview ? m_InputPicker : m_ResultsPicker;
    StartJob(kind, picker->GetPathName());
}

// Call only when no job is running. All shared state is reset before the thread starts, because an
// earlier job may have left m_stop true or an old progress report behind.
void COrrindaleDlg::StartJob(JobKind kind, const QString& path) {
    // Set before SetJobControlsEnabled, which uses it to leave this job's button enabled as the
    // stop button.
    m_job = kind;
    m_stop = false;
    m_end = {};
    m_lastProgress.reset();
    m_ConvertStatus->hide();
    SetJobControlsEnabled(false);
    ButtonFor(kind)->setText(TextFromUtf8(window::kStopText));
    // Override cursors stack, so this one is paired with the restore in OnJobFinished.
    QApplication::setOverrideCursor(Qt::BusyCursor);

    JobControl control;
    control.stop = &m_stop;
    // Reports come at most every kReportInterval; each goes to the window's
    // thread, where it is shown.
    control.report = [this](const JobProgress& progress) {
        // The hook is called directly on the reporting thread, before the report is queued for the
        // window.
        if (m_progressHook) {
            m_progressHook(progress);
        }
        QMetaObject::invokeMethod(
            this, [this, progress] { ShowProgress(progress); }, Qt::QueuedConnection);
    };
    // The path is converted here, on the window's thread, so the worker never touches the pickers.
    // The control is copied, but its stop pointer still leads to m_stop, which is how a later
    // request reaches the running job.
    m_worker = QThread::create([this, kind, file = PathFromText(path), control] {
        // The worker writes m_end without a lock. The window reads it only after waiting for the
        // thread in OnJobFinished.
        m_end = window::RunJob(kind, file, control);
    });
    // finished comes from the worker's thread; the window takes it on its own.
    connect(m_worker, &QThread::finished, this, &COrrindaleDlg::OnJobFinished,
            Qt::QueuedConnection);
    m_progressDelay.start();
    m_worker->start();
}

void COrrindaleDlg::SetJobControlsEnabled(bool enabled) {
    m_InputPicker->setEnabled(enabled);
    m_ResultsPicker->setEnabled(enabled);
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        // Skips the running job's button, which must stay clickable to stop it. With no job set,
        // both buttons change.
        if (!m_job || kind != *m_job) {
            ButtonFor(kind)->setEnabled(enabled);
        }
    }
}

void COrrindaleDlg::ShowProgress(const JobProgress& progress) {
    if (!m_job) {
        return;
    }
    m_lastProgress = progress;
    // While the delay runs, the report is only stored; the timer then shows the latest one.
    if (!m_progressDelay.isActive()) {
        ShowProgressBar();
    }
}

// Reached from the delay timer and from ShowProgress, so it may run many times for one job and
// sets the whole state of the bar each time.
void COrrindaleDlg::ShowProgressBar() {
    if (!m_job) {
        return;
    }
    const bool review = *m_job == JobKind::kReview;
    QProgressBar* bar = review ? m_ReviewProgress : m_ConvertProgress;
    QLabel* phase = review ? m_ReviewPhase : m_ConvertPhase;
    // The timer can fire before the first report, in which case a default progress stands in.
    const JobProgress progress = m_lastProgress.value_or(JobProgress{});
    if (const std::optional<int> permille = window::ProgressPermille(progress)) {
        // The range is set again each time because a phase without a measure leaves it at 0 to 0.
        bar->setRange(0, 1000);
        bar->setValue(*permille);
    } else {
        bar->setRange(0, 0);  // busy, with no measure
    }
    phase->setText(TextFromUtf8(window::PhaseText(*m_job, progress.phase)));
    bar->show();
    phase->show();
}

// The question runs its own event loop, so the job goes on, progress is still shown, and the job
// may even end while the box is open. m_asking keeps a second question from opening and makes
// OnJobFinished wait.
void COrrindaleDlg::AskToStop(bool thenClose) {
    if (m_asking || !m_job) {
        return;
    }
    m_asking = true;
    QMessageBox box(QMessageBox::Question, TextFromUtf8(kMessageTitle),
                    TextFromUtf8(window::StopQuestion(*m_job)), QMessageBox::Yes | QMessageBox::No,
                    this);
    // Enter and Esc both answer No, so a stray key doesn't stop the job.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // The pointer over the question is the plain one: it waits for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool yes = box.exec() == QMessageBox::Yes;
    QApplication::restoreOverrideCursor();
    // Cleared before OnJobFinished is called below, which would otherwise put itself off again.
    m_asking = false;
    if (yes) {
        m_stop = true;
        // Keeps an earlier wish to close: if the user agreed to close and then answers Yes to a
        // plain stop, the window still closes. If the job ended during the question, Yes no longer
        // affects its result, but the closing still takes place.
        m_closeAfterJob = m_closeAfterJob || thenClose;
    }
    if (m_endWaiting) {
        m_endWaiting = false;
        OnJobFinished();
    }
}

void COrrindaleDlg::OnJobFinished() {
    if (m_asking) {
        // Taken up once the question is answered.
        m_endWaiting = true;
        return;
    }
    // The finished signal is sent from the thread just before it ends, so wait for the real end
    // before deleting the object and reading m_end.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Copied because m_job is reset below, while the kind is still needed to show the result.
    const JobKind kind = *m_job;
    const window::JobEnd end = std::move(m_end);
    // Without this, a timer still pending from a short job could fire later.
    m_progressDelay.stop();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_ReviewProgress, m_ReviewPhase,
                                                           m_ConvertProgress, m_ConvertPhase}) {
        widget->hide();
    }
    QApplication::restoreOverrideCursor();
    ButtonFor(kind)->setText(TextFromUtf8(
        window::MainControlText(kind == JobKind::kReview ? kRunButtonId : kConvertButtonId)));
    // Must come before the next two steps: SetJobControlsEnabled would skip this job's button, and
    // closeEvent would refuse to close while a job is set.
    m_job.reset();
    SetJobControlsEnabled(true);
    if (m_closeAfterJob) {
        m_closeAfterJob = false;
        // A job that was stopped in order to close the window shows no result.
        close();
    } else {
        ShowJobEnd(kind, end);
    }
    // Sent on both paths, and after any message box of ShowJobEnd has been dismissed.
    emit JobEnded();
}

// The status line and the message are independent: an end may carry either, both or neither.
// Whichever applies, the focus returns to the job's button.
void COrrindaleDlg::ShowJobEnd(JobKind kind, const window::JobEnd& end) {
    QPushButton* button = ButtonFor(kind);
    if (!end.status.empty()) {
        // Stored in a member because the link may be clicked long after this call.
        m_workbookUrl = QUrl::fromLocalFile(TextFromPath(end.workbook));
        // The status is escaped so that characters such as an ampersand appear as written, while
        // the link's markup is added unescaped.
        m_ConvertStatus->setText(TextFromUtf8(end.status).toHtmlEscaped() +
                                 QStringLiteral(" <a href=\"open\">") +
                                 TextFromUtf8(window::kOpenLinkText) + QStringLiteral("</a>"));
        m_ConvertStatus->show();
    }
    if (!end.message) {
        button->setFocus();
        return;
    }
    if (end.readyFile.empty()) {
        ShowMessage(TextFromUtf8(end.message->text), IconFor(end.message->icon), button);
        return;
    }
    QMessageBox box(IconFor(end.message->icon), TextFromUtf8(kMessageTitle),
                    TextFromUtf8(end.message->text), QMessageBox::Ok, this);
    QPushButton* openFolder =
        box.addButton(TextFromUtf8(window::kOpenFolderText), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Compares the clicked button itself, since the result of exec doesn't identify a custom
    // button. Dismissing the box in another way opens nothing.
    if (box.clickedButton() == openFolder) {
        OpenReadyFolder(end.readyFile);
    }
    button->setFocus();
}

void COrrindaleDlg::OpenReadyFolder(const std::filesystem::path& readyFile) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(TextFromPath(readyFile.parent_path())));
}

// Esc arrives here. During a job it offers only to stop, and the window stays open after a Yes;
// closeEvent is the path that also closes it.
void COrrindaleDlg::reject() {
    if (m_job) {
        AskToStop(false);
        return;
    }
    CBaseDialog::reject();
}

void COrrindaleDlg::closeEvent(QCloseEvent* event) {
    if (m_job) {
        // The close is refused at once, whatever the answer. After a Yes, OnJobFinished calls
        // close again when the job has ended, and by then no job is set.
        event->ignore();
        AskToStop(true);
        return;
    }
    CBaseDialog::closeEvent(event);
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
            // Consumes the key, so the dialog doesn't handle the same Enter as well.
            return true;
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

void COrrindaleDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const QAction* about = menu.addAction(TextFromUtf8(kAboutMenuText));
    // The menu returns null when it is dismissed, which matches no action, so nothing opens.
    if (menu.exec(event->globalPos()) == about) {
        OnAbout();
    }
}

}  // namespace orrindale::app
