// In-memory dialog templates (DLGTEMPLATEEX) built from the window's shared
// description, for DialogBoxIndirectParamW: the dialog manager then lays the
// controls out in dialog units of "MS Shell Dlg" 8 pt, as the description
// says, or of a smaller size where the screen has no room for that.
#pragma once

#include "platform/windows_api.h"

#include <span>
#include <vector>

#include "window/resources.h"

namespace orrindale::win32 {

// A picker's browse button has the picker's id plus this; its edit box has the
// picker's own id.
inline constexpr int kBrowseButtonOffset = 100;
// A picture without an id of its own gets this one, so that the dialog can set its icon.
inline constexpr int kPictureId = 200;
// A static text without an id of its own gets this plus its place in the
// template, so that the dialog can measure it and move it.
inline constexpr int kStaticIdBase = 1000;

// The size of the dialog font that the templates are drawn up for.
inline constexpr int kTemplateFontPoints = 8;

class DialogTemplateData {
public:
    // The template of a fixed-size dialog with a caption, a system menu and a
    // close box, holding `controls` in their order (which is the Tab order).
    // The job controls (window::kJobControls) are created hidden. Its font
    // is "MS Shell Dlg" at `fontPoints`.
    DialogTemplateData(const window::DialogTemplate& dialog,
                       std::span<const window::ControlTemplate> controls,
                       int fontPoints = kTemplateFontPoints);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value);
    void Text(std::wstring_view text);
    void AlignToDword();
    void Item(DWORD style, DWORD exStyle, int x, int y, int width, int height, int id,
              WORD classAtom, std::wstring_view text);
    // The same for a class known by name.
    void Item(DWORD style, DWORD exStyle, int x, int y, int width, int height, int id,
              std::wstring_view className, std::wstring_view text);
    void ItemHeader(DWORD style, DWORD exStyle, int x, int y, int width, int height, int id);

    std::vector<WORD> m_words;
};

}  // namespace orrindale::win32
