// Text between Qt's QString and the UTF-8 strings and paths of the jobs.
#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

namespace orrindale::app {

QString TextFromUtf8(std::string_view text);

// The path that `text` names, with no change to its characters; empty text
// gives an empty path.
std::filesystem::path PathFromQString(const QString& text);

// `path` as the window shows it.
QString TextFromPath(const std::filesystem::path& path);

}  // namespace orrindale::app
