// The compiled resource scripts: the dialog templates as the stand-in reads
// them from the binary resource file, against the layouts the towers'
// dialog code is written for.
#include "resources/resource.h"
#include "win32/DialogTemplate.h"
#include "win32/Resources.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using win32::ControlKind;

// Slurps a compiled .res file and parses it. A path that can't be opened leaves the vector empty,
// which is recorded as a failure naming the path, but the parse still runs because EXPECT doesn't
// stop the function.
win32::ResourceSet ReadRes(const char *path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << path;
    return win32::ParseResFile(bytes.data(), bytes.size());
}

win32::ResourceSet MainResources() { return ReadRes(ZELMAR_RES_MAIN); }

// Re-reads and re-parses the file on each call, so tests share no parsed state. The parse uses r
// while set is still alive; keep set a named local for that reason.
win32::DialogTemplate Dialog(int id, const char *path = ZELMAR_RES_MAIN) {
    win32::ResourceSet set = ReadRes(path);
    const win32::Resource *r = set.Find(win32::RT_DIALOG_ID, static_cast<WORD>(id));
    // Throws because ASSERT macros need a void function; googletest turns the exception into a
    // failure of the calling test.
    if (!r) throw std::runtime_error("no dialog " + std::to_string(id));
    return win32::ParseDialogTemplate(r->data.data(), r->data.size());
}

// One expected control: id, kind, text, then its rectangle in dialog units. Controls that have no
// id of their own carry -1, and the parsed id has to compare equal to that; a plain 65535 would
// not.
struct Row {
    int id;
    ControlKind kind;
    const char *text;
    short x, y, cx, cy;
};

// Compares position by position, so the order of rows is part of the expectation. Windows creates
// dialog controls in template order, and that order also decides tabbing and the extent of radio
// groups.
void ExpectItems(const win32::DialogTemplate &t, const std::vector<Row> &rows) {
    // A count mismatch returns here, before the loop could index past the shorter list.
    ASSERT_EQ(t.items.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const win32::DialogItemTemplate &it = t.items[i];
        // Many rows share the id -1, so the index is what identifies a failing row.
        SCOPED_TRACE("item " + std::to_string(i) + " id " + std::to_string(rows[i].id));
        EXPECT_EQ(it.id, rows[i].id);
        EXPECT_EQ(it.Kind(), rows[i].kind);
        EXPECT_EQ(it.text, rows[i].text);
        EXPECT_EQ(it.x, rows[i].x);
        EXPECT_EQ(it.y, rows[i].y);
        EXPECT_EQ(it.cx, rows[i].cx);
        EXPECT_EQ(it.cy, rows[i].cy);
        EXPECT_TRUE(it.style & WS_CHILD);
        EXPECT_TRUE(it.style & WS_VISIBLE);
    }
}

// Short names that keep each row of the tables below on one line.
const ControlKind PUSH = ControlKind::PushButton, GROUP = ControlKind::GroupBox, RADIO = ControlKind::AutoRadioButton,
                  LABEL = ControlKind::Static, EDIT = ControlKind::Edit, SPIN = ControlKind::UpDown,
                  CHECK = ControlKind::AutoCheckBox;

TEST(ResourceTemplates, ControlDialogFrameAndControls) {
    win32::DialogTemplate t = Dialog(IDD_CONTROLS);
    EXPECT_EQ(t.caption, "GRVK Tower controls");
    // Comparing the frame as one vector prints all four numbers when one of them is off.
    EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{0, 0, 209, 119}));
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.face, "MS Sans Serif");
    // The masked value is compared with the whole mask because WS_CAPTION consists of two bits,
    // WS_BORDER and WS_DLGFRAME; a test for nonzero would pass with just one of them, or with one
    // of the other styles alone.
    EXPECT_EQ(t.style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(t.exStyle & WS_EX_TOOLWINDOW, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    ExpectItems(t, {
                       {-1, GROUP, "Platform 1", 3, 3, 81, 32},
                       {IDC_P1_OPEN, PUSH, "Open", 8, 18, 33, 12},
                       {IDC_P1_CLOSE, PUSH, "Close", 46, 18, 33, 12},
                       {-1, GROUP, "Platform 2", 3, 43, 81, 32},
                       {IDC_P2_OPEN, PUSH, "Open", 8, 59, 33, 12},
                       {IDC_P2_CLOSE, PUSH, "Close", 46, 59, 33, 12},
                       {-1, GROUP, "Platform 3", 3, 83, 81, 33},
                       {IDC_P3_OPEN, PUSH, "Open", 8, 100, 33, 12},
                       {IDC_P3_CLOSE, PUSH, "Close", 46, 100, 33, 12},
                       {-1, GROUP, "Move mobile tower", 90, 3, 115, 73},
                       {IDC_RAIL_SERVICE, RADIO, "service position", 96, 16, 108, 10},
                       {IDC_RAIL_ROCKET_SETTING, RADIO, "setting rocket on launch pad", 96, 27, 108, 10},
                       {IDC_RAIL_LAUNCH, RADIO, "launch position", 96, 38, 108, 10},
                       {IDC_RAIL_FARTHEST, RADIO, "farthest position", 96, 49, 108, 10},
                       {IDC_RAIL_MOVE, PUSH, "Move", 167, 60, 33, 12},
                       {-1, GROUP, "Mobile tower platforms", 90, 83, 115, 33},
                       {IDC_MT_OPEN, PUSH, "Open", 95, 100, 47, 12},
                       {IDC_MT_CLOSE, PUSH, "Close", 150, 100, 50, 12},
                   });
    // One radio group of four; every push button a tab stop.
    for (const auto &it : t.items) {
        if (it.Kind() == PUSH) {
            EXPECT_TRUE(it.style & WS_TABSTOP) << it.id;
        }
        // WS_GROUP starts a new group, and auto radio buttons clear each other only within their
        // group. If "launch position" also had it, the four would split into two pairs and two
        // positions could be checked at once.
        if (it.Kind() == RADIO) {
            EXPECT_EQ((it.style & WS_GROUP) != 0, it.id == IDC_RAIL_SERVICE) << it.id;
        }
    }
}

// An editor page is embedded in the editor's window, so it must be a child without a title bar,
// unlike the popup control dialog.
TEST(ResourceTemplates, MainTowerPage) {
    win32::DialogTemplate t = Dialog(IDD_EDITOR_MAIN);
    EXPECT_EQ(t.caption, "");
    EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{2, 2, 263, 235}));
    EXPECT_TRUE(t.style & WS_CHILD);
    // Both bits of WS_CAPTION have to be present for a title bar, so a page with only a border
    // still passes.
    EXPECT_FALSE((t.style & WS_CAPTION) == WS_CAPTION);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.face, "MS Sans Serif");
    // The untitled group box is wider and taller than the page: it runs from x -2 to 265 on a page
    // 263 wide, and from y 213 to 242 on one 235 high. Only its top edge falls inside, as a line
    // above the Done button.
    ExpectItems(t, {
                       {IDC_MAIN_DONE, PUSH, "<< Done", 0, 221, 50, 14},
                       {-1, GROUP, "", -2, 213, 267, 29},
                       {-1, GROUP, "Animation settings", 8, 24, 104, 175},
                       {IDC_MAIN_P1_CLOSE, PUSH, "Close", 21, 52, 77, 14},
                       {IDC_MAIN_P1_OPEN, PUSH, "Open", 21, 68, 77, 14},
                       {IDC_MAIN_P2_CLOSE, PUSH, "Close", 21, 105, 77, 14},
                       {IDC_MAIN_P2_OPEN, PUSH, "Open", 21, 121, 77, 14},
                       {IDC_MAIN_VERSION, LABEL, "module version", 171, 3, 82, 11},
                       {IDC_MAIN_ELEVATION, EDIT, "", 153, 44, 56, 14},
                       {IDC_MAIN_SPIN_TENTH, SPIN, "", 209, 44, 11, 14},
                       {-1, LABEL, "m", 235, 47, 13, 10},
                       {IDC_MAIN_SPIN_ONE, SPIN, "", 221, 39, 11, 24},
                       {-1, GROUP, "Ground elevation", 137, 24, 116, 77},
                       {-1, LABEL, "Platform 1", 21, 39, 58, 13},
                       {-1, LABEL, "Platform 2", 21, 91, 62, 13},
                       {IDC_MAIN_TITLE, LABEL, "Main tower", 8, 3, 82, 11},
                       {IDC_MAIN_P3_CLOSE, PUSH, "Close", 21, 156, 77, 14},
                       {IDC_MAIN_P3_OPEN, PUSH, "Open", 21, 172, 77, 14},
                       {-1, LABEL, "Platform 3", 21, 143, 62, 13},
                       {IDC_MAIN_APPLY, PUSH, "Apply", 191, 79, 50, 14},
                       {IDC_MAIN_LIGHTS, CHECK, "Night lights enable", 146, 156, 83, 10},
                   });
    for (const auto &it : t.items) {
        if (it.Kind() == LABEL) {
            EXPECT_TRUE(it.exStyle & WS_EX_TRANSPARENT) << it.id;
        }
        // Of these three flags only the arrow keys one may be set. With UDS_SETBUDDYINT the
        // control would write whole numbers into a buddy field, while the elevation is edited in
        // tenths; with UDS_AUTOBUDDY it would pick the preceding control as its buddy.
        if (it.Kind() == SPIN) {
            EXPECT_EQ(it.className, UPDOWN_CLASSA);
            EXPECT_EQ(it.style & (UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_AUTOBUDDY), static_cast<DWORD>(UDS_ARROWKEYS));
        }
        if (it.Kind() == EDIT) {
            EXPECT_EQ(it.style & (WS_BORDER | ES_AUTOHSCROLL), static_cast<DWORD>(WS_BORDER | ES_AUTOHSCROLL));
        }
    }
    // Item 7 is the version label, the eighth row above; a row added before it shifts this index.
    EXPECT_TRUE(t.items[7].exStyle & WS_EX_RIGHT);
}

TEST(ResourceTemplates, MobileTowerPage) {
    win32::DialogTemplate t = Dialog(IDD_EDITOR_MOBILE);
    EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{2, 2, 263, 235}));
    EXPECT_TRUE(t.style & WS_CHILD);
    EXPECT_EQ(t.face, "MS Sans Serif");
    ExpectItems(t, {
                       {IDC_MOBILE_DONE, PUSH, "<< Done", 0, 221, 50, 14},
                       {-1, GROUP, "", -2, 213, 267, 29},
                       {-1, GROUP, "Animation settings", 8, 24, 102, 71},
                       {IDC_MOBILE_CLOSE, PUSH, "Close", 21, 52, 77, 14},
                       {IDC_MOBILE_OPEN, PUSH, "Open", 21, 68, 77, 14},
                       {-1, LABEL, "Platforms", 21, 39, 58, 13},
                       {IDC_MOBILE_TITLE, LABEL, "Mobile tower", 8, 3, 82, 11},
                       {-1, GROUP, "Set location on rails", 124, 24, 128, 123},
                       {IDC_MOBILE_APPLY, PUSH, "Apply", 192, 124, 50, 14},
                       {IDC_MOBILE_SERVICE, RADIO, "service position", 134, 46, 108, 10},
                       {IDC_MOBILE_ROCKET_SETTING, RADIO, "setting rocket on launch pad", 134, 65, 108, 10},
                       {IDC_MOBILE_LAUNCH, RADIO, "launch position", 134, 83, 108, 10},
                       {IDC_MOBILE_FARTHEST, RADIO, "farthest position", 134, 102, 108, 10},
                   });
    // Item 9 is "service position", the first of the four radio buttons, so the group begins
    // there.
    EXPECT_TRUE(t.items[9].style & WS_GROUP);
}

// Covers the older, non-extended template layout, with its own font and size, and a control whose
// class is none of the known kinds.
TEST(ResourceTemplates, ClassicTemplateForm) {
    win32::DialogTemplate t = Dialog(300, CONTROLS_RES_CLASSIC);
    EXPECT_FALSE(t.extended);
    EXPECT_EQ(t.caption, "Classic");
    EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{10, 20, 150, 80}));
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.face, "Tahoma");
    ExpectItems(t, {
                       {11, PUSH, "Go", 5, 5, 40, 14},
                       {12, CHECK, "Named", 5, 25, 60, 10},
                       {13, SPIN, "", 70, 25, 11, 14},
                       {14, EDIT, "", 5, 45, 50, 14},
                       {15, ControlKind::Other, "Other", 5, 60, 50, 14},
                   });
    EXPECT_EQ(t.items[1].className, "button");  // named by text, any case
    // A control of kind Other is reported by its class name, expected here in capitals.
    EXPECT_EQ(win32::KindName(t.items[4].Kind(), t.items[4].className), "SYSLISTVIEW32");
}

TEST(ResourceTemplates, MalformedTemplatesAreRejected) {
    win32::ResourceSet set = MainResources();
    const win32::Resource *r = set.Find(win32::RT_DIALOG_ID, IDD_CONTROLS);
    ASSERT_NE(r, nullptr);
    // Each cut keeps the pointer to the complete data and shortens only the stated size. A parser
    // that read beyond that size would find valid bytes and not throw, so the test catches it.
    // Dropping a single byte at the end must be enough to fail.
    for (std::size_t cut : {std::size_t(3), std::size_t(20), r->data.size() / 2, r->data.size() - 1})
        EXPECT_THROW(win32::ParseDialogTemplate(r->data.data(), cut), std::runtime_error) << cut;
    // As little-endian 32-bit values these are an entry's data size, 16, and header size, 64,
    // while the buffer holds 8 bytes in all.
    std::vector<std::uint8_t> bad = {0x10, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_THROW(win32::ParseResFile(bad.data(), bad.size()), std::runtime_error);
}

TEST(ResourceTemplates, VersionBlockIsFiledAsVersionOne) {
    win32::ResourceSet set = MainResources();
    const win32::Resource *v = set.Find(win32::RT_VERSION_ID, 1);
    ASSERT_NE(v, nullptr);
    // The block needs 6 bytes of lengths and type, 32 for the key with its terminator, 2 of
    // padding to reach 40, and 52 for the fixed information: 92.
    ASSERT_GE(v->data.size(), 92u);
    // The root node's key, then the fixed information's signature.
    std::u16string key;
    // The key starts after three 16-bit fields and is little-endian UTF-16. Both bytes must be
    // zero to end it, since the high byte of each ASCII character is zero already.
    for (std::size_t p = 6; v->data[p] | v->data[p + 1]; p += 2)
        key.push_back(static_cast<char16_t>(v->data[p] | (v->data[p + 1] << 8)));
    EXPECT_TRUE(key == u"VS_VERSION_INFO");
}

}  // namespace
