// Shrinking the dialog's font until the window fits its screen.
#include "window/screen_fit.h"

namespace orrindale::window {

double FittingPointSize(double points, double step,
                        const std::function<bool(double points)>& fits) {
    for (double size = points; size >= kSmallestDialogPoints; size -= step) {
        if (fits(size)) {
            return size;
        }
    }
    return kSmallestDialogPoints;
}

}  // namespace orrindale::window
