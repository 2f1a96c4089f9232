// The application icon: the shared art set pixel by pixel at 16 pixels, drawn
// on a 16-unit grid at 32 pixels and up, so that every size stays crisp.
#include "app_icon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "qt_colour.h"
#include "window/icon_art.h"

namespace orrindale::app {

namespace {

const QColor kOutline = QtColour(window::kIconOutline);
const QColor kPaper = QtColour(window::kIconPaper);
const QColor kFold = QtColour(window::kIconFold);
const QColor kRecord = QtColour(window::kIconRecord);
const QColor kSeal = QtColour(window::kIconSeal);
const QColor kTick = QtColour(window::kIconTick);

void PaintSmallIcon(QPainter& painter) {
    const auto& art = window::kSmallIconArt;
    for (std::size_t y = 0; y < art.size(); ++y) {
        for (std::size_t x = 0; x < art[y].size(); ++x) {
            if (const std::optional<window::RgbColour> colour = window::IconArtColour(art[y][x])) {
                painter.fillRect(static_cast<int>(x), static_cast<int>(y), 1, 1, QtColour(*colour));
            }
        }
    }
}

}  // namespace

// The same design at 32 pixels and up: a sheet of paper with a folded corner,
// a few record lines, and a green seal with a white tick at its lower right,
// drawn on a 16-unit grid scaled to `size` pixels.
void PaintAppIcon(QPainter& painter, int size) {
    if (size <= 16) {
        PaintSmallIcon(painter);
        return;
    }
    const qreal unit = size / 16.0;
    auto at = [unit](qreal x, qreal y) { return QPointF(x * unit, y * unit); };
    auto cells = [at](qreal x, qreal y, qreal width, qreal height) {
        return QRectF(at(x, y), at(x + width, y + height)).toRect();
    };

    // Outlines one pixel wide (two from 64 pixels up), drawn on pixel centres.
    const qreal pen = std::max(1.0, std::floor(unit / 2));
    const qreal inset = pen / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOutline, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(kPaper);
    const qreal left = 2 * unit + inset;
    const qreal right = 14 * unit - inset;
    const qreal bottom = 16 * unit - inset;
    const qreal foldX = 10 * unit;
    const qreal foldY = 4 * unit;
    painter.drawPolygon(
        QPolygonF({QPointF(left, inset), QPointF(foldX, inset), QPointF(right, foldY),
                   QPointF(right, bottom), QPointF(left, bottom)}));
    painter.setBrush(kFold);
    painter.drawPolygon(
        QPolygonF({QPointF(foldX, inset), QPointF(foldX, foldY), QPointF(right, foldY)}));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRecord);
    for (const qreal y : {5.5, 8.0, 10.5}) {
        painter.drawRect(cells(4, y, 7.5, 1.5));
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOutline, pen));
    painter.setBrush(kSeal);
    const QRectF seal(at(8, 9), at(16, 16.5));
    painter.drawEllipse(seal.adjusted(inset, inset, -inset, -inset));
    painter.setPen(QPen(kTick, unit * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = seal.center();
    QPainterPath tick;
    tick.moveTo(centre + at(-2.1, 0.1));
    tick.lineTo(centre + at(-0.6, 1.6));
    tick.lineTo(centre + at(2.1, -1.4));
    painter.drawPath(tick);
}

QPixmap AppIconPixmap(int size, int scale) {
    QPixmap pixmap(size * scale, size * scale);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        PaintAppIcon(painter, size * scale);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 32}) {
        icon.addPixmap(AppIconPixmap(size, 1));
        icon.addPixmap(AppIconPixmap(size, 2));
    }
    return icon;
}

}  // namespace orrindale::app
