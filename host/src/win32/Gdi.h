// A GDI device context that records text drawing instead of rendering it:
// the HUD surface of the stand-in. It keeps the text colour, alignment and
// selected font as GDI does, and notes every TextOutA with the state it was
// drawn in, and every font created, selected and deleted.
#ifndef ZELMAR_HOST_WIN32_GDI_H
#define ZELMAR_HOST_WIN32_GDI_H

#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

struct FontObject {
    int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    DWORD italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    DWORD outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string face;
    bool stock = false;    // the surface's own font
    bool deleted = false;  // DeleteObject succeeded (and the font is gone)
    bool deletePending = false;  // deleted while selected: goes when deselected
    int selectedIn = 0;    // device contexts that hold it now
    HFONT Handle() { return reinterpret_cast<HFONT>(this); }
};

struct TextRecord {
    int x = 0, y = 0;
    std::string text;
    COLORREF color = 0;
    UINT align = 0;
    FontObject font;  // a copy of the selected font's description
};

// A bitmap: a 32-bit DIB section (pixels 0x00RRGGBB, top row first) or the
// one-pixel stock bitmap of a memory device context.
struct BitmapObject {
    int width = 1, height = 1;
    std::vector<std::uint32_t> bits;
    bool stock = false;
    bool deleted = false;
    int selectedIn = 0;
    HBITMAP Handle() { return reinterpret_cast<HBITMAP>(this); }
};

class RecordingDC {
public:
    // A surface of w x h pixels with this text colour, TA_LEFT | TA_TOP and
    // the surface's stock font.
    RecordingDC(int w, int h, COLORREF color);
    ~RecordingDC();
    RecordingDC(const RecordingDC &) = delete;
    RecordingDC &operator=(const RecordingDC &) = delete;

    HDC Handle() { return reinterpret_cast<HDC>(this); }
    static RecordingDC *FromHandle(HDC h);

    int width, height;
    COLORREF color;
    UINT align = TA_LEFT | TA_TOP;
    int bkMode = 2;  // OPAQUE; the stand-in never paints a text's background
    FontObject *font;
    std::vector<TextRecord> texts;
    // Calls that failed or misused GDI (an unknown object selected, a font
    // deleted while still selected, ...), for the listing.
    std::vector<std::string> faults;

    // A memory device context (CreateCompatibleDC) draws into the bitmap
    // selected into it; null for the HUD surface.
    BitmapObject *bitmap = nullptr;
    BitmapObject stockBitmap;
    bool memory = false;

    // Whether colour, alignment and font are as they were at the start.
    bool StateRestored() const;
    // Fonts created through CreateFontA while this DC existed and not deleted.
    int LeakedFonts() const;

    // What was drawn and in what state, for listings.
    nlohmann::json Report() const;

    COLORREF initialColor;
    UINT initialAlign;
    FontObject stockFont;
    std::vector<FontObject *> created;  // by CreateFontA during its life
};

// A font object behind a handle (also deleted ones still known), or null.
FontObject *FontFromHandle(HGDIOBJ h);
// A live bitmap behind a handle, or null.
BitmapObject *BitmapFromHandle(HGDIOBJ h);

// The width in pixels that the stand-in gives a text in a font of cell
// height h: no glyphs are drawn, each character is a cell of 3/7 h.
int CellWidth(const FontObject &font, int chars);

}  // namespace win32

#endif
