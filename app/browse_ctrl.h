// CBrowseCtrl: the path picker, an edit box with a browse button at its right end.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QMimeData;
class QToolButton;

namespace orrindale::app {

// The file dialog's one filter. It shows "All Files (*.*)" but matches every
// file, including files without an extension, which "*.*" misses on Linux.
inline constexpr const char* kAllFilesFilter = "All Files (*.*) (*)";
// Hiding the filter's details shows its name alone, "All Files (*.*)".
inline constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::HideNameFilterDetails;

// The user names a file either by typing its path or by choosing it in the
// file-open dialog. The jobs read the picker only through GetPathName and
// GetPathFolder. Enter anywhere in the picker browses and never reaches the
// dialog; the browse button takes the focus only when it is clicked. Files
// dragged from a file manager can be dropped anywhere on the picker.
class CBrowseCtrl : public QWidget {
    Q_OBJECT

public:
    // Asks the user for a file, with `owner` as the dialog's parent. Returns
    // the chosen file's full path, or an empty text when the user cancels.
    using Chooser = std::function<QString(QWidget* owner)>;

    enum class BrowseAnswer { kChosen, kCancelled };

    static constexpr int kButtonWidth = 16 + 11;  // pixels: the glyph and its margins

    explicit CBrowseCtrl(QWidget* parent = nullptr);

    // The path as the edit box shows it: the typed text when the user has
    // typed since the last choice and it differs from the chosen path when
    // letters are compared without regard to case; otherwise the chosen path,
    // or an empty text before any choice.
    QString GetPathName() const;

    // The folder of GetPathName's path: made absolute against the current
    // directory, its last component dropped. Empty when the path can't be made
    // absolute; an empty path gives the parent of the current directory.
    QString GetPathFolder() const;

    // Opens the file dialog. A choice replaces the picker's path and shows it
    // selected; a cancel changes nothing. Refused with kCancelled while this
    // picker's dialog is already open.
    BrowseAnswer Browse();

    // The local path of the first of the files that `data` carries, as a drop
    // on the picker would take it; empty when `data` carries no URL or its
    // first URL is not a local file (dragged text, a web link).
    static QString DroppedPath(const QMimeData* data);

    // Replaces the file dialog, for tests. The default is the platform's
    // file-open dialog with kAllFilesFilter.
    void SetChooser(Chooser chooser);

    QSize sizeHint() const override;

    QLineEdit* EditBox() const { return m_edit; }
    QToolButton* BrowseButton() const { return m_button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A drop of one or more files is taken as a choice of the first one, just
    // as if it had been chosen in the file dialog; any other drop is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnTextChanged(const QString& text);
    // Makes `path` the picker's choice: shown in the edit box, all selected.
    void TakeChoice(const QString& path);

    QLineEdit* m_edit;
    QToolButton* m_button;
    Chooser m_chooser;
    QString m_result;         // full path of the last file chosen, empty before any
    QString m_typedText;      // the edit box's text as last typed
    bool m_typed = true;      // typed since the last choice
    bool m_browsing = false;  // this picker's file dialog is open
};

}  // namespace orrindale::app
