// The path picker: what its getters return after typing and choosing, every
// way to browse, the guard against a second dialog, focus, the filter, and
// files dropped on it.
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>

#include "file_dialog_answerer.h"
#include "path_picker.h"
#include "qt_text.h"
#include "safe_output/folder.h"

using orrindale::app::AllFilesFilter;
using orrindale::app::FileDialogAnswerer;
using orrindale::app::kFileDialogOptions;
using orrindale::app::PathPicker;

// There is no init or shared picker here: each test builds its own, so no chosen path carries over
// from one to another.
class TestPathPicker : public QObject {
    Q_OBJECT

private slots:
    void pathRules_data();
    void pathRules();
    void everyWayToBrowseAsksTheChooser();
    void secondBrowseWhileOpenIsRefused();
    void focusSelectsTheWholeTextAndLeavingClearsIt();
    void filterShowsAllFilesAndMatchesFilesWithoutExtension();
    void droppedFilesGiveTheFirstPath_data();
    void droppedFilesGiveTheFirstPath();
};

namespace {

// No test creates this file. The path is handed back as the dialog's answer and compared as text.
const QString kChosen = QStringLiteral("/data/list.txt");

// The folder expected for an empty picker: with /home/build/tests as current directory it is
// /home/build.
QString ParentOfCurrentDir() {
    QDir dir = QDir::current();
    dir.cdUp();
    return dir.path();
}

// Looks the button up by type alone, so a second QToolButton inside the picker could be returned
// in its place.
QToolButton* BrowseButtonOf(const PathPicker* picker) {
    return picker->findChild<QToolButton*>();
}

// The folder that a job writes into beside the picker's path.
QString FolderOfPicked(const PathPicker& picker) {
    const orrindale::Expected<std::filesystem::path> folder =
        orrindale::FolderOfPath(orrindale::app::PathFromQString(picker.pathName()));
    // A failure becomes an empty string. Each row of pathRules expects a folder that is not empty,
    // so a failure cannot pass unnoticed.
    return folder ? orrindale::app::TextFromPath(*folder) : QString();
}

}  // namespace

// The first four columns are steps, applied from left to right: choose, retype, cancel a browse.
// The last two are the results expected after them.
void TestPathPicker::pathRules_data() {
    QTest::addColumn<QString>("chosen");  // empty: no file chosen
    QTest::addColumn<bool>("typed");      // then the whole text retyped
    QTest::addColumn<QString>("typedText");
    QTest::addColumn<bool>("cancelledBrowse");  // then a browse cancelled
    QTest::addColumn<QString>("pathName");
    QTest::addColumn<QString>("pathFolder");

    const QString cwd = QDir::currentPath();
    // An empty path gives the parent of the current directory, not the current directory itself.
    // The row for a cleared picker expects the same, so a choice that was wiped out has no effect
    // on the folder.
    QTest::newRow("fresh picker") << "" << false << "" << false << "" << ParentOfCurrentDir();
    QTest::newRow("chosen file") << kChosen << false << "" << false << kChosen << "/data";
    QTest::newRow("chosen, then cleared")
        << kChosen << true << "" << false << "" << ParentOfCurrentDir();
    // Text that differs from the choice only in letter case still means the chosen file:
    // "/DATA/List.TXT" gives back "/data/list.txt", in the spelling that was chosen.
    QTest::newRow("chosen, then retyped in other case")
        << kChosen << true << "/DATA/List.TXT" << false << kChosen << "/data";
    QTest::newRow("chosen, then another path typed")
        << kChosen << true << "/data/other.txt" << false << "/data/other.txt"
        << "/data";
    QTest::newRow("cancelled browse keeps the choice")
        << kChosen << false << "" << true << kChosen << "/data";
    // Spaces at either end belong to the name and must not be trimmed. A bare name lies in the
    // current directory, unlike an empty one.
    QTest::newRow("typed, spaces kept")
        << "" << true << "  my list.txt " << false << "  my list.txt " << cwd;
    // The path name stays relative as typed. Just the folder is made absolute: from /home/build it
    // is /home/build/lists.
    QTest::newRow("typed relative path")
        << "" << true << "lists/payees.txt" << false << "lists/payees.txt" << cwd + "/lists";
    // With a separator at the end the whole path is the folder, so the result is /data/work and
    // not /data.
    QTest::newRow("typed path ending in a separator")
        << "" << true << "/data/work/" << false << "/data/work/"
        << "/data/work";
    // The folder of a file at the root stays "/" and does not shrink to an empty string.
    QTest::newRow("typed file at the root") << "" << true << "/payees.txt" << false << "/payees.txt"
                                            << "/";
}

void TestPathPicker::pathRules() {
    QFETCH(QString, chosen);
    QFETCH(bool, typed);
    QFETCH(QString, typedText);
    QFETCH(bool, cancelledBrowse);
    QFETCH(QString, pathName);
    QFETCH(QString, pathFolder);

    PathPicker picker;
    QLineEdit* edit = picker.findChild<QLineEdit*>();
    if (!chosen.isEmpty()) {
        // Lives only in this block, so it is gone before the block for the cancelled browse makes
        // its own.
        const FileDialogAnswerer answerer([&](QFileDialog*) { return chosen; });
        QCOMPARE(picker.browse(), PathPicker::BrowseAnswer::kChosen);
        QCOMPARE(edit->text(), chosen);
        QCOMPARE(edit->selectedText(), chosen);
    }
    if (typed) {
        // Selecting and deleting first matters when typedText is empty: keyClicks then sends
        // nothing, and the old text would stay.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typedText);
        QCOMPARE(edit->text(), typedText);
    }
    if (cancelledBrowse) {
        const FileDialogAnswerer answerer([](QFileDialog*) { return QString(); });
        QCOMPARE(picker.browse(), PathPicker::BrowseAnswer::kCancelled);
        // Compares with the chosen path, so a row that both retypes and cancels would need another
        // expected text here.
        QCOMPARE(edit->text(), chosen);
    }

    QCOMPARE(picker.pathName(), pathName);
    QCOMPARE(FolderOfPicked(picker), pathFolder);
}

void TestPathPicker::everyWayToBrowseAsksTheChooser() {
    QWidget window;
    auto* picker = new PathPicker(&window);
    picker->setGeometry(10, 10, 300, 24);
    // An empty answer counts as a cancelled dialog, so the picker's text stays the same and the
    // test can simply count how often it was asked.
    const FileDialogAnswerer answerer([](QFileDialog*) { return QString(); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(picker->findChild<QLineEdit*>(), Qt::Key_Return);
    // The count runs on through the test: Return and keypad Enter in the box, a click on the
    // button, then Space and Return on it, five in all.
    QCOMPARE(answerer.asked, 1);
    // The dialog belongs to the top window, not to the picker inside it.
    QCOMPARE(answerer.owner, &window);
    QTest::keyClick(picker->findChild<QLineEdit*>(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(answerer.asked, 2);

    QTest::mouseClick(BrowseButtonOf(picker), Qt::LeftButton);
    QCOMPARE(answerer.asked, 3);
    // A click leaves the window's focus on the button, where Space and Enter
    // browse too. (The window itself is active again once the window manager
    // gives it back from the dialog, which the offscreen platform never does.)
    QCOMPARE(window.focusWidget(), BrowseButtonOf(picker));
    QTest::keyClick(BrowseButtonOf(picker), Qt::Key_Space);
    QCOMPARE(answerer.asked, 4);
    QTest::keyClick(BrowseButtonOf(picker), Qt::Key_Return);
    QCOMPARE(answerer.asked, 5);
}

void TestPathPicker::secondBrowseWhileOpenIsRefused() {
    PathPicker picker;
    // Starts as kChosen so that kCancelled below can only have come from the inner call.
    PathPicker::BrowseAnswer nested = PathPicker::BrowseAnswer::kChosen;
    // Browses again from within the dialog's answer, while the first browse is still waiting for
    // it. Without the guard the two would call each other without end.
    const FileDialogAnswerer answerer([&](QFileDialog*) {
        nested = picker.browse();
        return kChosen;
    });

    QCOMPARE(picker.browse(), PathPicker::BrowseAnswer::kChosen);
    QCOMPARE(nested, PathPicker::BrowseAnswer::kCancelled);
    // Still one: the second browse was refused without opening a dialog, and the first one's
    // choice took effect as usual.
    QCOMPARE(answerer.asked, 1);
    QCOMPARE(picker.pathName(), kChosen);
}

void TestPathPicker::focusSelectsTheWholeTextAndLeavingClearsIt() {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* picker = new PathPicker(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(picker);
    {
        // Gives the picker some text to select. The answerer is dropped before the clicks below,
        // which are not meant to browse.
        const FileDialogAnswerer answerer([](QFileDialog*) { return kChosen; });
        QCOMPARE(picker->browse(), PathPicker::BrowseAnswer::kChosen);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Choosing a file leaves the text selected. Moving the focus away and deselecting makes sure
    // that the selection seen later comes from the click.
    other->setFocus();
    picker->findChild<QLineEdit*>()->deselect();

    QTest::mouseClick(picker->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(5, 5));
    // Retried for a while, since the selection may be made only after the click has been handled.
    QTRY_COMPARE(picker->findChild<QLineEdit*>()->selectedText(), kChosen);
    QTest::mouseClick(other, Qt::LeftButton);
    QVERIFY(!picker->findChild<QLineEdit*>()->hasSelectedText());
}

void TestPathPicker::filterShowsAllFilesAndMatchesFilesWithoutExtension() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // README has no dot, so a literal reading of "*.*" would leave it out. Both files must be
    // listed.
    for (const char* name : {"README", "payees.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The same dialog the picker opens, in Qt's own widgets so that it can be
    // looked into without running it.
    QFileDialog dialog(nullptr, QString(), dir.path(), AllFilesFilter());
    dialog.setOptions(kFileDialogOptions | QFileDialog::DontUseNativeDialog);
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    // The combo box and the model are found inside Qt's own dialog, so they are checked for null
    // before use.
    QVERIFY(types != nullptr);
    QCOMPARE(types->currentText(), QStringLiteral("All Files (*.*)"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    // QFileSystemModel reads folders in the background. The count may start at zero, hence the
    // retry.
    QTRY_COMPARE(model->rowCount(model->index(dir.path())), 2);
}

void TestPathPicker::droppedFilesGiveTheFirstPath_data() {
    QTest::addColumn<QString>("target");  // "edit" or "button": where the drop lands
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");      // text/plain that the drag carries as well
    QTest::addColumn<QString>("pathName");  // empty: the drop is refused

    const QUrl list = QUrl::fromLocalFile(QStringLiteral("/data/my lists/payees.txt"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/data/other.txt"));
    const QString listPath = QStringLiteral("/data/my lists/payees.txt");
    // The drag carries the URL as plain text too. The picker must take the local path from the URL
    // and not insert the "file:" text, as a plain edit box might.
    QTest::newRow("one file on the edit box")
        << "edit" << QList<QUrl>{list} << list.toString() << listPath;
    QTest::newRow("one file on the button") << "button" << QList<QUrl>{list} << "" << listPath;
    QTest::newRow("several files: the first")
        << "edit" << QList<QUrl>{list, other} << "" << listPath;
    QTest::newRow("unicode name") << "edit"
                                  << QList<QUrl>{QUrl::fromLocalFile(
                                         QStringLiteral("/data/caf\u00e9/\u65e5.txt"))}
                                  << "" << QStringLiteral("/data/caf\u00e9/\u65e5.txt");
    // A QLineEdit by itself takes dropped text, so this row shows that the picker turns it away
    // even when it looks like a path.
    QTest::newRow("text is refused") << "edit" << QList<QUrl>{} << "/data/list.txt"
                                     << "";
    QTest::newRow("a web link is refused")
        << "edit" << QList<QUrl>{QUrl(QStringLiteral("https://example.com/list.txt"))} << ""
        << "";
    // Only the first URL decides: the local file after the link does not save the drop.
    QTest::newRow("a web link first is refused")
        << "edit" << QList<QUrl>{QUrl(QStringLiteral("https://example.com/list.txt")), list} << ""
        << "";
}

void TestPathPicker::droppedFilesGiveTheFirstPath() {
    QFETCH(QString, target);
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QString, pathName);

    QWidget window;
    auto* picker = new PathPicker(&window);
    picker->setGeometry(10, 10, 300, 24);
    window.show();
    // Being exposed is enough here, because the events below are sent directly and do not depend
    // on which window is active.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Something typed first, which a drop replaces and a refused one keeps.
    QTest::keyClicks(picker->findChild<QLineEdit*>(), QStringLiteral("typed.txt"));

    QMimeData data;
    // Setting an empty list would still add the URL format to the data, and the drag would no
    // longer be text alone.
    if (!urls.isEmpty()) {
        data.setUrls(urls);
    }
    if (!text.isEmpty()) {
        data.setText(text);
    }
    // The events go to the window, as the platform sends them, so that the
    // window finds the widget under the drop as it would for a real one.
    QWidget* landing = target == "edit" ? static_cast<QWidget*>(picker->findChild<QLineEdit*>())
                                        : static_cast<QWidget*>(BrowseButtonOf(picker));
    // The event goes to the window, so the centre of the target widget is given in window
    // coordinates.
    const QPointF at = landing->mapTo(&window, landing->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // The enter has to precede the drop: it is when the window finds the widget under the pointer,
    // to which it later hands the drop.
    QApplication::sendEvent(window.windowHandle(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &drop);

    const bool taken = !pathName.isEmpty();
    // Refusal must show at the enter already, which gives the user the right cursor, and again at
    // the drop.
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(drop.isAccepted(), taken);
    const QString shown = taken ? pathName : QStringLiteral("typed.txt");
    QCOMPARE(picker->findChild<QLineEdit*>()->text(), shown);
    QCOMPARE(picker->pathName(), shown);
    if (taken) {
        QCOMPARE(picker->findChild<QLineEdit*>()->selectedText(), pathName);
        // Retyped in other letter case, the dropped path is still the one given.
        picker->findChild<QLineEdit*>()->setText(pathName.toUpper());
        // The capitals must lead back to the dropped spelling, as they do for a chosen file. In
        // the unicode row this includes the accented letter, so matching plain ASCII letters would
        // not be enough.
        QCOMPARE(picker->pathName(), pathName);
    }
}

// The tests use widgets, so this has to set up a full QApplication before any picker is built.
QTEST_MAIN(TestPathPicker)
#include "path_picker_test.moc"
