// Dialog units from font metrics, and the dialog font itself.
#include "dialog_units.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

#include "qt_text.h"

namespace orrindale::app {

using window::ControlKind;
using window::ControlTemplate;

namespace {

constexpr const char* kTemplateFontFamily = "MS Sans Serif";
constexpr int kTemplateFontPoints = 8;
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Must equal the number of letters in kAlphabet, since it divides their total advance into an
// average.
constexpr int kAlphabetLength = 52;
// Small steps keep the widened window as close to the font's own units as can be.
constexpr qreal kFitStep = 0.05;
// Bounds the search in FitTexts, which ends here even if some text still doesn't fit.
constexpr qreal kMostWidening = 2.0;

// The height that one line of a label takes in `font`, as QLabel lays it out:
// at some sizes a few pixels more than the font's own height, which would
// leave a one-line label too low for its text.
int LineHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect line = metrics.boundingRect(QRect(0, 0, 1000, 0), Qt::AlignLeft | Qt::TextWordWrap,
                                            QStringLiteral("Ag"));
    return std::max(metrics.height(), line.height());
}

}  // namespace

QFont DialogFont() {
    if (QFontDatabase::hasFamily(kTemplateFontFamily)) {
        return QFont(kTemplateFontFamily, kTemplateFontPoints);
    }
    return QApplication::font("QDialog");
}

DialogUnits::DialogUnits(const QFont& font)
    : m_baseX(QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(kAlphabet)) /
              kAlphabetLength),
      m_baseY(LineHeight(font)) {}

void DialogUnits::fitTexts(const QFont& font, std::span<const ControlTemplate> controls) {
    const qreal widest = m_baseX * kMostWidening;
    while (!textsFit(font, controls) && m_baseX < widest) {
        m_baseX += kFitStep;
    }
}

bool DialogUnits::textsFit(const QFont& font, std::span<const ControlTemplate> controls) const {
    const QFontMetrics metrics(font);
    for (const ControlTemplate& control : controls) {
        if (control.kind != ControlKind::kStatic || control.text.empty()) {
            continue;
        }
        const QRect box = mapDialogRect(control);
        const QString text = TextFromUtf8(control.text);
        // The same measure that QLabel lays its word-wrapped plain text out by.
        const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 0),
                                                  Qt::AlignLeft | Qt::TextWordWrap, text);
        if (needed.width() > box.width() || needed.height() > box.height()) {
            return false;
        }
    }
    return true;
}

QRect DialogUnits::mapDialogRect(int x, int y, int width, int height) const {
    const int left = mapX(x);
    const int top = mapY(y);
    return QRect(left, top, mapX(x + width) - left, mapY(y + height) - top);
}

QRect DialogUnits::mapDialogRect(const ControlTemplate& control) const {
    return mapDialogRect(control.x, control.y, control.width, control.height);
}

QSize DialogUnits::mapDialogSize(int width, int height) const {
    return QSize(mapX(width), mapY(height));
}

int DialogUnits::mapX(int du) const {
    return static_cast<int>(std::lround(du * m_baseX / 4));
}

int DialogUnits::mapY(int du) const {
    return static_cast<int>(std::lround(du * m_baseY / 8));
}

}  // namespace orrindale::app
