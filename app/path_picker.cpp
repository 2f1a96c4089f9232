// The path picker: typed-text bookkeeping, the file dialog and the folder glyph.
#include "path_picker.h"

#include <QColor>
#include <QDropEvent>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "dialog_units.h"
#include "qt_text.h"
#include "window/jobs.h"
#include "window/resources.h"

namespace orrindale::app {

namespace {

constexpr int kGlyphSize = 16;

// A closed folder on the 16-pixel grid: black outline, yellow body, a white
// light edge at top and left, an olive shade at bottom and right. A disabled
// picker shows it in greys.
QPixmap FolderGlyph(bool enabled, int scale) {
    const QColor outline = enabled ? QColor(0, 0, 0) : QColor(128, 128, 128);
    const QColor shade = enabled ? QColor(128, 128, 0) : QColor(128, 128, 128);
    const QColor body = enabled ? QColor(255, 255, 0) : QColor(192, 192, 192);
    const QColor light(255, 255, 255);

    QPixmap pixmap(kGlyphSize * scale, kGlyphSize * scale);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
        auto cells = [&painter](int x, int y, int width, int height, const QColor& colour) {
            painter.fillRect(x, y, width, height, colour);
        };
        // Tab.
        cells(2, 2, 5, 1, outline);
        cells(1, 3, 1, 1, outline);
        cells(7, 3, 1, 1, outline);
        cells(2, 3, 5, 1, body);
        // Body with its outline.
        cells(1, 4, 14, 1, outline);
        cells(1, 4, 1, 10, outline);
        cells(14, 4, 1, 10, outline);
        cells(1, 13, 14, 1, outline);
        cells(2, 5, 12, 8, body);
        // Light at top and left, shade at bottom and right.
        cells(2, 5, 12, 1, light);
        cells(2, 5, 1, 8, light);
        cells(3, 12, 11, 1, shade);
        cells(13, 6, 1, 7, shade);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIcon FolderIcon() {
    QIcon icon;
    for (const int scale : {1, 2}) {
        icon.addPixmap(FolderGlyph(true, scale), QIcon::Normal);
        icon.addPixmap(FolderGlyph(false, scale), QIcon::Disabled);
    }
    return icon;
}

QString ChooseWithFileDialog(QWidget* owner, const QString& folder) {
    return QFileDialog::getOpenFileName(owner, QString(), folder, AllFilesFilter(), nullptr,
                                        kFileDialogOptions);
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The local path of the first of the files that `data` carries, as a drop on
// the picker takes it; empty when `data` carries no URL or its first URL is
// not a local file (dragged text, a web link).
QString DroppedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        return {};
    }
    return urls.first().toLocalFile();
}

}  // namespace

QString AllFilesFilter() {
    return TextFromUtf8(window::kAllFilesFilterName) + QStringLiteral(" (*)");
}

PathPicker::PathPicker(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &PathPicker::onTextChanged);
    // Drops anywhere on the picker come to the picker itself: the edit box
    // would otherwise take a file as the text of its URL, and take any
    // dragged text, which is never a file the user meant.
    setAcceptDrops(true);
    m_edit->setAcceptDrops(false);

    m_button->setIcon(FolderIcon());
    m_button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    m_button->setToolTip(tr("Browse"));
    m_button->setFocusPolicy(Qt::ClickFocus);
    m_button->installEventFilter(this);
    connect(m_button, &QToolButton::pressed, m_edit, &QLineEdit::deselect);
    connect(m_button, &QToolButton::clicked, this, [this] { browse(); });
}

QString PathPicker::pathName() const {
    if (m_typed && QString::compare(m_typedText, m_result, Qt::CaseInsensitive) != 0) {
        return m_typedText;
    }
    return m_result;
}

PathPicker::BrowseAnswer PathPicker::browse() {
    if (m_browsing) {
        return BrowseAnswer::kCancelled;
    }
    m_browsing = true;
    const std::filesystem::path folder = window::BrowseFolder(
        pathName().toUtf8().toStdString(),
        m_partner != nullptr ? m_partner->pathName().toUtf8().toStdString() : std::string());
    const QString chosen = ChooseWithFileDialog(window(), TextFromPath(folder));
    BrowseAnswer answer = BrowseAnswer::kCancelled;
    if (!chosen.isEmpty()) {
        takeChoice(chosen);
        answer = BrowseAnswer::kChosen;
    }
    m_browsing = false;
    return answer;
}

void PathPicker::takeChoice(const QString& path) {
    m_result = path;
    m_edit->setText(path);
    m_edit->selectAll();
    // After setText, whose change would otherwise count as typing.
    m_typed = false;
    m_typedText = path;
}

void PathPicker::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedPath(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void PathPicker::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedPath(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void PathPicker::dropEvent(QDropEvent* event) {
    const QString path = DroppedPath(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    takeChoice(path);
    event->acceptProposedAction();
}

void PathPicker::onTextChanged(const QString& text) {
    // The text that a choice writes into the edit box is not typing.
    if (m_browsing) {
        return;
    }
    m_typedText = text;
    m_typed = true;
}

bool PathPicker::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_edit || watched == m_button) && IsEnter(event)) {
        // Browse here, so that Enter never reaches the dialog as its default command.
        browse();
        return true;
    }
    if (watched == m_edit && event->type() == QEvent::FocusIn) {
        // After the event, so that the click that brought the focus doesn't
        // put the cursor in place of the selection.
        QTimer::singleShot(0, m_edit, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

int PathPicker::buttonWidth() const {
    return DialogUnits(font()).mapDialogSize(window::kBrowseButtonWidth, 0).width();
}

QSize PathPicker::sizeHint() const {
    const QSize edit = m_edit->sizeHint();
    return QSize(edit.width() + buttonWidth(), edit.height());
}

void PathPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int button = std::min(buttonWidth(), width());
    m_button->setGeometry(width() - button, 0, button, height());
    m_edit->setGeometry(0, 0, width() - button, height());
}

}  // namespace orrindale::app
