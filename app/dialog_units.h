// Dialog units: the font-relative measure in which the dialog templates place
// their controls, so that a window keeps its proportions on any font and DPI.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <span>

#include "window/resources.h"

namespace orrindale::app {

// "MS Sans Serif" at 8 points where the system has it, else the platform's
// usual dialog font.
QFont DialogFont();

class DialogUnits {
public:
    // The base units of `font` as Windows computes them for a dialog: the
    // average width of the 52 letters A-Z and a-z, and the font's height (or
    // the height a line of a label takes, where that is more), in pixels. One horizontal dialog
    // unit is a quarter of the first, one vertical unit an eighth of the second.
    explicit DialogUnits(const QFont& font);

    // Widens the horizontal unit, if need be, until every static text of
    // `controls` fits its rectangle in `font`. Templates are drawn up for
    // "MS Sans Serif"; other fonts have wider spaces and punctuation for the
    // same average letter, and a text that no longer fits would be cut off.
    void fitTexts(const QFont& font, std::span<const window::ControlTemplate> controls);

    // Pixel rectangle of a template rectangle: its edges are mapped, so that
    // controls that touch in the template still touch.
    QRect mapDialogRect(int x, int y, int width, int height) const;
    QRect mapDialogRect(const window::ControlTemplate& control) const;
    QSize mapDialogSize(int width, int height) const;

private:
    int mapX(int du) const;
    int mapY(int du) const;
    bool textsFit(const QFont& font, std::span<const window::ControlTemplate> controls) const;

    qreal m_baseX;
    qreal m_baseY;
};

}  // namespace orrindale::app
