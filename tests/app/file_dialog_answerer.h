// Answers the file-open dialogs that a picker opens, as a user would, so that
// tests drive the picker's real file dialog: Qt's own, never the desktop's.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

namespace orrindale::app {

// While it lives, every file dialog that opens is noted and then closed: with
// a choice of the path that `answer` gives for it, or cancelled when that is
// empty. It watches every 10 ms, from the event loop that the dialog runs.
class FileDialogAnswerer : public QObject {
public:
    using Answer = std::function<QString(QFileDialog* dialog)>;

    explicit FileDialogAnswerer(Answer answer) : m_answer(std::move(answer)) {
        // The desktop's dialog (GTK's, a portal's) can't be found or answered.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        connect(&m_timer, &QTimer::timeout, this, &FileDialogAnswerer::AnswerOpenDialog);
        m_timer.start(10);
    }

    int asked = 0;             // dialogs answered
    QWidget* owner = nullptr;  // the last one's parent

private:
    void AnswerOpenDialog() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        ++asked;
        owner = dialog->parentWidget();
        const QString path = m_answer(dialog);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the dialog's name box, as a user types a full path; done
        // (public in QDialog) rather than accept, which would insist that the
        // file exists.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            dialog->reject();
            return;
        }
        name->setText(path);
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    }

    Answer m_answer;
    QTimer m_timer;
};

}  // namespace orrindale::app
