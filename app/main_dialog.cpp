// The main window: built from its template in a font that fits the screen,
// it draws what the job controller says of the jobs and asks the person what
// the controller asks.
#include "main_dialog.h"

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
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "about_dialog.h"
#include "app_icon.h"
#include "dialog_units.h"
#include "path_picker.h"
#include "qt_text.h"
#include "template_controls.h"
#include "window/resources.h"
#include "window/screen_fit.h"

namespace orrindale::app {

using window::ControlTemplate;
using window::JobKind;
using window::kAboutMenuText;
using window::kConvertButtonId;
using window::kInputPickerId;
using window::kListPickerId;
using window::kMainControls;
using window::kMainDialog;
using window::kMessageTitle;
using window::kResultsPickerId;
using window::kRunButtonId;

namespace {

QMessageBox::Icon IconFor(window::MessageIcon icon) {
    switch (icon) {
        case window::MessageIcon::kWarning:
            return QMessageBox::Warning;
        case window::MessageIcon::kInformation:
            return QMessageBox::Information;
        case window::MessageIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

// The job controls' templates, each with the widest text it will show, so
// that the dialog units leave room for it.
std::vector<ControlTemplate> TemplatesToFit(std::vector<std::string>& jobTexts) {
    std::vector<ControlTemplate> fitted(kMainControls.begin(), kMainControls.end());
    for (const ControlTemplate& control : window::kJobControls) {
        for (std::string& text : window::TextsShownIn(control.id)) {
            jobTexts.push_back(std::move(text));
        }
    }
    std::size_t next = 0;
    for (const ControlTemplate& control : window::kJobControls) {
        for (std::size_t k = 0; k < window::TextsShownIn(control.id).size(); ++k) {
            ControlTemplate sample = control;
            sample.kind = window::ControlKind::kStatic;
            sample.text = jobTexts[next++];
            fitted.push_back(sample);
        }
    }
    return fitted;
}

// The dialog's units in `font`, widened until every text fits.
DialogUnits UnitsFor(const QFont& font) {
    std::vector<std::string> jobTexts;
    DialogUnits units(font);
    units.fitTexts(font, TemplatesToFit(jobTexts));
    return units;
}

// The dialog font, made smaller where the whole window would not fit the
// work area of `screen` (the title bar and frame beside the client area).
QFont FontThatFits(const QScreen* screen) {
    QFont font = DialogFont();
    if (screen == nullptr) {
        return font;
    }
    const QSize room = screen->availableGeometry().size();
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    const double fitting = window::FittingPointSize(points, 0.5, [&](double size) {
        QFont trial = font;
        trial.setPointSizeF(size);
        const QSize needed = UnitsFor(trial).mapDialogSize(kMainDialog.width, kMainDialog.height);
        return needed.width() <= room.width() && needed.height() + titleBar <= room.height();
    });
    font.setPointSizeF(fitting);
    return font;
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
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->hide();
    return bar;
}

}  // namespace

MainDialog::MainDialog(QWidget* parent, window::JobRunner runner)
    : BaseDialog(parent), m_icon(AppIcon()), m_jobs(*this, std::move(runner)) {
    setWindowTitle(TextFromUtf8(kMainDialog.caption));
    // A caption with the window menu and a close button, but neither minimise
    // nor maximise, and a frame that can't be dragged to another size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(m_icon);
    createControls();

    m_jobTimer.setSingleShot(true);
    connect(&m_jobTimer, &QTimer::timeout, this, [this] { tell([this] { m_jobs.OnTimer(); }); });
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        connect(buttonFor(kind), &QPushButton::clicked, this, [this, kind] {
            tell([this, kind] {
                m_jobs.OnButton(kind, pickerFor(kind)->pathName().toUtf8().toStdString(),
                                m_listPicker->pathName().toUtf8().toStdString());
            });
        });
    }
    m_inputPicker->setPartner(m_resultsPicker);
    m_resultsPicker->setPartner(m_inputPicker);
    m_listPicker->setPartner(m_resultsPicker);
    m_inputPicker->setFocus();
}

void MainDialog::createControls() {
    const QFont font = FontThatFits(screen());
    setFont(font);
    const DialogUnits units = UnitsFor(font);

    // Created in template order, which makes the focus chain: input picker,
    // "Run", "Convert", results picker (the browse buttons take no Tab focus).
    for (const ControlTemplate& control : kMainControls) {
        const QRect place = units.mapDialogRect(control);
        QWidget* bound = nullptr;
        switch (control.id) {
            case kInputPickerId:
                bound = m_inputPicker = new PathPicker(this);
                m_inputPicker->setObjectName("inputPicker");
                break;
            case kResultsPickerId:
                bound = m_resultsPicker = new PathPicker(this);
                m_resultsPicker->setObjectName("resultsPicker");
                break;
            case kListPickerId:
                bound = m_listPicker = new PathPicker(this);
                m_listPicker->setObjectName("listPicker");
                break;
            case kRunButtonId:
                bound = m_runButton = createActionButton(TextFromUtf8(control.text), "runButton");
                break;
            case kConvertButtonId:
                bound = m_convertButton =
                    createActionButton(TextFromUtf8(control.text), "convertButton");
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
        const QRect place = units.mapDialogRect(control);
        switch (control.id) {
            case window::kReviewProgressId:
                m_reviewProgress = CreateProgressBar(this, place, "reviewProgress");
                break;
            case window::kReviewPhaseId:
                m_reviewPhase = CreateJobLabel(this, place, "reviewPhase");
                break;
            case window::kReviewStatusId:
                m_reviewStatus = CreateJobLabel(this, place, "reviewStatus");
                break;
            case window::kConvertProgressId:
                m_convertProgress = CreateProgressBar(this, place, "convertProgress");
                break;
            case window::kConvertPhaseId:
                m_convertPhase = CreateJobLabel(this, place, "convertPhase");
                break;
            case window::kConvertStatusId:
                m_convertStatus = CreateJobLabel(this, place, "convertStatus");
                connect(m_convertStatus, &QLabel::linkActivated, this,
                        [this] { tell([this] { m_jobs.OnOpenLink(); }); });
                break;
            case window::kListStatusId:
                m_listStatus = CreateJobLabel(this, place, "listStatus");
                break;
            default:
                break;
        }
    }
    setFixedSize(units.mapDialogSize(kMainDialog.width, kMainDialog.height));
}

MainDialog::~MainDialog() {
    m_jobs.Shutdown();
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
    }
}

template <typename Step>
void MainDialog::tell(Step step) {
    const bool running = m_jobs.Screen().job.has_value();
    step();
    if (running && !m_jobs.Screen().job) {
        emit jobEnded();
    }
}

QPushButton* MainDialog::createActionButton(const QString& text, const char* objectName) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    // A default button would take the Enter that the pickers keep for browsing.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(this);
    return button;
}

QPushButton* MainDialog::buttonFor(JobKind kind) const {
    return kind == JobKind::kReview ? m_runButton : m_convertButton;
}

PathPicker* MainDialog::pickerFor(JobKind kind) const {
    return kind == JobKind::kReview ? m_inputPicker : m_resultsPicker;
}

void MainDialog::Draw(const window::JobScreen& screen) {
    for (const JobKind kind : {JobKind::kReview, JobKind::kConversion}) {
        QPushButton* button = buttonFor(kind);
        const bool running = screen.job == kind;
        button->setText(running ? TextFromUtf8(screen.buttonText)
                                : TextFromUtf8(window::MainControlText(
                                      kind == JobKind::kReview ? kRunButtonId : kConvertButtonId)));
        button->setEnabled(running ? screen.buttonEnabled : !screen.job);
        pickerFor(kind)->setEnabled(!screen.job);
        m_listPicker->setEnabled(!screen.job);

        QProgressBar* bar = kind == JobKind::kReview ? m_reviewProgress : m_convertProgress;
        QLabel* phase = kind == JobKind::kReview ? m_reviewPhase : m_convertPhase;
        const bool barShown = running && screen.barShown;
        if (barShown) {
            if (screen.permille) {
                bar->setRange(0, 1000);
                bar->setValue(*screen.permille);
            } else {
                bar->setRange(0, 0);  // busy, with no measure
            }
            phase->setText(TextFromUtf8(screen.phaseText));
        }
        bar->setVisible(barShown);
        phase->setVisible(barShown);
    }
    drawStatus(m_reviewStatus, screen.reviewStatus, false);
    drawStatus(m_convertStatus, screen.conversionStatus, screen.conversionStatusLinks);
    drawStatus(m_listStatus, screen.listStatus, false);
    if (screen.busy != m_busyCursor) {
        if (screen.busy) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        m_busyCursor = screen.busy;
    }
}

void MainDialog::drawStatus(QLabel* label, const std::string& text, bool withLink) {
    if (withLink) {
        label->setTextFormat(Qt::RichText);
        label->setText(TextFromUtf8(text).toHtmlEscaped() + QStringLiteral(" <a href=\"open\">") +
                       TextFromUtf8(window::kOpenLinkText) + QStringLiteral("</a>"));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(TextFromUtf8(text));
    }
    label->setVisible(!text.empty());
}

bool MainDialog::AskYesNo(std::string_view question) {
    QMessageBox box(QMessageBox::Question, TextFromUtf8(kMessageTitle), TextFromUtf8(question),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool MainDialog::AskTryAgain(std::string_view text) {
    QMessageBox box(QMessageBox::Warning, TextFromUtf8(kMessageTitle), TextFromUtf8(text),
                    QMessageBox::NoButton, this);
    QPushButton* tryAgain =
        box.addButton(TextFromUtf8(window::kTryAgainText), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(TextFromUtf8(window::kCancelText), QMessageBox::RejectRole);
    box.setDefaultButton(tryAgain);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == tryAgain;
}

bool MainDialog::ShowMessage(const window::JobMessage& message, bool withOpenFolder) {
    QMessageBox box(IconFor(message.icon), TextFromUtf8(kMessageTitle), TextFromUtf8(message.text),
                    QMessageBox::Ok, this);
    QPushButton* openFolder = withOpenFolder ? box.addButton(TextFromUtf8(window::kOpenFolderText),
                                                             QMessageBox::ActionRole)
                                             : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return openFolder != nullptr && box.clickedButton() == openFolder;
}

bool MainDialog::OpenFolder(const std::filesystem::path& file) {
    // The desktop has no one way to select a file in its folder: the folder opens.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(TextFromPath(file.parent_path())));
}

bool MainDialog::OpenInItsProgram(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(TextFromPath(file)));
}

void MainDialog::StartTimer(int milliseconds) {
    m_jobTimer.start(milliseconds);
}

void MainDialog::FocusButton(JobKind kind) {
    buttonFor(kind)->setFocus();
}

void MainDialog::CloseWindow() {
    close();
}

void MainDialog::Wake() {
    // On the job's thread: the news is taken on the window's.
    QMetaObject::invokeMethod(
        this, [this] { tell([this] { m_jobs.TakeNews(); }); }, Qt::QueuedConnection);
}

void MainDialog::reject() {
    bool asked = false;
    tell([this, &asked] { asked = m_jobs.OnEscape(); });
    if (!asked) {
        BaseDialog::reject();
    }
}

void MainDialog::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    tell([this, &mayClose] { mayClose = m_jobs.OnClose(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    BaseDialog::closeEvent(event);
}

void MainDialog::showAbout() {
    AboutDialog dlgAbout(this);
    dlgAbout.exec();
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    // With no default button in the window, Enter on a focused action button
    // presses it, as Space does.
    if ((watched == m_runButton || watched == m_convertButton) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const QAction* about = menu.addAction(TextFromUtf8(kAboutMenuText));
    if (menu.exec(event->globalPos()) == about) {
        showAbout();
    }
}

}  // namespace orrindale::app
