// A window that fits its screen: on a small screen at a large scale (a
// 1366 by 768 laptop at 125%) the dialog's font is made smaller until the
// whole layout fits above the taskbar, so that no control is cut off.
#pragma once

#include <functional>

namespace orrindale::window {

// The smallest the dialog's font goes: smaller than this no text reads.
inline constexpr double kSmallestDialogPoints = 6.0;

// The largest size of the dialog's font, from `points` down by `step`, for
// which `fits` (the dialog laid out in a font of that size fits its screen's
// work area) holds; kSmallestDialogPoints when none does.
double FittingPointSize(double points, double step, const std::function<bool(double points)>& fits);

}  // namespace orrindale::window
