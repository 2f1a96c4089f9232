// Labels show their text as it is: no rich text, no mnemonics, and the runs of
// spaces kept.
#include "template_controls.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "app_icon.h"
#include "qt_text.h"

namespace orrindale::app {

using window::ControlKind;
using window::ControlTemplate;

namespace {

// The icon as large as fits `place`, in whole steps of 16 pixels.
QPixmap PictureFor(const QRect& place, qreal devicePixelRatio) {
    const int side = std::min(place.width(), place.height());
    return AppIconPixmap(16 * std::max(1, side / 16), devicePixelRatio >= 2 ? 2 : 1);
}

QWidget* CreateWidget(const ControlTemplate& control, const QRect& place, QWidget* dialog) {
    switch (control.kind) {
        case ControlKind::kStatic: {
            auto* label = new QLabel(dialog);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setText(TextFromUtf8(control.text));
            return label;
        }
        case ControlKind::kPicture: {
            auto* picture = new QLabel(dialog);
            picture->setAlignment(Qt::AlignCenter);
            picture->setPixmap(PictureFor(place, dialog->devicePixelRatioF()));
            return picture;
        }
        case ControlKind::kGroupBox: {
            // An etched frame, as a group box without a caption draws.
            auto* frame = new QFrame(dialog);
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            return frame;
        }
        case ControlKind::kPicker:
        case ControlKind::kPushButton:
        case ControlKind::kProgress:
        case ControlKind::kLink:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

QWidget* CreateTemplateControl(const ControlTemplate& control, const QRect& place,
                               QWidget* dialog) {
    QWidget* widget = CreateWidget(control, place, dialog);
    if (widget != nullptr) {
        widget->setGeometry(place);
    }
    return widget;
}

}  // namespace orrindale::app
