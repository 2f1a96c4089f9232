// PathPicker: the path picker, an edit box with a browse button at its right end.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace orrindale::app {

// The file dialog's one filter. It shows window::kAllFilesFilterName but
// matches every file, including files without an extension, which "*.*"
// misses on Linux.
QString AllFilesFilter();
// Hiding the filter's details shows its name alone.
inline constexpr QFileDialog::Options kFileDialogOptions = QFileDialog::HideNameFilterDetails;

// The user names a file either by typing its path or by choosing it in the
// file-open dialog. The jobs read the picker only through pathName. Enter
// anywhere in the picker browses and never reaches the dialog; the browse
// button takes the focus only when it is clicked. Files dragged from a file
// manager can be dropped anywhere on the picker. The browse button is
// window::kBrowseButtonWidth dialog units wide, in the picker's font.
class PathPicker : public QWidget {
    Q_OBJECT

public:
    enum class BrowseAnswer { kChosen, kCancelled };

    explicit PathPicker(QWidget* parent = nullptr);

    // The path as the edit box shows it: the typed text when the user has
    // typed since the last choice and it differs from the chosen path when
    // letters are compared without regard to case; otherwise the chosen path,
    // or an empty text before any choice.
    QString pathName() const;

    // Opens the file dialog (the platform's file-open dialog with
    // AllFilesFilter, its parent the picker's window) in the folder of the
    // path in the box, else of the partner's (window::BrowseFolder). A choice
    // replaces the picker's path and shows it selected; a cancel changes
    // nothing. Refused with kCancelled while this picker's dialog is already
    // open.
    BrowseAnswer browse();

    // The other picker of the window, whose folder the file dialog opens in
    // when this one names none. May be null.
    void setPartner(const PathPicker* partner) { m_partner = partner; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A drop of one or more files is taken as a choice of the first one, just
    // as if it had been chosen in the file dialog; any other drop is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onTextChanged(const QString& text);
    // Makes `path` the picker's choice: shown in the edit box, all selected.
    void takeChoice(const QString& path);
    // The browse button's width in pixels, from the picker's font.
    int buttonWidth() const;

    QLineEdit* m_edit;
    QToolButton* m_button;
    QString m_result;         // full path of the last file chosen, empty before any
    QString m_typedText;      // the edit box's text as last typed
    bool m_typed = true;      // typed since the last choice
    bool m_browsing = false;  // this picker's file dialog is open
    const PathPicker* m_partner = nullptr;
};

}  // namespace orrindale::app
