// The recording device context: what is drawn, in which state, and whether
// the state is handed back as found.
#include "win32/Gdi.h"

#include <gtest/gtest.h>

namespace {

// Draws centred text in a font of its own and restores (or not) the state.
void DrawHint(HDC dc, bool restoreColor, bool restoreAlign, bool restoreFont, bool deleteFont) {
    // Read before anything is changed, as these are the values to hand back. Each flag that is
    // false leaves out one step of the clean-up.
    COLORREF color = GetTextColor(dc);
    UINT align = GetTextAlign(dc);
    HFONT font = CreateFontA(18, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(150, 150, 150));
    SetTextAlign(dc, TA_CENTER);
    // The length of 9 cuts the string, so only "hint text" is drawn.
    TextOutA(dc, 512, 696, "hint text and more", 9);
    if (restoreAlign) SetTextAlign(dc, align);
    // Has to come before DeleteObject, which must not get a font that is still selected.
    if (restoreFont) SelectObject(dc, old);
    if (restoreColor) SetTextColor(dc, color);
    if (deleteFont) DeleteObject(font);
}

TEST(RecordingDC, RecordsTextWithItsState) {
    win32::RecordingDC dc(1024, 768, RGB(255, 255, 255));
    DrawHint(dc.Handle(), true, true, true, true);
    ASSERT_EQ(dc.texts.size(), 1u);
    const win32::TextRecord &t = dc.texts[0];
    EXPECT_EQ(t.text, "hint text");
    EXPECT_EQ(t.x, 512);
    EXPECT_EQ(t.y, 696);
    EXPECT_EQ(t.color, RGB(150, 150, 150));
    EXPECT_EQ(t.align, static_cast<UINT>(TA_CENTER));
    EXPECT_EQ(t.font.height, 18);
    EXPECT_EQ(t.font.face, "Arial");
    EXPECT_EQ(t.font.weight, FW_NORMAL);
    EXPECT_TRUE(dc.StateRestored());
    EXPECT_EQ(dc.LeakedFonts(), 0);
    EXPECT_TRUE(dc.faults.empty());
    nlohmann::json r = dc.Report();
    // 150 is 96 in hexadecimal, so the grey reads 969696.
    EXPECT_EQ(r["drawn"][0]["color"], "969696");
    // TA_TOP is 0, so TA_CENTER alone also means top.
    EXPECT_EQ(r["drawn"][0]["alignment"], "center|top");
    EXPECT_EQ(r["restored"], true);
}

TEST(RecordingDC, StateNotHandedBack) {
    // Each row after the first switches one flag off. A font left selected leaks although its
    // deletion was tried, and the state is not restored; a font put back but never deleted leaks
    // while the state counts as restored.
    struct {
        bool color, align, font, del;
        bool restored;
        int leaked;
    } cases[] = {
        {true, true, true, true, true, 0},   {false, true, true, true, false, 0},
        {true, false, true, true, false, 0}, {true, true, false, true, false, 1},
        {true, true, true, false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.color << c.align << c.font << c.del);
        win32::RecordingDC dc(640, 480, RGB(0, 255, 0));
        DrawHint(dc.Handle(), c.color, c.align, c.font, c.del);
        EXPECT_EQ(dc.StateRestored(), c.restored);
        EXPECT_EQ(dc.LeakedFonts(), c.leaked);
        // A font deleted while still selected stays, and is noted.
        EXPECT_EQ(dc.faults.size(), !c.font && c.del ? 1u : 0u);
    }
}

TEST(RecordingDC, GdiCallsReturnPreviousValuesAndRejectUnknownHandles) {
    win32::RecordingDC dc(100, 100, RGB(1, 2, 3));
    HDC h = dc.Handle();
    // The previous colour is the one given to the constructor, which shows that it is the starting
    // text colour.
    EXPECT_EQ(SetTextColor(h, RGB(9, 9, 9)), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(h), RGB(9, 9, 9));
    EXPECT_EQ(SetTextAlign(h, TA_RIGHT | TA_BOTTOM), static_cast<UINT>(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextAlign(h), static_cast<UINT>(TA_RIGHT | TA_BOTTOM));
    int other = 0;
    // A valid address that was never handed out as a handle, so the calls must recognise it as
    // foreign and answer with their error values.
    HDC bogus = reinterpret_cast<HDC>(&other);
    EXPECT_EQ(GetTextColor(bogus), CLR_INVALID);
    EXPECT_EQ(GetTextAlign(bogus), static_cast<UINT>(GDI_ERROR));
    EXPECT_FALSE(TextOutA(bogus, 0, 0, "x", 1));
    EXPECT_EQ(SelectObject(h, static_cast<HGDIOBJ>(&other)), nullptr);
    HFONT f = CreateFontA(10, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
    EXPECT_TRUE(DeleteObject(f));
    // The same handle value is now unknown.
    EXPECT_FALSE(DeleteObject(f));  // twice
    EXPECT_EQ(SelectObject(h, f), nullptr);  // a deleted font cannot be selected
    EXPECT_EQ(dc.faults.size(), 2u);
}

}  // namespace
