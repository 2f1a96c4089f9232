// Conversions through UTF-8, the encoding of every string outside the window.
#include "qt_text.h"

#include <QByteArray>
#include <string>

#include "base/file_error.h"

namespace orrindale::app {

QString TextFromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path PathFromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

QString TextFromPath(const std::filesystem::path& path) {
    return TextFromUtf8(PathText(path));
}

}  // namespace orrindale::app
