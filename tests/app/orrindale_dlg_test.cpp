// The main window driven as a user drives it: typing paths, pressing "Run" and
// "Convert", reading the message boxes, and the keyboard, colours and size.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/about_dlg.h"
#include "app/base_dialog.h"
#include "app/browse_ctrl.h"
#include "app/orrindale_dlg.h"
#include "app/qt_text.h"
#include "results/convert_results.h"
#include "review/review_run.h"

using orrindale::app::CAboutDlg;
using orrindale::app::CBaseDialog;
using orrindale::app::CBrowseCtrl;
using orrindale::app::COrrindaleDlg;

namespace {

// A copy of what a box showed, taken while it was still open, so a test can compare it after the
// box is closed.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Watches for the message boxes that the window shows, notes each one and
// closes it with its OK button, so that the click that opened it returns.
class MessageBoxCatcher : public QObject {
public:
    // Polling is needed because a modal box keeps the click that opened it from returning. The
    // timer still fires inside the box's own event loop. Create the catcher before the click, or
    // nothing closes the box.
    MessageBoxCatcher() {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::Catch);
        m_timer.start(10);
    }

    QList<ShownBox> boxes;

private:
    // One poll. The cast gives null when no modal widget is open or when it is not a QMessageBox,
    // and the poll then leaves things alone until the next tick.
    void Catch() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // The values are copied before the click on OK, since closing may destroy the box.
        boxes.append({box->windowTitle(), box->text(), box->icon()});
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QVERIFY(ok != nullptr);
        ok->click();
    }

    QTimer m_timer;
};

// Runs `step` once the event loop is idle and `ready` holds, polling every 10 ms.
void WhenReady(std::function<bool()> ready, std::function<void()> step) {
    // The timer is on the heap because this function returns before the step runs. It deletes
    // itself once the step is due.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, step] {
        if (ready()) {
            // Stopped before the step runs: a step may open a menu or dialog with an event loop of
            // its own, in which a running timer would fire again and repeat the step. Deletion is
            // deferred because this code is called from the timer's own signal.
            timer->stop();
            timer->deleteLater();
            step();
        }
    });
    timer->start();
}

// Writes the bytes as given. Without the Text flag no line end is translated, so "\r\n" stays two
// bytes on each platform. The file is closed when the function returns, before the window reads
// it. A failed check leaves this helper but not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString InDir(const QTemporaryDir& dir, std::string_view name) {
    return dir.filePath(orrindale::app::TextFromUtf8(name));
}

// Qt has separate key codes for the main Return key and the keypad Enter, so a handler can serve
// one and miss the other. The tests press both.
enum class Press { kClick, kSpace, kReturn, kEnter };

}  // namespace

class TestOrrindaleDlg : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // a path typed in one row is gone in the next.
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
    void tabVisitsFourStopsInOrder();
    void windowIsPaleWithWhiteEditBoxes();
    void windowHasFixedSize();
    void everyTextFitsItsRectangle();
    void contextMenuOpensTheAboutBox();

private:
    // Finds a child by its object name and type, at any depth. A renamed child gives null, so
    // these strings must match the names that the dialog sets.
    CBrowseCtrl* Picker(const char* name) const { return m_dlg->findChild<CBrowseCtrl*>(name); }
    QPushButton* Button(const char* name) const { return m_dlg->findChild<QPushButton*>(name); }
    void TypePath(CBrowseCtrl* picker, const QString& path);

    std::unique_ptr<COrrindaleDlg> m_dlg;
};

// A data column keeps its values by metatype, so Press has to be declared as one before the first
// addColumn<Press>.
Q_DECLARE_METATYPE(Press)

void TestOrrindaleDlg::init() {
    m_dlg = std::make_unique<COrrindaleDlg>();
    m_dlg->show();
    // Waits for activation, not just for the window to appear: QApplication::focusWidget() is null
    // while no window of the program is active, and several tests send keys to it.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
}

void TestOrrindaleDlg::cleanup() {
    // Runs after a failed row as well, so a dialog left open cannot take focus from the next one.
    m_dlg.reset();
}

// Sends key events instead of setting the text, so the picker sees what a user's typing causes.
// Keys add to what is already there, so the comparison holds only for a box that starts empty, as
// it does after init.
void TestOrrindaleDlg::TypePath(CBrowseCtrl* picker, const QString& path) {
    QTest::keyClicks(picker->EditBox(), path);
    QCOMPARE(picker->GetPathName(), path);
}

void TestOrrindaleDlg::runReviewsTheTypedFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath("payees.txt");
    WriteFile(list, "1;12-3456780;JOHN SMITH;\n4;555443333;WRONG TYPE LLC;\n");
    TypePath(Picker("inputPicker"), list);

    // Started after the typing and before the click, which returns only when the box has been
    // closed.
    MessageBoxCatcher catcher;
    QTest::mouseClick(Button("runButton"), Qt::LeftButton);

    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Orrindale"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("File is ready."));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::NoIcon);
    // A list can be ready and still have a report: both files must have content, while the message
    // stays the plain one without an icon.
    QVERIFY(QFileInfo(InDir(dir, orrindale::review::kReadyFileName)).size() > 0);
    QVERIFY(QFileInfo(InDir(dir, orrindale::review::kReportFileName)).size() > 0);
    // Asks the dialog for its own focus widget, which does not depend on the window being active
    // again after the box has closed.
    QCOMPARE(m_dlg->focusWidget(), Button("runButton"));
}

// Three ways to end with no record: lines without any content, lines whose second field is
// refused, and a file of zero bytes. All must give the same warning.
void TestOrrindaleDlg::reviewLeavingNoRecordWarns_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::newRow("lines of semicolons") << QByteArray(";;;;\n;;;;\n");
    QTest::newRow("every TIN bad") << QByteArray("1;12345678A;A;\n2;000000000;B;\n");
    QTest::newRow("empty file") << QByteArray();
}

void TestOrrindaleDlg::reviewLeavingNoRecordWarns() {
    QFETCH(QByteArray, list);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("payees.txt");
    WriteFile(path, list);
    TypePath(Picker("inputPicker"), path);

    MessageBoxCatcher catcher;
    QTest::mouseClick(Button("runButton"), Qt::LeftButton);

    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Orrindale"));
    QCOMPARE(catcher.boxes[0].text,
             QStringLiteral("No record is left to upload. Potential Errors.txt lists why each one "
                            "was removed."));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Warning);
    // The outputs are there all the same: the report tells why.
    QVERIFY(QFileInfo::exists(InDir(dir, orrindale::review::kReadyFileName)));
    // The ready file is only required to exist, since it may be empty when no record is left. The
    // report must have content even for the empty list.
    QVERIFY(QFileInfo(InDir(dir, orrindale::review::kReportFileName)).size() > 0);
    QCOMPARE(m_dlg->focusWidget(), Button("runButton"));
}

// Two buttons times four ways to press give eight rows, with names such as "runButton, keypad
// Enter". addRow is used because it formats the name, which newRow does not.
void TestOrrindaleDlg::emptyPickerAsksForAFile_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<Press>("press");
    for (const char* button : {"runButton", "convertButton"}) {
        QTest::addRow("%s clicked", button) << button << Press::kClick;
        QTest::addRow("%s, Space", button) << button << Press::kSpace;
        QTest::addRow("%s, Return", button) << button << Press::kReturn;
        QTest::addRow("%s, keypad Enter", button) << button << Press::kEnter;
    }
}

void TestOrrindaleDlg::emptyPickerAsksForAFile() {
    QFETCH(QString, button);
    QFETCH(Press, press);
    // The temporary byte array lives until the end of this statement, long enough for the lookup
    // by name.
    QPushButton* pressed = Button(button.toLatin1().constData());
    // Counts presses apart from boxes. Exactly one click shows that a key was not handled twice,
    // once by the button and again by the dialog's default button.
    QSignalSpy clicks(pressed, &QPushButton::clicked);

    MessageBoxCatcher catcher;
    switch (press) {
        case Press::kClick:
            QTest::mouseClick(pressed, Qt::LeftButton);
            break;
        case Press::kSpace:
            pressed->setFocus();
            QTest::keyClick(pressed, Qt::Key_Space);
            break;
        case Press::kReturn:
            pressed->setFocus();
            QTest::keyClick(pressed, Qt::Key_Return);
            break;
        case Press::kEnter:
            pressed->setFocus();
            // A real keypad Enter carries this modifier, so the test sends it too.
            QTest::keyClick(pressed, Qt::Key_Enter, Qt::KeypadModifier);
            break;
    }

    QCOMPARE(clicks.size(), 1);
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Orrindale"));
    QCOMPARE(catcher.boxes[0].text, QStringLiteral("Select a file first"));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Warning);
    QVERIFY(m_dlg->isVisible());
    // In the click row nothing called setFocus, so there the click itself must have moved the
    // focus to the button.
    QCOMPARE(m_dlg->focusWidget(), pressed);
}

void TestOrrindaleDlg::convertShowsTheConversionError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath("no such results.txt");
    TypePath(Picker("resultsPicker"), missing);

    MessageBoxCatcher catcher;
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);

    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].title, QStringLiteral("Orrindale"));
    // The expected wording comes from the conversion itself, run on the same missing path, so the
    // test need not change with the text. The check that it failed must come before error() is
    // read.
    const auto expected = orrindale::results::ConvertResults(orrindale::app::PathFromText(missing));
    QVERIFY(!expected);
    QCOMPARE(catcher.boxes[0].text, orrindale::app::TextFromUtf8(expected.error().message));
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Warning);
    // Neither the button nor the direct call above may leave a workbook behind.
    QVERIFY(!QFileInfo::exists(InDir(dir, orrindale::results::kWorkbookFileName)));
}

void TestOrrindaleDlg::convertWritesTheWorkbookSilently() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString results = dir.filePath("results.txt");
    WriteFile(results, "1;123456789;JOHN SMITH;0\r\n2;987654321;MARY OBRIEN;1\r\n");
    TypePath(Picker("resultsPicker"), results);

    // Needed although no box is expected: an unexpected one would otherwise hold the click for
    // good.
    MessageBoxCatcher catcher;
    QTest::mouseClick(Button("convertButton"), Qt::LeftButton);

    // Printed before the comparison, which ends the test on failure and would report just the
    // number of boxes.
    for (const ShownBox& box : catcher.boxes) {
        qWarning() << "Unexpected message:" << box.text;
    }
    QCOMPARE(catcher.boxes.size(), 0);
    QVERIFY(QFileInfo(InDir(dir, orrindale::results::kWorkbookFileName)).size() > 0);
}

void TestOrrindaleDlg::enterInAPickerBrowsesAndPressesNothing_data() {
    QTest::addColumn<QString>("picker");
    QTest::addColumn<Press>("press");
    QTest::newRow("input picker, Return") << "inputPicker" << Press::kReturn;
    QTest::newRow("input picker, keypad Enter") << "inputPicker" << Press::kEnter;
    QTest::newRow("results picker, Return") << "resultsPicker" << Press::kReturn;
}

void TestOrrindaleDlg::enterInAPickerBrowsesAndPressesNothing() {
    QFETCH(QString, picker);
    QFETCH(Press, press);
    CBrowseCtrl* target = Picker(picker.toLatin1().constData());
    int asked = 0;
    // Stands in for the file dialog and counts the calls. It refers to a local variable, so
    // nothing may browse with this picker once the test function has returned.
    target->SetChooser([&](QWidget*) {
        ++asked;
        return QStringLiteral("/data/list.txt");
    });
    // A Return that an edit box leaves unhandled goes up to the QDialog, which clicks its default
    // button. The spies on both buttons show that the picker kept the key to itself.
    QSignalSpy runs(Button("runButton"), &QPushButton::clicked);
    QSignalSpy converts(Button("convertButton"), &QPushButton::clicked);
    target->setFocus();

    MessageBoxCatcher catcher;
    if (press == Press::kEnter) {
        QTest::keyClick(target->EditBox(), Qt::Key_Enter, Qt::KeypadModifier);
    } else {
        QTest::keyClick(target->EditBox(), Qt::Key_Return);
    }

    QCOMPARE(asked, 1);
    QCOMPARE(target->EditBox()->text(), QStringLiteral("/data/list.txt"));
    QCOMPARE(runs.size(), 0);
    QCOMPARE(converts.size(), 0);
    QCOMPARE(catcher.boxes.size(), 0);
    QVERIFY(m_dlg->isVisible());
}

void TestOrrindaleDlg::escAndCloseEndTheDialog_data() {
    QTest::addColumn<bool>("escape");  // else the close button
    QTest::newRow("Esc") << true;
    QTest::newRow("close button") << false;
}

void TestOrrindaleDlg::escAndCloseEndTheDialog() {
    QFETCH(bool, escape);
    if (escape) {
        // Sent to the widget with focus, as a real key would be, so Esc must pass through the edit
        // box to reach the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        m_dlg->close();
    }
    QVERIFY(!m_dlg->isVisible());
    // result() returns int, and QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
}

void TestOrrindaleDlg::tabVisitsFourStopsInOrder() {
    QWidget* const inputEdit = Picker("inputPicker")->EditBox();
    // Fixes the starting point: the input box has focus as soon as the window is shown. The four
    // Tabs then go to Run, Convert, the results box and back here, so the pickers' browse buttons
    // are not Tab stops.
    QCOMPARE(QApplication::focusWidget(), inputEdit);
    const QList<QWidget*> stops = {Button("runButton"), Button("convertButton"),
                                   Picker("resultsPicker")->EditBox(), inputEdit};
    for (QWidget* expected : stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void TestOrrindaleDlg::windowIsPaleWithWhiteEditBoxes() {
    const QColor pale(240, 240, 255);
    const QImage window = m_dlg->grab().toImage();
    QCOMPARE(window.pixelColor(2, 2), pale);
    for (const QLabel* label : m_dlg->findChildren<QLabel*>()) {
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Below and right of the last line of text, the label shows the window's colour.
        const QPoint corner = label->geometry().bottomRight();
        // A label's geometry is relative to its parent, so this works for labels placed directly
        // on the dialog. bottomRight() is still inside the label: one at (10, 10) sized 100 by 20
        // gives (109, 29).
        QCOMPARE(window.pixelColor(corner), pale);
    }
    for (const char* name : {"inputPicker", "resultsPicker"}) {
        QLineEdit* edit = Picker(name)->EditBox();
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));
        const QImage box = edit->grab().toImage();
        // Both boxes are empty in this test, so no typed text crosses the middle pixel.
        QCOMPARE(box.pixelColor(box.width() / 2, box.height() / 2), QColor(Qt::white));
    }
}

void TestOrrindaleDlg::windowHasFixedSize() {
    const QSize size = m_dlg->size();
    QCOMPARE(m_dlg->minimumSize(), size);
    QCOMPARE(m_dlg->maximumSize(), size);
    // Equal minimum and maximum sizes make Qt clamp this request, so the size must stay as it was.
    m_dlg->resize(size + QSize(100, 100));
    QCOMPARE(m_dlg->size(), size);
    const Qt::WindowFlags flags = m_dlg->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Orrindale and Display"));
}

void TestOrrindaleDlg::everyTextFitsItsRectangle() {
    for (const QLabel* label : m_dlg->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue;
        }
        // heightForWidth gives the height that the text needs when laid out at the label's present
        // width. Text needing 48 pixels in a label 40 high would be cut off, and fails here with
        // the text as the message.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(label->text()));
        QVERIFY2(m_dlg->rect().contains(label->geometry()), qPrintable(label->text()));
    }
}

void TestOrrindaleDlg::contextMenuOpensTheAboutBox() {
#ifdef Q_OS_WIN
    QSKIP("On Windows the about entry is in the window's system menu.");
#endif
    QStringList entries;
    QString aboutTitle;
    QStringList aboutTexts;
    // Both waits are set up before the event is sent, because the results are compared straight
    // after it returns: the menu and the box have to be answered from within. The steps write to
    // local variables by reference, so they must run before this function ends.
    WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
              [&] {
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  for (QAction* action : menu->actions()) {
                      entries << action->text();
                  }
                  // Highlights the first entry, so that Return triggers it as it would for a
                  // keyboard user.
                  menu->setActiveAction(menu->actions().value(0));
                  QTest::keyClick(menu, Qt::Key_Return);
              });
    // Waits from the start as well, but stays idle until the menu step has brought up the about
    // box.
    WhenReady([] { return qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                  auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
                  aboutTitle = about->windowTitle();
                  for (const QLabel* label : about->findChildren<QLabel*>()) {
                      aboutTexts << label->text();
                  }
                  // Comes last, after the title and texts are copied, because it closes the box.
                  about->findChild<QPushButton*>()->click();
              });

    // A right click on a label reaches the window behind it.
    QLabel* label = m_dlg->findChild<QLabel*>();
    const QPoint at(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &event);

    QCOMPARE(entries, QStringList{QStringLiteral("&About Orrindale...")});
    QCOMPARE(aboutTitle, QStringLiteral("About Orrindale"));
    // The macro must expand to a string literal, the one thing QStringLiteral takes. On failure
    // the message lists the texts that were found.
    QVERIFY2(aboutTexts.contains(QStringLiteral(ORRINDALE_TEST_VERSION_LINE)),
             qPrintable(aboutTexts.join(" | ")));
    QVERIFY(m_dlg->isVisible());
}

QTEST_MAIN(TestOrrindaleDlg)
#include "orrindale_dlg_test.moc"
