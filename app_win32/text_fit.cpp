// Measuring the static texts of the main dialog in its font, and making room
// for them in pixels, after the dialog manager has placed every control.
#include "text_fit.h"

#include <algorithm>

#include "dialog_template.h"
#include "platform/platform.h"
#include "window/jobs.h"
#include "window/resources.h"

namespace orrindale::win32 {
namespace {

// Gives each static text of a dialog the room it needs, in pixels. FitTexts lists every child's
// rectangle once, and WidenControl and Deepen then change that shared list and move the real
// windows to match, so a later text is fitted to the layout the earlier ones left. The dialog
// itself is sized last, from the final list.
struct Placed {
    HWND window;
    RECT rect;  // in the dialog's client coordinates
};

// Hidden children are listed too, so a control that is shown only later already has its room. The
// rectangles come in screen coordinates and are mapped as two corner points.
std::vector<Placed> Children(HWND dialog) {
    std::vector<Placed> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        children.push_back({child, rect});
    }
    return children;
}

// The picture is left out although its class may be Static, and the convert status is taken in
// whatever its class. A class name too long for the buffer is cut off and can't match.
bool IsStatic(HWND control) {
    wchar_t name[16] = L"";
    GetClassNameW(control, name, 16);
    const int id = GetDlgCtrlID(control);
    return (lstrcmpiW(name, L"Static") == 0 && id != kPictureId) || id == window::kConvertStatusId;
}

void Move(const Placed& placed) {
    // Without SWP_NOZORDER the null second argument would mean HWND_TOP, and each move would
    // change the order of the controls, which is also their tab order.
    SetWindowPos(placed.window, nullptr, placed.rect.left, placed.rect.top,
                 placed.rect.right - placed.rect.left, placed.rect.bottom - placed.rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Room between the controls, and from the dialog's edge: as a template keeps it.
RECT Margins(HWND dialog) {
    // Dialog units, turned into pixels of the dialog's font: `right` becomes the horizontal gap
    // and `bottom` the vertical one.
    RECT margins{0, 0, 4, 2};
    MapDialogRect(dialog, &margins);
    return margins;
}

// Grows the client area to hold `children` with the margin beyond.
void GrowDialog(HWND dialog, const std::vector<Placed>& children, const RECT& margins) {
    RECT client{};
    GetClientRect(dialog, &client);
    LONG right = client.right;
    LONG bottom = client.bottom;
    for (const Placed& child : children) {
        right = std::max(right, child.rect.right + margins.right);
        bottom = std::max(bottom, child.rect.bottom + margins.bottom);
    }
    if (right == client.right && bottom == client.bottom) {
        return;
    }
    RECT window{};
    GetWindowRect(dialog, &window);
    // SetWindowPos takes the outer size, so the growth of the client area is added to the window's
    // present size, which keeps the borders and caption out of the sum.
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + right - client.right,
                 window.bottom - window.top + bottom - client.bottom,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// Strict comparisons: rectangles that merely touch share no row.
bool SharesRows(const RECT& a, const RECT& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

bool SharesColumns(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right;
}

// One line: the text's width, the rest moved right when it needs more than
// the gap before its neighbour.
void WidenControl(std::vector<Placed>& children, std::size_t index, LONG width,
                  const RECT& margins) {
    const RECT old = children[index].rect;
    const LONG needed = old.left + width - old.right;
    if (needed <= 0) {
        return;
    }
    LONG neighbour = LONG_MAX;
    for (const Placed& other : children) {
        if (other.window != children[index].window && SharesRows(other.rect, old) &&
            other.rect.left >= old.right) {
            neighbour = std::min(neighbour, other.rect.left);
        }
    }
    const LONG room = neighbour == LONG_MAX ? 0 : neighbour - margins.right - old.right;
    if (needed > room && neighbour != LONG_MAX) {
        // A control from 10 to 60 that needs 70 pixels lacks 20. With a neighbour at 70 and a
        // margin of 6 the room is 4, so everything to the right shifts by 16: the neighbour starts
        // at 86, 6 beyond the new edge at 80. Room below zero counts as none, which keeps a gap
        // that was already tight.
        const LONG shift = needed - std::max<LONG>(room, 0);
        for (Placed& other : children) {
            if (other.window != children[index].window && SharesRows(other.rect, old) &&
                other.rect.left >= old.right) {
                OffsetRect(&other.rect, shift, 0);
                Move(other);
            }
        }
    }
    children[index].rect.right = old.left + width;
    Move(children[index]);
}

// Several lines: the text's height, the controls below moved down when it
// needs more than the gap above the nearest one.
void Deepen(std::vector<Placed>& children, std::size_t index, LONG height, const RECT& margins) {
    const RECT old = children[index].rect;
    const LONG newBottom = old.top + height;
    if (newBottom <= old.bottom) {
        return;
    }
    LONG nearest = LONG_MAX;
    for (const Placed& other : children) {
        if (other.rect.top >= old.bottom && SharesColumns(other.rect, old)) {
            nearest = std::min(nearest, other.rect.top);
        }
    }
    // A text from 10 to 30 that needs 45 pixels ends at 55. With the nearest control at 40 and a
    // margin of 3 the push is 18, which puts that control at 58. The push is zero or less when the
    // gap suffices.
    const LONG push = nearest == LONG_MAX ? 0 : newBottom + margins.bottom - nearest;
    for (Placed& other : children) {
        if (push <= 0 || other.window == children[index].window) {
            continue;
        }
        // Everything below moves, in other columns too, so controls that stood in one row stay in
        // one row.
        if (other.rect.top >= old.bottom) {
            OffsetRect(&other.rect, 0, push);
            Move(other);
        } else if (other.rect.bottom >= old.bottom && other.rect.top <= old.top &&
                   other.rect.left <= old.left && other.rect.right >= old.right) {
            other.rect.bottom += push;  // a frame around it
            Move(other);
        }
    }
    children[index].rect.bottom = newBottom;
    Move(children[index]);
}

}  // namespace

std::vector<std::wstring> TextsToFit(HWND control) {
    const int id = GetDlgCtrlID(control);
    if (window::IsJobControl(id)) {
        std::vector<std::wstring> texts;
        for (const std::string& text : window::TextsShownIn(id)) {
            texts.push_back(platform::WideFromUtf8(text));
        }
        return texts;
    }
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The length asked for beforehand may be larger than the text, so the string is cut to the
    // count really copied, which also drops the terminator.
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return {text};
}

void FitTexts(HWND dialog) {
    HDC context = GetDC(dialog);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(context, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    const RECT margins = Margins(dialog);
    std::vector<Placed> children = Children(dialog);
    for (std::size_t k = 0; k < children.size(); ++k) {
        if (!IsStatic(children[k].window)) {
            continue;
        }
        const RECT rect = children[k].rect;
        // Decided once per control, before its texts change the rectangle. With a font 16 pixels
        // high, a control of 20 is one line and one of 32 holds several.
        const bool oneLine = rect.bottom - rect.top < 2 * metrics.tmHeight;
        for (const std::wstring& text : TextsToFit(children[k].window)) {
            if (oneLine) {
                SIZE extent{};
                GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()),
                                      &extent);
                WidenControl(children, k, extent.cx + 1, margins);
            } else {
                // DT_CALCRECT draws nothing: it wraps the text at this width and sets the bottom,
                // which is the height since the top is 0.
                RECT needed{0, 0, children[k].rect.right - children[k].rect.left, 0};
                DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
                          DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
                Deepen(children, k, needed.bottom, margins);
            }
        }
    }
    GrowDialog(dialog, children, margins);
    // The dialog's font must be out of the context before the context is released.
    SelectObject(context, previous);
    ReleaseDC(dialog, context);
}

}  // namespace orrindale::win32
