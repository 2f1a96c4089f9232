// orrindale-icons: writes the application icon in the layout of the desktop's
// hicolor icon theme, painted by the same code as the window's own icon, so the
// menu, the task bar and the window show one picture.
//   orrindale-icons FOLDER
// writes FOLDER/hicolor/<N>x<N>/apps/orrindale.png for N = 16 to 256 and
// FOLDER/hicolor/scalable/apps/orrindale.svg. Needs no display.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextStream>
#include <array>

#include "app_icon.h"

namespace {

// The sizes the theme's menus and docks ask for most, all multiples of the
// 16-pixel grid the art is drawn on.
constexpr std::array kPngSizes = {16, 32, 48, 64, 128, 256};
// The scalable icon is the drawing at its largest size, as vectors.
constexpr int kSvgSize = 256;

bool Fail(const QString& message) {
    QTextStream(stderr) << "orrindale-icons: " << message << "\n";
    return false;
}

QString AppsFolder(const QString& root, const QString& sizeName) {
    return root + "/hicolor/" + sizeName + "/apps";
}

bool WritePng(const QString& root, int size) {
    const QString folder = AppsFolder(root, QStringLiteral("%1x%1").arg(size));
    if (!QDir().mkpath(folder)) {
        return Fail("could not make the folder \"" + folder + "\"");
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        orrindale::app::PaintAppIcon(painter, size);
    }
    const QString file = folder + "/orrindale.png";
    return image.save(file, "PNG") || Fail("could not write \"" + file + "\"");
}

bool WriteSvg(const QString& root) {
    const QString folder = AppsFolder(root, QStringLiteral("scalable"));
    if (!QDir().mkpath(folder)) {
        return Fail("could not make the folder \"" + folder + "\"");
    }
    const QString file = folder + "/orrindale.svg";
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle(QStringLiteral("Orrindale"));
    svg.setDescription(QStringLiteral("A TIN list with a green seal: the Orrindale icon"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return Fail("could not write \"" + file + "\"");
    }
    orrindale::app::PaintAppIcon(painter, kSvgSize);
    return painter.end() || Fail("could not write \"" + file + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        QTextStream(stderr) << "Usage: orrindale-icons FOLDER\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : kPngSizes) {
        if (!WritePng(root, size)) {
            return 1;
        }
    }
    return WriteSvg(root) ? 0 : 1;
}
