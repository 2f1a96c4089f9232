// The main window driven as a user drives it: typing paths, pressing "Run" and
// "Convert", reading the message boxes, stopping a job, and the keyboard,
// colours and size.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "about_dialog.h"
#include "base/job_progress.h"
#include "base_dialog.h"
#include "file_dialog_answerer.h"
#include "main_dialog.h"
#include "path_picker.h"
#include "qt_text.h"
#include "results/convert_results.h"
#include "review/review_run.h"
#include "support/plain_conversion.h"

using orrindale::JobPhase;
using orrindale::JobProgress;
using orrindale::app::AboutDialog;
using orrindale::app::BaseDialog;
using orrindale::app::FileDialogAnswerer;
using orrindale::app::MainDialog;
using orrindale::app::PathPicker;

// Takes the place of the desktop's program for local files while it lives:
// what the window opens is noted, not opened.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Qt finds the handler by its name, so `Open` must stay a slot with that spelling and a single
    // QUrl parameter. The registration holds for the whole process, not for one window.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;
    // Hands file URLs back to the desktop, so that a later test doesn't depend on this one.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

namespace {

// What a message box said, copied out of it, since the box is closed by the time a test looks.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Watches for the message boxes that the window shows, notes each one and
// closes it: a message with its OK button (or the button named `press`), the
// stop question with Yes or No as `stopAnswer` says.
class MessageBoxCatcher : public QObject {
public:
    // The timer fires from whichever event loop is running, a modal box's own included, so a box
    // that blocks the window's code still gets its answer. Create the catcher before the click
    // that may show a box.
    MessageBoxCatcher() {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::Catch);
        m_timer.start(10);
    }

    QList<ShownBox> boxes;
    QList<QStringList> buttons;  // of each box, as shown
    // An empty text stands for a box that has no default button.
    QList<QString> defaults;     // each box's default button
    // Read just for a box that has a Yes button; other boxes go by `press`, then OK.
    QMessageBox::StandardButton stopAnswer = QMessageBox::Yes;
    QString press;           // a button's text, pressed in place of OK
    int holdQuestionMs = 0;  // how long the stop question stays open before its answer

private:
    // Runs on each tick and handles at most one box, the active modal one. A box with a Yes button
    // is taken for the stop question. Noting and answering happen in the same call, so a test that
    // sees a box in `boxes` knows that it has been answered too.
    void Catch() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Holds the question without blocking: the first tick that sees it starts the clock, and
        // the following ticks return until the time is up. With 300 ms that is about 30 ticks,
        // during which the event loop keeps running and the job's own thread can go on.
        if (box->button(QMessageBox::Yes) != nullptr && holdQuestionMs > 0) {
            if (!m_questionOpen.isValid()) {
                m_questionOpen.start();
            }
            if (m_questionOpen.elapsed() < holdQuestionMs) {
                return;
            }
            // Makes the clock invalid again, so a second question gets a full wait of its own
            // instead of counting from the first.
            m_questionOpen.invalidate();
        }
        // Everything is noted before the click below, because the click closes the box and lets
        // the code that showed it go on.
        boxes.append({box->windowTitle(), box->text(), box->icon()});
        QStringList texts;
        QAbstractButton* named = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            texts << button->text();
            // `named` stays null when no button has this text, and the choice below then falls
            // back to OK.
            if (button->text() == press) {
                named = button;
            }
        }
        buttons.append(texts);
        defaults.append(box->defaultButton() != nullptr ? box->defaultButton()->text() : "");
        // Yes or No comes first, so `press` has no effect on the stop question. For any other box
        // the named button wins over OK.
        QAbstractButton* answer = box->button(QMessageBox::Yes) != nullptr
                                      ? box->button(stopAnswer)
                                      : (named != nullptr ? named : box->button(QMessageBox::Ok));
        // A box with none of the wanted buttons fails the test here instead of crashing on a null
        // pointer.
        QVERIFY(answer != nullptr);
        answer->click();
    }

    QTimer m_timer;
    // Valid just while a held question waits for its answer.
    QElapsedTimer m_questionOpen;
};

// Runs `step` once the event loop is idle and `ready` holds, polling every 10 ms.
void WhenReady(std::function<bool()> ready, std::function<void()> step) {
    // The timer has no parent and is held by its own connection alone, so it has to delete itself.
    // The lambda copies `ready` and `step`, so the caller's temporaries may go, but whatever those
    // two capture by reference must outlive the polling.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, step] {
        if (ready()) {
            // Stopped before `step` runs: the step may start a nested event loop, where another
            // tick would run it a second time.
            timer->stop();
            // Deleted later, not at once, because this code runs inside the timer's own signal.
            timer->deleteLater();
            step();
        }
    });
    timer->start();
}

// Creates the file or replaces its content. The bytes are flushed when `file` closes at the end of
// this function, so a job started afterwards reads them whole.
void SaveFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString InDir(const QTemporaryDir& dir, std::string_view name) {
    return dir.filePath(orrindale::app::TextFromUtf8(name));
}

// Checks that the window showed one message box, under its own title, saying
// `text` with `icon`.
void ExpectOneBox(const MessageBoxCatcher& catcher, const QString& text, QMessageBox::Icon icon) {
    // The count is checked first, and a failed QCOMPARE returns from this function, so boxes[0] is
    // never read from an empty list. The return leaves just this helper; the calling test goes on,
    // marked as failed.
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Orrindale"));
    QCOMPARE(catcher.boxes[0].text, text);
    QCOMPARE(catcher.boxes[0].icon, icon);
}

// The job's flags while a test holds it at a phase: `reached` once it is
// there, `release` to let it go on.
struct Hold {
    // Shared pointers, because the flags are used from the test and from the job's thread. A copy
    // of a Hold refers to the same two flags, which is how the runner that HoldAt installs and the
    // test that called it can signal each other. They also outlast a test that ends early. A const
    // Hold can still be released, since const covers the pointer and not the flag.
    std::shared_ptr<std::atomic<bool>> reached = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
};

// Runs the window's jobs: the real ones unless a test holds them.
using JobRunner = orrindale::window::JobRunner;

// Return and the keypad's Enter are different keys to Qt, so a window could handle one and miss
// the other; the tests try both.
enum class Press { kClick, kSpace, kReturn, kEnter };

// How long a test waits for a job of a few lines to end.
constexpr int kJobTimeoutMs = 20000;

}  // namespace

// QTest runs the private slots as tests, in the order they are declared, with init before and
// cleanup after each row of data, so each row gets a window of its own. A slot whose name ends in
// _data supplies the rows of the test it is named after. Helpers are declared under the plain
// `private:` below, or QTest would run those without parameters as tests.
class TestMainDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runReviewsTheTypedFile();
    void reviewLeavingNoRecordWarns_data();
    void reviewLeavingNoRecordWarns();
    void emptyPickerAsksForAFile_data();
    void emptyPickerAsksForAFile();
    void convertShowsTheConversionError();
    void convertWritesTheWorkbookSilently();
    void enterInAPickerBrowsesAndPressesNothing_data();
    void enterInAPickerBrowsesAndPressesNothing();
    void escAndCloseEndTheDialog_data();
    void escAndCloseEndTheDialog();
    void tabVisitsFiveStopsInOrder();
    void windowIsPaleWithWhiteEditBoxes();
    void windowHasFixedSize();
    void windowFitsItsScreen();
    void everyTextFitsItsRectangle();
    void contextMenuOpensTheAboutBox();

    void jobRunsOffTheWindowThread();
    void stopAtEachPhase_data();
    void stopAtEachPhase();
    void noQuestionOnceTheCommitHasBegun();
    void answeringNoLetsTheJobFinish();
    void stopAfterYesAsksNothingMore();
    void closingDuringAJobStopsItThenCloses();
    void openFolderOpensTheListsFolder();
    void conversionShowsAStatusLineWithAnOpenLink();
    void conversionMatchedToAListSaysHowItsRowsCameOut();

private:
    // Looks the widget up by its object name, at any depth in the window. The names are thus part
    // of what these tests rely on: a renamed widget gives a null pointer here.
    PathPicker* Picker(const char* name) const { return m_dlg->findChild<PathPicker*>(name); }
    QPushButton* Button(const char* name) const { return m_dlg->findChild<QPushButton*>(name); }
    void TypePath(PathPicker* picker, const QString& path);
    // Writes `bytes` to the file `name` in `dir` and types its path into the
    // picker named `picker`; gives the path.
    QString TypeNewFile(const char* picker, const QTemporaryDir& dir, const char* name,
                        const QByteArray& bytes);
    // Clicks the button named `button` and waits for the job it starts to end.
    void ClickAndAwaitJob(const char* button);
    // Holds the job at the start of `phase` until the hold's release is set.
    Hold HoldAt(JobPhase phase);
    // Holds the job at the start of `phase` until the window asks it to
    // stop; gives the flag set once it got there.
    std::shared_ptr<std::atomic<bool>> HoldUntilStopRequested(JobPhase phase);

    // A new window for each test row, made in init and destroyed in cleanup.
    std::unique_ptr<MainDialog> m_dlg;
    // The window reaches this through the lambda that init gives it, so a test can swap the runner
    // after the window is built. Swap it before the click that starts a job, never while one runs.
    JobRunner m_runJob;
};

// Lets the enum travel in a QVariant, which the data columns and QFETCH need. It has to stand at
// global scope, after the type is complete.
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(JobPhase)

void TestMainDialog::init() {
    // Back to the real job before each test, so a hold from an earlier test doesn't carry over.
    m_runJob = orrindale::window::RunJob;
    // The lambda captures `this` and looks at m_runJob on each call. Passing m_runJob itself would
    // copy the runner of this moment, and the holds set later would have no effect.
    m_dlg = std::make_unique<MainDialog>(
        nullptr,
        [this](orrindale::window::JobKind kind, const orrindale::window::JobFiles& files,
               const orrindale::JobControl& control) { return m_runJob(kind, files, control); });
    m_dlg->show();
    // Without an active window there is no focus widget, and the tests that send keys to
    // QApplication::focusWidget() would send them to null.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
}

void TestMainDialog::cleanup() {
    m_dlg.reset();
}

void TestMainDialog::TypePath(PathPicker* picker, const QString& path) {
    // Typing adds to what the edit box already holds, so the check below passes just for a box
    // that was empty. A test that uses a picker twice has to clear it in between.
    QTest::keyClicks(picker->findChild<QLineEdit*>(), path);
    QCOMPARE(picker->pathName(), path);
}

QString TestMainDialog::TypeNewFile(const char* picker, const QTemporaryDir& dir, const char* name,
                                    const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    // The file is on disk before its path is typed, so the picker never holds the path of a file
    // still to be made.
    SaveFile(path, bytes);
    TypePath(Picker(picker), path);
    return path;
}

void TestMainDialog::ClickAndAwaitJob(const char* button) {
    // The spy is set up before the click, so the end of even a very short job is counted. The wait
    // below keeps the event loop running, which both the window and a MessageBoxCatcher need to do
    // their part.
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button(button), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
}

void TestMainDialog::runReviewsTheTypedFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A TIN with a dash and a line that begins with 4: neither may add anything to the message,
    // which is compared whole.
    TypeNewFile("inputPicker", dir, "payees.txt",
                "1;12-3456780;JOHN SMITH;\n4;555443333;WRONG TYPE LLC;\n");

    MessageBoxCatcher catcher;
    ClickAndAwaitJob("runButton");

    ExpectOneBox(catcher, QStringLiteral("File is ready."), QMessageBox::Information);
    QVERIFY(QFileInfo(InDir(dir, orrindale::review::kReadyFileName)).size() > 0);
    QVERIFY(QFileInfo(InDir(dir, orrindale::review::kReportFileName)).size() > 0);
    // The controls were disabled during the job, which takes the focus from them; the window must
    // give it back to the button that was pressed.
    QCOMPARE(m_dlg->focusWidget(), Button("runButton"));
}

void TestMainDialog::reviewLeavingNoRecordWarns_data() {
    QTest::addColumn<QByteArray>("list");
    // Each reason starts with a line break because it is added straight to the end of the first
    // sentence of the message.
    QTest::addColumn<QString>("reasons");
    // Lines of nothing but semicolons count as records with a bad TIN, not as blank lines: two
    // lines, two TINs.
    QTest::newRow("lines of semicolons")
        << QByteArray(";;;;\n;;;;\n") << QStringLiteral("\n2 TINs are not 9 digits (step 1).");
    // One TIN has nine characters with a letter among them, the other is nine zeros. Both are
    // expected under "not 9 digits", so the count is 2.
    QTest::newRow("every TIN bad") << QByteArray("1;12345678A;A;\n2;000000000;B;\n")
                                   << QStringLiteral("\n2 TINs are not 9 digits (step 1).");
    // With no line at all there is no TIN to count, so the message gives a different reason.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("\nThe list holds no record.");
}

void TestMainDialog::reviewLeavingNoRecordWarns() {
    QFETCH(QByteArray, list);
    QFETCH(QString, reasons);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = TypeNewFile("inputPicker", dir, "payees.txt", list);

    MessageBoxCatcher catcher;
    ClickAndAwaitJob("runButton");

    ExpectOneBox(
        catcher,
        QStringLiteral("Nothing was written: no record of \"%1\" is left to upload.").arg(path) +
            reasons,
        QMessageBox::Warning);
    // With no record left, neither output may appear, not even an empty one.
    QVERIFY(!QFileInfo::exists(InDir(dir, orrindale::review::kReadyFileName)));
    QVERIFY(!QFileInfo::exists(InDir(dir, orrindale::review::kReportFileName)));
    QCOMPARE(m_dlg->focusWidget(), Button("runButton"));
}

void TestMainDialog::emptyPickerAsksForAFile_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<Press>("press");
    // Two buttons with four ways to press each give eight rows.
    for (const char* button : {"runButton", "convertButton"}) {
        QTest::addRow("%s clicked", button) << button << Press::kClick;
        QTest::addRow("%s, Space", button) << button << Press::kSpace;
        QTest::addRow("%s, Return", button) << button << Press::kReturn;
        QTest::addRow("%s, keypad Enter", button) << button << Press::kEnter;
    }
}

void TestMainDialog::emptyPickerAsksForAFile() {
    QFETCH(QString, button);
    QFETCH(Press, press);
    // The temporary from toLatin1() lives to the end of this statement, long enough for the
    // lookup, so the pointer to its characters must not be kept.
    QPushButton* pressed = Button(button.toLatin1().constData());
    // Counts the presses that reach the button. Exactly one is expected: a key handled both by the
    // button and by the dialog would give two, and a key that does nothing would give none.
    QSignalSpy clicks(pressed, &QPushButton::clicked);

    MessageBoxCatcher catcher;
    // The window emits jobEnded even when no file was chosen, so the end can be awaited here as
    // for a real job.
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    switch (press) {
        case Press::kClick:
            QTest::mouseClick(pressed, Qt::LeftButton);
            break;
        case Press::kSpace:
            // The focus is put on the button first, as for a user who has tabbed to it, and the
            // last check expects it there still.
            pressed->setFocus();
            QTest::keyClick(pressed, Qt::Key_Space);
            break;
        case Press::kReturn:
            pressed->setFocus();
            QTest::keyClick(pressed, Qt::Key_Return);
            break;
        case Press::kEnter:
            pressed->setFocus();
            // The modifier goes with the key because a real keypad sends both.
            QTest::keyClick(pressed, Qt::Key_Enter, Qt::KeypadModifier);
            break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);

    QCOMPARE(clicks.size(), 1);
    ExpectOneBox(catcher, QStringLiteral("Select a file first"), QMessageBox::Warning);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->focusWidget(), pressed);
}

void TestMainDialog::convertShowsTheConversionError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath("no such results.txt");
    TypePath(Picker("resultsPicker"), missing);

    MessageBoxCatcher catcher;
    ClickAndAwaitJob("convertButton");

    // The expected text comes from running the same conversion directly, so the test follows the
    // library's wording instead of repeating it. The input doesn't exist, so this call is expected
    // to fail just as the window's did.
    const auto expected =
        orrindale::results::ConvertResults(orrindale::app::PathFromQString(missing));
    QVERIFY(!expected);
    ExpectOneBox(catcher, orrindale::app::TextFromUtf8(expected.error().message),
                 QMessageBox::Warning);
    QVERIFY(!QFileInfo::exists(InDir(dir, orrindale::results::kWorkbookFileName)));
}

void TestMainDialog::convertWritesTheWorkbookSilently() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("resultsPicker", dir, "results.txt",
                "1;123456789;JOHN SMITH;0\r\n2;987654321;MARY OBRIEN;1\r\n");

    MessageBoxCatcher catcher;
    ClickAndAwaitJob("convertButton");

    // Prints the texts first, since the check below would tell just how many boxes there were, not
    // what they said.
    for (const ShownBox& box : catcher.boxes) {
        qWarning() << "Unexpected message:" << box.text;
    }
    QCOMPARE(catcher.boxes.size(), 0);
    QVERIFY(QFileInfo(InDir(dir, orrindale::results::kWorkbookFileName)).size() > 0);
}

void TestMainDialog::enterInAPickerBrowsesAndPressesNothing_data() {
    QTest::addColumn<QString>("picker");
    QTest::addColumn<Press>("press");
    QTest::newRow("input picker, Return") << "inputPicker" << Press::kReturn;
    QTest::newRow("input picker, keypad Enter") << "inputPicker" << Press::kEnter;
    QTest::newRow("results picker, Return") << "resultsPicker" << Press::kReturn;
}

void TestMainDialog::enterInAPickerBrowsesAndPressesNothing() {
    QFETCH(QString, picker);
    QFETCH(Press, press);
    PathPicker* target = Picker(picker.toLatin1().constData());
    // The answerer has to exist before the key press, because the file dialog runs its event loop
    // inside keyClick. The path needn't exist: the answerer closes the dialog without asking for a
    // real file.
    const FileDialogAnswerer answerer(
        [](QFileDialog*) { return QStringLiteral("/data/list.txt"); });
    // Both buttons are watched, because Enter in a dialog can also press its default button, and
    // here it must do nothing but browse.
    QSignalSpy runs(Button("runButton"), &QPushButton::clicked);
    QSignalSpy converts(Button("convertButton"), &QPushButton::clicked);
    target->setFocus();

    MessageBoxCatcher catcher;
    if (press == Press::kEnter) {
        QTest::keyClick(target->findChild<QLineEdit*>(), Qt::Key_Enter, Qt::KeypadModifier);
    } else {
        QTest::keyClick(target->findChild<QLineEdit*>(), Qt::Key_Return);
    }

    // No waiting is needed: the dialog has been opened, answered and closed by the time keyClick
    // returns.
    QCOMPARE(answerer.asked, 1);
    QCOMPARE(target->findChild<QLineEdit*>()->text(), QStringLiteral("/data/list.txt"));
    QCOMPARE(runs.size(), 0);
    QCOMPARE(converts.size(), 0);
    QCOMPARE(catcher.boxes.size(), 0);
    QVERIFY(m_dlg->isVisible());
}

void TestMainDialog::escAndCloseEndTheDialog_data() {
    QTest::addColumn<bool>("escape");  // else the close button
    QTest::newRow("Esc") << true;
    QTest::newRow("close button") << false;
}

// No MessageBoxCatcher is present: with no job running, neither way out may ask anything.
void TestMainDialog::escAndCloseEndTheDialog() {
    QFETCH(bool, escape);
    if (escape) {
        // Sent to the widget with the focus, as a real key would be, so this also checks that the
        // widget lets Esc through to the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        m_dlg->close();
    }
    QVERIFY(!m_dlg->isVisible());
    // The close button must end the dialog with the same result as Esc.
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
}

void TestMainDialog::tabVisitsFiveStopsInOrder() {
    QWidget* const inputEdit = Picker("inputPicker")->findChild<QLineEdit*>();
    QCOMPARE(QApplication::focusWidget(), inputEdit);
    // A picker counts as one stop, its edit box. The list ends with the edit box where the focus
    // began, which shows that the fifth Tab closes the circle.
    const QList<QWidget*> stops = {Button("runButton"), Button("convertButton"),
                                   Picker("resultsPicker")->findChild<QLineEdit*>(),
                                   Picker("listPicker")->findChild<QLineEdit*>(), inputEdit};
    for (QWidget* expected : stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void TestMainDialog::windowIsPaleWithWhiteEditBoxes() {
    const QColor pale(240, 240, 255);
    const QImage window = m_dlg->grab().toImage();
    // A point near the corner, in the margin, where no control covers the background.
    QCOMPARE(window.pixelColor(2, 2), pale);
    for (const QLabel* label : m_dlg->findChildren<QLabel*>()) {
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Below and right of the last line of text, the label shows the window's colour.
        const QPoint corner = label->geometry().bottomRight();
        // geometry() is relative to the label's parent. It matches the grabbed picture because the
        // labels are expected to be direct children of the window.
        QCOMPARE(window.pixelColor(corner), pale);
    }
    for (const char* name : {"inputPicker", "resultsPicker"}) {
        QLineEdit* edit = Picker(name)->findChild<QLineEdit*>();
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));
        const QImage box = edit->grab().toImage();
        // The edit box is empty here, so its middle pixel shows the background and not a letter.
        QCOMPARE(box.pixelColor(box.width() / 2, box.height() / 2), QColor(Qt::white));
    }
}

void TestMainDialog::windowHasFixedSize() {
    const QSize size = m_dlg->size();
    // Equal minimum and maximum sizes are what fix the window; the resize below must then leave it
    // as it is.
    QCOMPARE(m_dlg->minimumSize(), size);
    QCOMPARE(m_dlg->maximumSize(), size);
    m_dlg->resize(size + QSize(100, 100));
    QCOMPARE(m_dlg->size(), size);
    const Qt::WindowFlags flags = m_dlg->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Orrindale and Display"));
}

// On a small screen at a large scale the font shrinks until the whole window,
// with its title bar, fits above the taskbar (run at 1.5 too, by ctest).
void TestMainDialog::windowFitsItsScreen() {
    // The available geometry leaves out the taskbar, unlike the screen's full geometry.
    const QRect room = m_dlg->screen()->availableGeometry();
    // Logged on success too, so that runs at different scales can be compared.
    qInfo("the window is %dx%d in a work area of %dx%d, its font %.1f points", m_dlg->width(),
          m_dlg->height(), room.width(), room.height(), m_dlg->font().pointSizeF());
    QVERIFY2(m_dlg->width() <= room.width() && m_dlg->height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(m_dlg->width())
                            .arg(m_dlg->height())
                            .arg(room.width())
                            .arg(room.height())));
    for (const QWidget* control : m_dlg->findChildren<QWidget*>()) {
        // Direct children alone are compared, because geometry() is relative to the parent: for a
        // deeper widget it would be measured from another corner than the window's.
        if (control->parentWidget() == m_dlg.get()) {
            QVERIFY2(m_dlg->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
    }
}

void TestMainDialog::everyTextFitsItsRectangle() {
    for (const QLabel* label : m_dlg->findChildren<QLabel*>()) {
        // Status lines have no text until a job has run, and so nothing to fit yet.
        if (label->text().isEmpty()) {
            continue;
        }
        // heightForWidth gives the height that the wrapped text needs at the label's present
        // width. A text that wraps to three lines needs a label at least three lines high, or its
        // end is cut off.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(label->text()));
        QVERIFY2(m_dlg->rect().contains(label->geometry()), qPrintable(label->text()));
    }
}

void TestMainDialog::contextMenuOpensTheAboutBox() {
    QStringList entries;
    QString aboutTitle;
    QStringList aboutTexts;
    // Both steps are set up before the right click is sent, because the menu and then the About
    // box may hold the test inside sendEvent with event loops of their own. The first step can run
    // once a menu is open, the second once the About box is. Their lambdas capture this function's
    // variables by reference, so both have to be done before it returns.
    WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
              [&] {
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  for (QAction* action : menu->actions()) {
                      entries << action->text();
                  }
                  // value(0) gives null for an empty menu, where an index would be out of range.
                  // Return then triggers the entry made active here.
                  menu->setActiveAction(menu->actions().value(0));
                  QTest::keyClick(menu, Qt::Key_Return);
              });
    WhenReady(
        [] { return qobject_cast<AboutDialog*>(QApplication::activeModalWidget()) != nullptr; },
        [&] {
            auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            aboutTitle = about->windowTitle();
            // The texts are copied before the click below closes the box, after which its labels
            // may be gone.
            for (const QLabel* label : about->findChildren<QLabel*>()) {
                aboutTexts << label->text();
            }
            about->findChild<QPushButton*>()->click();
        });

    // A right click on a label reaches the window behind it.
    QLabel* label = m_dlg->findChild<QLabel*>();
    const QPoint at(2, 2);
    // The event carries the same point twice, in the label's coordinates and in the screen's. The
    // label doesn't take it, so Qt passes it on to the parent.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &event);

    // The menu must hold exactly this one entry; a second one would fail the comparison.
    QCOMPARE(entries, QStringList{QStringLiteral("&About Orrindale...")});
    QCOMPARE(aboutTitle, QStringLiteral("About Orrindale"));
    QVERIFY2(aboutTexts.contains(QStringLiteral(ORRINDALE_TEST_VERSION_LINE)),
             qPrintable(aboutTexts.join(" | ")));
    QVERIFY(m_dlg->isVisible());
}

namespace {

// Waits on the worker's thread until `done` holds, at most ten seconds.
void WaitOnWorker(const std::function<bool()>& done) {
    // 1000 turns of 10 ms make the ten seconds. When they are over the job simply goes on, so a
    // failed test doesn't leave the worker waiting for good. Keep this below kJobTimeoutMs: the
    // job can then still end while the test waits for it.
    for (int k = 0; k < 1000 && !done(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Line k has the TIN 100000000 + k and the code k % 9. Two lines give "1;100000000;NAME 0;0" and
// "1;100000001;NAME 1;1"; the tenth line, k = 9, starts again with code 0.
QByteArray ResultLines(int lines) {
    QByteArray text;
    for (int k = 0; k < lines; ++k) {
        text += "1;" + QByteArray::number(100000000 + k) + ";NAME " + QByteArray::number(k) + ";" +
                QByteArray::number(k % 9) + "\r\n";
    }
    return text;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A missing file gives a text of its own, so a failed comparison tells it from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The names in `dir`, hidden ones too: a temporary file left behind shows.
QStringList FilesIn(const QTemporaryDir& dir) {
    // Sorted by name, so two lists of the same files compare equal.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// Installs a runner that does the real job but stops in its progress report. Call it before the
// click that starts the job. The runner copies `hold`, so the caller and the job's thread share
// the flags.
Hold TestMainDialog::HoldAt(JobPhase phase) {
    const Hold hold;
    m_runJob = [phase, hold](orrindale::window::JobKind kind,
                             const orrindale::window::JobFiles& files,
                             const orrindale::JobControl& control) {
        // A copy of the window's control with just `report` replaced, so the stop request and the
        // rest still work as the window set them.
        orrindale::JobControl held = control;
        // `control` is captured by reference, which holds because it outlives the RunJob call
        // below, where the reports are made.
        held.report = [&control, phase, hold](const JobProgress& progress) {
            // exchange returns the earlier value, so just the first report of the phase waits; the
            // job may report the same phase many times, and the later ones pass straight through.
            if (progress.phase == phase && !hold.reached->exchange(true)) {
                WaitOnWorker([&] { return hold.release->load(); });
            }
            // Passed on after the wait, so while the job is held the window hasn't received this
            // report. HoldUntilStopRequested does it the other way round.
            control.report(progress);
        };
        return orrindale::window::RunJob(kind, files, held);
    };
    return hold;
}

std::shared_ptr<std::atomic<bool>> TestMainDialog::HoldUntilStopRequested(JobPhase phase) {
    auto reached = std::make_shared<std::atomic<bool>>(false);
    m_runJob = [phase, reached](orrindale::window::JobKind kind,
                                const orrindale::window::JobFiles& files,
                                const orrindale::JobControl& control) {
        orrindale::JobControl held = control;
        held.report = [&control, phase, reached](const JobProgress& progress) {
            // The window gets the report before the wait, so it knows the phase while the job is
            // held there.
            control.report(progress);
            if (progress.phase == phase && !reached->exchange(true)) {
                // Waits for the flag that the window sets once the stop question is answered with
                // Yes. No release is needed from the test, which suits tests that do nothing
                // between the answer and the end of the job. If the stop never comes, the wait
                // runs out and the job goes on.
                WaitOnWorker([&] { return control.stop->load(); });
            }
        };
        return orrindale::window::RunJob(kind, files, held);
    };
    return reached;
}

void TestMainDialog::jobRunsOffTheWindowThread() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("inputPicker", dir, "payees.txt", "1;123456780;JOHN SMITH;\n");
    const Hold hold = HoldAt(JobPhase::kReadingList);

    MessageBoxCatcher catcher;
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button("runButton"), Qt::LeftButton);
    // The click has returned while the job waits on its own thread.
    QCOMPARE(Button("runButton")->text(), QStringLiteral("Stop"));
    // Keeps the event loop running until the job's thread is at the hold. The checks below then
    // describe a window with a job in progress, which can't end before the release.
    QTRY_VERIFY(hold.reached->load());
    QCOMPARE(Button("runButton")->text(), QStringLiteral("Stop"));
    QVERIFY(Button("runButton")->isEnabled());
    QVERIFY(!Button("convertButton")->isEnabled());
    QVERIFY(!Picker("inputPicker")->isEnabled());
    QVERIFY(!Picker("resultsPicker")->isEnabled());
    // The override cursor applies to the whole application; after the job it must be gone again,
    // which is checked at the end.
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // After half a second the bar shows, under step 1, with its phase.
    auto* bar = m_dlg->findChild<QProgressBar*>("reviewProgress");
    auto* phase = m_dlg->findChild<QLabel*>("reviewPhase");
    // Has to run before the half second is over, so put nothing slow above it.
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 2000);
    QCOMPARE(phase->text(), QString::fromUtf8("Reading the list\u2026"));
    // The other job's bar stays hidden: just the step that is running shows progress.
    QVERIFY(!m_dlg->findChild<QProgressBar*>("convertProgress")->isVisible());

    // From here on the test checks that the end of the job undoes each change seen above: button
    // text, enabled controls, bar, phase and cursor.
    hold.release->store(true);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("File is ready."));
    QCOMPARE(catcher.buttons[0], (QStringList{"OK", "Open Folder"}));
    QCOMPARE(catcher.defaults[0], QStringLiteral("OK"));
    QCOMPARE(Button("runButton")->text(), QStringLiteral("Run"));
    QVERIFY(Button("convertButton")->isEnabled());
    QVERIFY(Picker("inputPicker")->isEnabled());
    QVERIFY(Picker("resultsPicker")->isEnabled());
    QVERIFY(!bar->isVisible());
    QVERIFY(!phase->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(m_dlg->focusWidget(), Button("runButton"));
}

void TestMainDialog::stopAtEachPhase_data() {
    QTest::addColumn<bool>("review");
    QTest::addColumn<JobPhase>("phase");
    // Each row pairs a job with a phase that this job reports. A phase of the other job would
    // never set `reached`, and the row would fail while waiting for it.
    QTest::newRow("review, reading") << true << JobPhase::kReadingList;
    QTest::newRow("review, checking") << true << JobPhase::kCheckingRecords;
    QTest::newRow("review, writing") << true << JobPhase::kWritingFiles;
    QTest::newRow("conversion, reading") << false << JobPhase::kReadingList;
    QTest::newRow("conversion, writing") << false << JobPhase::kWritingWorkbook;
    QTest::newRow("conversion, checking") << false << JobPhase::kCheckingWorkbook;
}

// Esc while the job is held at a phase: the question, with the box held open
// past the moment the job would have committed, then Yes. The outputs stay as
// they were, no temporary file is left, and the status line says so.
void TestMainDialog::stopAtEachPhase() {
    QFETCH(bool, review);
    QFETCH(JobPhase, phase);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(review ? "payees.txt" : "results.txt");
    SaveFile(input, review ? QByteArray("1;123456789;JOHN SMITH;\n") : ResultLines(3));
    const QStringList outputs =
        review ? QStringList{InDir(dir, orrindale::review::kReadyFileName),
                             InDir(dir, orrindale::review::kReportFileName)}
               : QStringList{InDir(dir, orrindale::results::kWorkbookFileName)};
    // Outputs of an earlier run, with a known content, so the test can tell an untouched file from
    // one that was replaced or deleted.
    for (const QString& output : outputs) {
        SaveFile(output, "earlier");
    }
    // Taken after the input and the earlier outputs are written and before the job starts, so any
    // difference later is the job's doing.
    const QStringList filesBefore = FilesIn(dir);
    TypePath(Picker(review ? "inputPicker" : "resultsPicker"), input);
    const auto reached = HoldUntilStopRequested(phase);

    MessageBoxCatcher catcher;
    // The question stays open for 300 ms while the job waits, so a job that went on without the
    // answer would have time to replace the outputs.
    catcher.holdQuestionMs = 300;
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button(review ? "runButton" : "convertButton"), Qt::LeftButton);
    // Esc has to come after the job has reached the phase; sent earlier, it would test a stop at
    // some earlier point.
    QTRY_VERIFY(reached->load());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);

    // During a job Esc asks for a stop and must not close the window as it does otherwise.
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Orrindale"));
    QCOMPARE(catcher.boxes[0].text,
             review ? QStringLiteral("Stop the review? Nothing will be changed.")
                    : QStringLiteral("Stop the conversion? Nothing will be changed."));
    QCOMPARE(catcher.buttons[0], (QStringList{"&Yes", "&No"}));
    // No is the default, so a stray Enter lets the job go on.
    QCOMPARE(catcher.defaults[0], QStringLiteral("&No"));
    // The same names as before: no output is lost and no temporary file is left, hidden ones
    // included.
    QCOMPARE(FilesIn(dir), filesBefore);
    for (const QString& output : outputs) {
        QCOMPARE(ReadAll(output), QByteArray("earlier"));
    }
    auto* status = m_dlg->findChild<QLabel*>(review ? "reviewStatus" : "convertStatus");
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Stopped. Nothing was changed."));
    QCOMPARE(Button(review ? "runButton" : "convertButton")->text(),
             review ? QStringLiteral("Run") : QStringLiteral("Convert"));
}

// Once the files are being put in place, Stop is disabled and Esc asks
// nothing: the question could no longer keep its word.
void TestMainDialog::noQuestionOnceTheCommitHasBegun() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("inputPicker", dir, "payees.txt", "1;123456789;JOHN SMITH;\n");
    const Hold hold = HoldAt(JobPhase::kCommitting);

    MessageBoxCatcher catcher;
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button("runButton"), Qt::LeftButton);
    QTRY_VERIFY(hold.reached->load());
    // HoldAt keeps back the report of this phase, so the window must have disabled the button
    // without it.
    QTRY_VERIFY(!Button("runButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_dlg->findChild<QLabel*>("reviewPhase")->isVisible(), 2000);
    QCOMPARE(m_dlg->findChild<QLabel*>("reviewPhase")->text(),
             QString::fromUtf8("Writing the files\u2026"));
    // Sent to the window itself: with the controls disabled there may be no focus widget to send
    // it to.
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    // Gives the catcher's 10 ms timer several ticks, so a question shown by mistake would be noted
    // before the count is checked.
    QTest::qWait(50);
    QCOMPARE(catcher.boxes.size(), 0);
    hold.release->store(true);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes[0].text.startsWith(QStringLiteral("File is ready.")));
    QVERIFY(m_dlg->isVisible());
}

// No lets the job go on; after Yes the button reads "Stopping…" and asks
// nothing more.
void TestMainDialog::answeringNoLetsTheJobFinish() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("resultsPicker", dir, "results.txt", ResultLines(2));
    const Hold hold = HoldAt(JobPhase::kWritingWorkbook);

    MessageBoxCatcher catcher;
    // Set before the button is clicked a second time, because the catcher answers the question as
    // soon as it sees it.
    catcher.stopAnswer = QMessageBox::No;
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);
    QTRY_VERIFY(hold.reached->load());
    // The button that reads "Stop" asks too.
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(Button("convertButton")->text(), QStringLiteral("Stop"));
    // The job has been held all along, so the button's text above was read with the answer given
    // and the job still running.
    hold.release->store(true);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
    QVERIFY(QFileInfo(InDir(dir, orrindale::results::kWorkbookFileName)).size() > 0);
}

void TestMainDialog::stopAfterYesAsksNothingMore() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("resultsPicker", dir, "results.txt", ResultLines(2));
    // HoldAt is used here, not HoldUntilStopRequested, because the job must stay held after Yes:
    // otherwise it could end before the "Stopping" state is checked.
    const Hold hold = HoldAt(JobPhase::kWritingWorkbook);

    MessageBoxCatcher catcher;
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);
    QTRY_VERIFY(hold.reached->load());
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);
    QTRY_COMPARE(catcher.boxes.size(), 1);
    QCOMPARE(Button("convertButton")->text(), QString::fromUtf8("Stopping\u2026"));
    QVERIFY(!Button("convertButton")->isEnabled());
    // The stop has been asked for already, so Esc must not bring up the question again; the count
    // below stays at 1.
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    QTest::qWait(50);
    QCOMPARE(catcher.boxes.size(), 1);
    // Just now can the job see the stop request and end.
    hold.release->store(true);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
    // The input is the one file left: no workbook and no temporary file.
    QCOMPARE(FilesIn(dir), QStringList{"results.txt"});
    QCOMPARE(m_dlg->findChild<QLabel*>("convertStatus")->text(),
             QStringLiteral("Stopped. Nothing was changed."));
}

void TestMainDialog::closingDuringAJobStopsItThenCloses() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("resultsPicker", dir, "results.txt", ResultLines(2));
    const auto reached = HoldUntilStopRequested(JobPhase::kWritingWorkbook);

    MessageBoxCatcher catcher;
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);
    QTRY_VERIFY(reached->load());
    // Closing asks the same question as Esc; the catcher answers Yes by default. The window has to
    // wait for the job to end before it goes.
    m_dlg->close();  // the close box
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
    // One box, the question: a stopped job adds no message of its own.
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(FilesIn(dir), QStringList{"results.txt"});
}

void TestMainDialog::openFolderOpensTheListsFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("inputPicker", dir, "payees.txt", "1;123456789;JOHN SMITH;\n");
    // Set up before the job, since the folder is opened as soon as the catcher presses the button.
    const UrlCatcher opener;

    MessageBoxCatcher catcher;
    catcher.press = QStringLiteral("Open Folder");
    ClickAndAwaitJob("runButton");

    QCOMPARE(catcher.boxes.size(), 1);
    // The temporary folder may be reached through a symbolic link, so the path is resolved before
    // it is compared.
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(dir.path()).canonicalPath())});
}

void TestMainDialog::conversionShowsAStatusLineWithAnOpenLink() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Codes 0 to 8 once each, and a line without a code: 4 of 10 matched.
    TypeNewFile("resultsPicker", dir, "results.txt", ResultLines(9) + "1;123456789;NO CODE\r\n");
    const UrlCatcher opener;

    MessageBoxCatcher catcher;
    ClickAndAwaitJob("convertButton");

    QCOMPARE(catcher.boxes.size(), 0);
    auto* status = m_dlg->findChild<QLabel*>("convertStatus");
    QVERIFY(status->isVisible());
    // The status line holds markup for its link. A text document turns it into the plain words
    // that a user sees, which are then compared and measured.
    QTextDocument shown;
    shown.setHtml(status->text());
    QCOMPARE(shown.toPlainText(),
             QStringLiteral("Tin Match Results.xlsx: 10 records, 4 matched (40.0%). Open"));
    QVERIFY(m_dlg->rect().contains(status->geometry()));
    // The whole line must fit the label's width, or the link at its end would be cut off.
    QVERIFY(status->fontMetrics().horizontalAdvance(shown.toPlainText()) <= status->width());
    // Emits the label's signal in place of a mouse click, which would need the link's place in the
    // text.
    emit status->linkActivated(QStringLiteral("open"));
    QCOMPARE(opener.opened,
             QList<QUrl>{QUrl::fromLocalFile(InDir(dir, orrindale::results::kWorkbookFileName))});

    // A review leaves it; it goes when the conversion runs again.
    TypeNewFile("inputPicker", dir, "payees.txt", "1;123456789;JOHN SMITH;\n");
    // The review ends with its own message box, which the same catcher closes.
    ClickAndAwaitJob("runButton");
    QVERIFY(status->isVisible());
    // ClickAndAwaitJob won't do here: the line has to be seen hidden between the click and the end
    // of the job.
    QSignalSpy ended(m_dlg.get(), &MainDialog::jobEnded);
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);
    // Read straight after the click, before the event loop runs again and can deliver the end of
    // the job.
    QVERIFY(!status->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kJobTimeoutMs);
    QVERIFY(status->isVisible());
}

// The third picker names the payer's list: its rows' line goes under the
// status line, and a list that is hardly the one reviewed gets a warning,
// the workbook written all the same.
void TestMainDialog::conversionMatchedToAListSaysHowItsRowsCameOut() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TypeNewFile("resultsPicker", dir, "results.txt",
                "1;123456789;JOHN SMITH;0\r\n2;987654321;MARY JONES;3\r\n");
    // The first two rows have an answer in the results, with the codes 0 and 3, and both count as
    // matched: it is the row that found its result, whatever the code. The third row has no line
    // there and is the one not sent. That gives 2, 1 and 0.
    TypeNewFile("listPicker", dir, "vendors.txt",
                "1;123456789;JOHN SMITH\n2;987654321;MARY JONES\n7;111111111;BAD TYPE\n");
    MessageBoxCatcher catcher;
    ClickAndAwaitJob("convertButton");
    QCOMPARE(catcher.boxes.size(), 0);
    auto* list = m_dlg->findChild<QLabel*>("listStatus");
    QVERIFY(list->isVisible());
    QCOMPARE(list->text(),
             QStringLiteral("2 rows of vendors.txt matched, 1 not sent, 0 without an answer."));

    // Emptied first, because TypePath adds to the present text. The results picker keeps its path,
    // so the second conversion reads the same results.
    Picker("listPicker")->findChild<QLineEdit*>()->clear();
    // None of these three TINs is in the results, hence the "0 of 3" in the warning.
    TypeNewFile("listPicker", dir, "others.txt",
                "1;222222222;ANN LEE\n1;333333333;BOB KAY\n1;444444444;CY DOE\n");
    ClickAndAwaitJob("convertButton");
    // The catcher has been there since before the first conversion, which showed no box, so this
    // one belongs to the second.
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(catcher.boxes[0].text.startsWith(QStringLiteral("Only 0 of 3 rows of")),
             qPrintable(catcher.boxes[0].text));
    QVERIFY(QFileInfo(InDir(dir, orrindale::results::kWorkbookFileName)).size() > 0);
}

// Supplies main with a QApplication, which widgets need, and runs the test class. The .moc file is
// included after it because classes with Q_OBJECT are defined in this .cpp and not in a header.
QTEST_MAIN(TestMainDialog)
#include "main_dialog_test.moc"
