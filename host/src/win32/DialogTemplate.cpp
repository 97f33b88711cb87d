/*
 * Turns the bytes of a classic or extended dialog template into a DialogTemplate with its list of
 * items. ParseDialogTemplate moves one Reader forward through the data, and since each read
 * advances the shared position, the reads must follow the binary layout exactly. Bounds are
 * checked before bytes are taken, and data that ends too soon raises an exception instead of
 * giving a partial result. Class names are brought to one spelling during parsing; Kind depends on
 * that spelling to classify a control, and KindName turns the class into the name used in
 * listings.
 */
#include "win32/DialogTemplate.h"

#include <commctrl.h>

#include <cctype>
#include <stdexcept>
#include <strings.h>

namespace win32 {

namespace {

// A forward cursor over bytes it does not own; the buffer has to outlive it.
struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;

    // Tests without moving. Reading up to the very end is allowed: at position 8 of 10 bytes,
    // Need(2) passes and Need(3) throws.
    void Need(std::size_t n) const {
        if (pos + n > size) throw std::runtime_error("dialog template truncated");
    }
    WORD Word() {
        Need(2);
        // Put together byte by byte, low byte first, so the data may start at any address: 34 12
        // gives 0x1234.
        WORD w = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return w;
    }
    DWORD Dword() {
        // The low word comes first. Two separate statements fix the order of the reads, which a
        // single expression would leave open.
        DWORD lo = Word();
        DWORD hi = Word();
        return lo | (hi << 16);
    }
    // Keeps the bit pattern and reads it as signed, so 0xFFFF becomes -1.
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() {
        Need(1);
        return data[pos++];
    }
    // Rounds up to a multiple of four counted from the start of the template: 5 becomes 8, and 8
    // stays. The result may lie past the end; the next Need then throws.
    void Align4() { pos = (pos + 3) & ~static_cast<std::size_t>(3); }
    // A zero-terminated UTF-16 text, as ANSI (other characters become '?').
    std::string Text() {
        std::string s;
        // A text without its terminating zero runs into the end of the data and ends in the
        // exception from Word.
        for (WORD c = Word(); c != 0; c = Word()) s.push_back(c < 256 ? static_cast<char>(c) : '?');
        return s;
    }
    // A text or an ordinal (0xFFFF and the number); empty and 0 for "none".
    std::string TextOrOrdinal(bool &isOrdinal, WORD &ordinal) {
        Need(2);
        // Looks at the first word without consuming it, because in an ordinary text it is the
        // first character and Text has to read it again.
        WORD first = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
        isOrdinal = false;
        ordinal = 0;
        if (first == 0xFFFF) {
            pos += 2;
            isOrdinal = true;
            ordinal = Word();
            return std::string();
        }
        return Text();
    }
};

// Gives the same lower-case names as NormalClass, so later code sees one spelling however the
// class was stored. An ordinal outside the table is kept as a number: 0x0090 becomes "#144".
std::string PredefinedClass(WORD ordinal) {
    switch (ordinal) {
        case 0x0080: return "button";
        case 0x0081: return "edit";
        case 0x0082: return "static";
        case 0x0083: return "listbox";
        case 0x0084: return "scrollbar";
        case 0x0085: return "combobox";
        default: return "#" + std::to_string(ordinal);
    }
}

// Class names are compared without regard to case (resource compilers
// differ in how they store them); the predefined ones get their short name.
std::string NormalClass(const std::string &name) {
    static const char *const predefined[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    for (const char *p : predefined)
        if (strcasecmp(name.c_str(), p) == 0) return p;
    if (strcasecmp(name.c_str(), UPDOWN_CLASSA) == 0) return UPDOWN_CLASSA;
    return name;
}

}  // namespace

ControlKind DialogItemTemplate::Kind() const {
    if (className == "button") {
        // The low four bits hold the button type; the rest are other style flags. For example,
        // 0x50010003 leaves 3, BS_AUTOCHECKBOX.
        switch (style & 0x0F) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON: return ControlKind::PushButton;
            case BS_CHECKBOX: return ControlKind::CheckBox;
            case BS_AUTOCHECKBOX: return ControlKind::AutoCheckBox;
            case BS_RADIOBUTTON: return ControlKind::RadioButton;
            case BS_GROUPBOX: return ControlKind::GroupBox;
            case BS_AUTORADIOBUTTON: return ControlKind::AutoRadioButton;
            default: return ControlKind::Other;
        }
    }
    if (className == "edit") return ControlKind::Edit;
    if (className == "static") return ControlKind::Static;
    if (className == UPDOWN_CLASSA) return ControlKind::UpDown;
    return ControlKind::Other;
}

std::string KindName(ControlKind kind, const std::string &className) {
    switch (kind) {
        case ControlKind::PushButton: return "button";
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox: return "checkbox";
        case ControlKind::RadioButton:
        case ControlKind::AutoRadioButton: return "radio";
        case ControlKind::GroupBox: return "groupbox";
        case ControlKind::Edit: return "edit";
        case ControlKind::Static: return "label";
        case ControlKind::UpDown: return "updown";
        case ControlKind::Other: break;
    }
    // Reached for Other alone, where the class name is all there is to show.
    return className;
}

DialogTemplate ParseDialogTemplate(const std::uint8_t *data, std::size_t size) {
    Reader r{data, size};
    DialogTemplate t;
    WORD count;
    // The signature test below reads raw bytes, so their presence is checked first.
    r.Need(4);
    if (r.data[0] == 1 && r.data[1] == 0 && r.data[2] == 0xFF && r.data[3] == 0xFF) {
        t.extended = true;
        r.pos = 4;
        t.helpId = r.Dword();
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        // In the classic form the first four bytes are already the style, so the position is still
        // 0. Style and extended style come in the opposite order to the extended form.
        t.style = r.Dword();
        t.exStyle = r.Dword();
    }
    count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    bool ordinal;
    WORD number;
    t.menu = r.TextOrOrdinal(ordinal, number);
    // An ordinal is kept as text: 0xFFFF followed by 101 becomes "#101".
    if (ordinal) t.menu = "#" + std::to_string(number);
    t.windowClass = r.TextOrOrdinal(ordinal, number);
    if (ordinal) t.windowClass = "#" + std::to_string(number);
    t.caption = r.Text();
    // DS_SETFONT, or DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS) of the extended form.
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (t.extended) {
            t.weight = r.Word();
            t.italic = r.Byte() != 0;
            t.charset = r.Byte();
        }
        t.face = r.Text();
    }
    for (WORD i = 0; i < count; ++i) {
        // Items start on four-byte boundaries. Aligning before an item, not after, means that no
        // padding is demanded behind the last one.
        r.Align4();
        DialogItemTemplate item;
        if (t.extended) {
            item.helpId = r.Dword();
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        // The id has 32 bits in the extended form and 16 in the classic one. Both are read as
        // signed, so 0xFFFFFFFF and 0xFFFF each end up as -1.
        if (t.extended)
            item.id = static_cast<int>(static_cast<std::int32_t>(r.Dword()));
        else
            item.id = static_cast<short>(r.Word());
        std::string cls = r.TextOrOrdinal(ordinal, number);
        item.className = ordinal ? PredefinedClass(number) : NormalClass(cls);
        item.text = r.TextOrOrdinal(item.textIsOrdinal, item.textOrdinal);
        WORD extra = r.Word();
        // The classic form counts the size word itself.
        std::size_t bytes = extra;
        // A classic size word of 6 means four bytes of data; 0 means none and is left alone.
        if (!t.extended && bytes >= 2) bytes -= 2;
        // The copy below takes the bytes directly from the buffer, without the Reader's own
        // checks.
        r.Need(bytes);
        item.creationData.assign(r.data + r.pos, r.data + r.pos + bytes);
        r.pos += bytes;
        t.items.push_back(std::move(item));
    }
    return t;
}

}  // namespace win32
