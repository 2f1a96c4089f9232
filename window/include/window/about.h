// The about box's texts: its version line, from the build's version, and its
// template with that line filled in.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "window/resources.h"

namespace orrindale::window {

// "Orrindale Version <major>.<minor>", from the build's version.
std::string VersionLine();

// kAboutControls with `versionLine` as the text of its version line. The
// templates point into `versionLine`, which must outlive them.
std::array<ControlTemplate, kAboutControls.size()> AboutControls(std::string_view versionLine);

}  // namespace orrindale::window
