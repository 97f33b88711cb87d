// Dialog templates in their binary form (DLGTEMPLATE and DLGTEMPLATEEX with
// their items), as a resource compiler writes them.
#ifndef ZELMAR_HOST_WIN32_DIALOGTEMPLATE_H
#define ZELMAR_HOST_WIN32_DIALOGTEMPLATE_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// What a control is, from its window class and button style.
enum class ControlKind {
    PushButton,
    CheckBox,      // BS_CHECKBOX: the owner sets the check
    AutoCheckBox,  // BS_AUTOCHECKBOX: a click toggles it
    RadioButton,   // BS_RADIOBUTTON
    AutoRadioButton,
    GroupBox,
    Edit,
    Static,
    UpDown,
    Other,
};

// The name used in listings: "button", "checkbox", "radio", "groupbox",
// "edit", "label", "updown", or the window class for any other control.
std::string KindName(ControlKind kind, const std::string &className);

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;  // -1 for the usual "no id"
    // Predefined classes by their lower-case names ("button", "edit",
    // "static", "listbox", "scrollbar", "combobox"), others as written.
    std::string className;
    std::string text;  // ANSI
    bool textIsOrdinal = false;
    WORD textOrdinal = 0;
    std::vector<std::uint8_t> creationData;

    ControlKind Kind() const;
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu;         // empty: none
    std::string windowClass;  // empty: the dialog class
    std::string caption;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    bool italic = false;
    BYTE charset = 0;
    std::string face;
    std::vector<DialogItemTemplate> items;
};

// Parses a template. Throws std::runtime_error when it is truncated or malformed.
DialogTemplate ParseDialogTemplate(const std::uint8_t *data, std::size_t size);

}  // namespace win32

#endif
