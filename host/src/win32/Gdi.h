// A GDI device context that records text drawing instead of rendering it:
// the HUD surface of the stand-in. It keeps the text colour, alignment and
// selected font as GDI does, and notes every TextOutA with the state it was
// drawn in, and every font created, selected and deleted.
#ifndef ZELMAR_HOST_WIN32_GDI_H
#define ZELMAR_HOST_WIN32_GDI_H

#include <windows.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace win32 {

struct FontObject {
    int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    DWORD italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    DWORD outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string face;
    bool stock = false;    // the surface's own font
    bool deleted = false;  // DeleteObject succeeded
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
    FontObject *font;
    std::vector<TextRecord> texts;
    // Calls that failed or misused GDI (an unknown object selected, a font
    // deleted while still selected, ...), for the listing.
    std::vector<std::string> faults;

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

}  // namespace win32

#endif
