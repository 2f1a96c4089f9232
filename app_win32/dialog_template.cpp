// The layout of DLGTEMPLATEEX and DLGITEMTEMPLATEEX, written word by word:
// the header with its caption and font, then each control, DWORD-aligned.
#include "dialog_template.h"

#include <string>

#include "platform/platform.h"

namespace orrindale::win32 {

namespace {

// The predefined window classes, by atom.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

constexpr std::wstring_view kFontFace = L"MS Shell Dlg";

// One window item per template control, two for a picker.
WORD ItemCount(std::span<const window::ControlTemplate> controls) {
    std::size_t count = 0;
    for (const window::ControlTemplate& control : controls) {
        count += control.kind == window::ControlKind::kPicker ? 2 : 1;
    }
    return static_cast<WORD>(count);
}

}  // namespace

DialogTemplateData::DialogTemplateData(const window::DialogTemplate& dialog,
                                       std::span<const window::ControlTemplate> controls,
                                       int fontPoints) {
    // No minimise or maximise box and no sizing border: the layout is fixed.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT | DS_CENTER;
    Word(1);       // dlgVer
    Word(0xFFFF);  // signature: the extended template
    Dword(0);      // helpID
    Dword(0);      // exStyle
    Dword(style);
    Word(ItemCount(controls));
    Word(0);  // x
    Word(0);  // y
    Word(static_cast<WORD>(dialog.width));
    Word(static_cast<WORD>(dialog.height));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(platform::WideFromUtf8(dialog.caption));
    Word(static_cast<WORD>(fontPoints));
    Word(FW_NORMAL);
    Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, then charset
    Text(kFontFace);

    for (std::size_t place = 0; place < controls.size(); ++place) {
        const window::ControlTemplate& control = controls[place];
        const std::wstring text = platform::WideFromUtf8(control.text);
        const DWORD visible = window::IsJobControl(control.id) ? 0 : WS_VISIBLE;
        switch (control.kind) {
            case window::ControlKind::kStatic:
                // Plain text: an ampersand is a character, not a mnemonic.
                Item(WS_CHILD | visible | SS_LEFT | SS_NOPREFIX, 0, control.x, control.y,
                     control.width, control.height,
                     control.id != 0 ? control.id : kStaticIdBase + static_cast<int>(place),
                     kStaticClass, text);
                break;
            case window::ControlKind::kProgress:
                Item(WS_CHILD | visible, 0, control.x, control.y, control.width, control.height,
                     control.id, L"msctls_progress32", L"");
                break;
            case window::ControlKind::kLink:
                Item(WS_CHILD | visible | WS_TABSTOP, 0, control.x, control.y, control.width,
                     control.height, control.id, L"SysLink", text);
                break;
            case window::ControlKind::kPicture:
                // The icon is set when the dialog starts.
                Item(WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE, 0, control.x, control.y,
                     control.width, control.height, control.id != 0 ? control.id : kPictureId,
                     kStaticClass, L"");
                break;
            case window::ControlKind::kGroupBox:
                Item(WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, control.x, control.y, control.width,
                     control.height, control.id, kButtonClass, L"");
                break;
            case window::ControlKind::kPicker: {
                const int editWidth = control.width - window::kBrowseButtonWidth;
                Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                     control.x, control.y, editWidth, control.height, control.id, kEditClass, L"");
                // Out of the Tab order: the keyboard browses with Enter in the edit box.
                Item(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, control.x + editWidth, control.y,
                     window::kBrowseButtonWidth, control.height, control.id + kBrowseButtonOffset,
                     kButtonClass, L"...");
                break;
            }
            case window::ControlKind::kPushButton:
                Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, control.x, control.y,
                     control.width, control.height, control.id, kButtonClass, text);
                break;
        }
    }
}

void DialogTemplateData::Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
}

void DialogTemplateData::Text(std::wstring_view text) {
    for (const wchar_t letter : text) {
        Word(static_cast<WORD>(letter));
    }
    Word(0);
}

void DialogTemplateData::AlignToDword() {
    if (m_words.size() % 2 != 0) {
        Word(0);
    }
}

void DialogTemplateData::Item(DWORD style, DWORD exStyle, int x, int y, int width, int height,
                              int id, WORD classAtom, std::wstring_view text) {
    ItemHeader(style, exStyle, x, y, width, height, id);
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);  // no creation data
}

void DialogTemplateData::Item(DWORD style, DWORD exStyle, int x, int y, int width, int height,
                              int id, std::wstring_view className, std::wstring_view text) {
    ItemHeader(style, exStyle, x, y, width, height, id);
    Text(className);
    Text(text);
    Word(0);  // no creation data
}

void DialogTemplateData::ItemHeader(DWORD style, DWORD exStyle, int x, int y, int width, int height,
                                    int id) {
    AlignToDword();
    Dword(0);  // helpID
    Dword(exStyle);
    Dword(style);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Dword(static_cast<DWORD>(id));
}

}  // namespace orrindale::win32
