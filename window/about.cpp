// The about box's version line and the template that shows it.
#include "window/about.h"

#include "base/orrindale_config.h"

namespace orrindale::window {

std::string VersionLine() {
    const std::string_view version = config::kVersion;
    std::size_t end = version.find('.');
    if (end != std::string_view::npos) {
        end = version.find('.', end + 1);
    }
    return "Orrindale Version " + std::string(version.substr(0, end));
}

std::array<ControlTemplate, kAboutControls.size()> AboutControls(std::string_view versionLine) {
    std::array<ControlTemplate, kAboutControls.size()> controls = kAboutControls;
    controls[kAboutVersionLine].text = versionLine;
    return controls;
}

}  // namespace orrindale::window
