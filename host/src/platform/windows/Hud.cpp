// The HUD in the Orbiter.exe build, on real GDI: the surface is a memory
// device context with a W x H DIB section selected (32 bits, top row first,
// black), whose text colour is the HUD's, background mode transparent, as a
// HUD drawn over the scene has it. The dispatch is the stand-in's
// (ui/Hud.cpp): the Sketchpad callback of a VESSEL3-or-later vessel first,
// its HDC callback only when that returns false and the pad has a device
// context; a VESSEL2 vessel gets the HDC callback alone.
//
// The DLLs are Visual C++ code: the pad and the fonts they are handed must
// have Visual C++'s object layout. oapi::Sketchpad and oapi::Font have a
// virtual destructor, which takes one vtable slot there (the scalar deleting
// destructor) and two in GCC's: so the objects handed over are classes of
// their own here, with no virtual destructor and their virtual functions
// declared in the simulator's slot order, a plain function standing in slot
// 0. MinGW's i686 members are thiscall, as Visual C++'s are; no slot returns
// a structure by value (where the two compilers pass `this` and the result's
// address the other way round), so each slot's own code serves as it is.
//
// What the modules draw into the device context goes through gdi32 itself,
// out of the host's sight: the listing reports the pixels it finds in the
// bitmap ("ink"), not the calls. The pad's own drawing is noted as the
// stand-in notes it and drawn into the same bitmap with real GDI.
#include "ui/HostUi.h"
#include "ui/HudSurface.h"
#include "ui/UiState.h"

#include "session/context.h"
#include "trace/trace.h"

#include <DrawAPI.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hostui {

namespace {

// SetBkMode's TRANSPARENT, a name the build's prelude takes away.
const int BACKGROUND_TRANSPARENT = 1;
// How many of the most frequent ink colours a listing names.
const std::size_t INK_COLOURS_LISTED = 4;

// The HUD's surface: a memory device context drawing into a DIB section.
class Surface {
public:
    Surface(int w, int h, COLORREF colour) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;  // top row first
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void *p = nullptr;
        bitmap = dc ? CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0) : nullptr;
        bits = static_cast<const std::uint32_t *>(p);
        if (!bitmap) return;
        oldBitmap = SelectObject(dc, bitmap);
        SetTextColor(dc, colour);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        SetBkMode(dc, BACKGROUND_TRANSPARENT);
        initialColour = GetTextColor(dc);
        initialAlign = GetTextAlign(dc);
        initialFont = GetCurrentObject(dc, OBJ_FONT);
    }
    ~Surface() {
        if (oldBitmap) SelectObject(dc, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    bool Made() const { return bitmap != nullptr; }

    bool Restored() const {
        return GetTextColor(dc) == initialColour && GetTextAlign(dc) == initialAlign &&
               GetCurrentObject(dc, OBJ_FONT) == initialFont;
    }

    nlohmann::json State() const {
        HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
        LOGFONTA lf = {};
        GetObjectA(font, sizeof lf, &lf);
        return {{"color", HudHex(GetTextColor(dc))},
                {"align", GetTextAlign(dc)},
                {"font", {{"height", lf.lfHeight}, {"face", lf.lfFaceName}, {"weight", lf.lfWeight},
                          {"stock", font == initialFont}}}};
    }

    // The pixels that are not the black of the background: how many, their
    // bounding box (right and bottom exclusive) and the most frequent colours.
    nlohmann::json Ink() const {
        GdiFlush();
        std::map<std::uint32_t, long> counts;
        long pixels = 0;
        int left = width, top = height, right = 0, bottom = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t p = bits[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
                if (!p) continue;
                ++pixels;
                ++counts[p];
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        std::vector<std::pair<std::uint32_t, long>> byCount(counts.begin(), counts.end());
        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const std::pair<std::uint32_t, long> &a, const std::pair<std::uint32_t, long> &b) {
                             return a.second > b.second;
                         });
        nlohmann::json colours = nlohmann::json::array();
        for (std::size_t i = 0; i < byCount.size() && i < INK_COLOURS_LISTED; ++i)
            colours.push_back({{"color", HudHex(RGB(byCount[i].first >> 16, (byCount[i].first >> 8) & 0xFF,
                                                     byCount[i].first & 0xFF))},
                               {"pixels", byCount[i].second}});
        nlohmann::json box = pixels ? nlohmann::json{{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}}
                                    : nlohmann::json(nullptr);
        return {{"pixels", pixels}, {"box", box}, {"colors", colours}};
    }

    int width, height;
    HDC dc = nullptr;

private:
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    const std::uint32_t *bits = nullptr;
    COLORREF initialColour = 0;
    UINT initialAlign = 0;
    HGDIOBJ initialFont = nullptr;
};

// A font of oapiCreateFont as the DLLs see an oapi::Font: slot 0 the
// destructor, slot 1 GetGDIFont. It wraps a real GDI font of what was asked.
class WinFont final {
public:
    WinFont(int height, bool prop, const char *face, int style, int orientation)
        : height(height), prop(prop), face(face ? face : ""), style(style) {
        gdiFont = CreateFontA(height, 0, orientation, orientation, (style & FONT_BOLD) ? FW_BOLD : FW_NORMAL,
                              (style & FONT_ITALIC) != 0, (style & FONT_UNDERLINE) != 0, FALSE, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              prop ? VARIABLE_PITCH | FF_SWISS : FIXED_PITCH | FF_MODERN, this->face.c_str());
    }
    // Slot 0: Visual C++'s scalar deleting destructor. Only the host deletes
    // its fonts (oapiReleaseFont); a module that did would come here.
    virtual void *DeletingDestructor(unsigned flags) {
        Destroy();
        if (flags & 1) delete this;
        else this->~WinFont();
        return this;
    }
    virtual HFONT GetGDIFont() const { return gdiFont; }  // slot 1

    void Destroy() {
        if (gdiFont) DeleteObject(gdiFont);
        gdiFont = nullptr;
    }

    HFONT gdiFont = nullptr;
    int height;
    bool prop;
    std::string face;
    int style;
};

std::set<WinFont *> g_fonts;

WinFont *KnownFont(oapi::Font *f) {
    WinFont *w = reinterpret_cast<WinFont *>(f);
    return g_fonts.count(w) ? w : nullptr;
}

// The pad handed to the Sketchpad callback, as the DLLs see an
// oapi::Sketchpad: the vtable pointer, then the surface handle, and slots 0
// to 24 in the simulator's order. Font, colour and alignment are its own
// (PadNotes, as the stand-in's pad keeps them); a text is noted and drawn
// into the surface's bitmap in them, the device context's own state kept as
// it was. Without a device context GetDC answers null, as on a
// graphics client that does not draw with GDI. What the stand-in's pad does
// not do, this one does not either (no pens, brushes, shapes or metrics):
// those slots answer as the header's defaults, so the two builds run alike.
class WinSketchpad final {
public:
    WinSketchpad(Surface *s, bool deviceContext, DWORD hudColour)
        : surf(s), surface(s), deviceContext(deviceContext), notes(hudColour) {}

    virtual void *DeletingDestructor(unsigned flags) {  // 0; the host owns its pads
        if (flags & 1) delete this;
        else this->~WinSketchpad();
        return this;
    }
    virtual oapi::Font *SetFont(oapi::Font *f) const { return notes.SetFont(f); }  // 1
    virtual oapi::Pen *SetPen(oapi::Pen *) const { return nullptr; }        // 2
    virtual oapi::Brush *SetBrush(oapi::Brush *) const { return nullptr; }  // 3
    virtual void SetTextAlign(oapi::Sketchpad::TAlign_horizontal tah, oapi::Sketchpad::TAlign_vertical tav) {  // 4
        notes.SetTextAlign(tah, tav);
    }
    virtual DWORD SetTextColor(DWORD col) { return notes.SetTextColor(col); }  // 5
    virtual DWORD SetBackgroundColor(DWORD) { return 0; }            // 6
    virtual void SetBackgroundMode(oapi::Sketchpad::BkgMode) {}      // 7
    virtual DWORD GetCharSize() { return 0; }                        // 8
    virtual DWORD GetTextWidth(const char *, int) { return 0; }      // 9
    virtual void SetOrigin(int, int) {}                              // 10
    virtual void GetOrigin(int *x, int *y) const { *x = 0; *y = 0; }  // 11
    virtual bool Text(int x, int y, const char *str, int len) {      // 12
        std::string text = str && len > 0 ? std::string(str, len) : std::string();
        const WinFont *f = KnownFont(notes.font);
        notes.Text(x, y, text, f ? HudFontListing(f->face, f->height, f->prop, f->style) : nlohmann::json(nullptr));
        HDC dc = surface->dc;
        int saved = SaveDC(dc);
        if (f && f->gdiFont) SelectObject(dc, f->gdiFont);
        ::SetTextColor(dc, notes.color & 0xFFFFFF);
        ::SetTextAlign(dc, Align());
        SetBkMode(dc, BACKGROUND_TRANSPARENT);
        BOOL ok = TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
        RestoreDC(dc, saved);
        return ok != FALSE;
    }
    virtual bool TextBox(int, int, int, int, const char *, int) { return false; }  // 13
    virtual void Pixel(int, int, DWORD) {}                                           // 14
    virtual void MoveTo(int, int) {}                                                 // 15
    virtual void LineTo(int, int) {}                                                 // 16
    virtual void Line(int, int, int, int) {}                                         // 17
    virtual void Rectangle(int, int, int, int) {}                                    // 18
    virtual void Ellipse(int, int, int, int) {}                                      // 19
    virtual void Polygon(const oapi::IVECTOR2 *, int) {}                             // 20
    virtual void Polyline(const oapi::IVECTOR2 *, int) {}                            // 21
    virtual void PolyPolygon(const oapi::IVECTOR2 *, const int *, const int) {}      // 22
    virtual void PolyPolyline(const oapi::IVECTOR2 *, const int *, const int) {}     // 23
    virtual HDC GetDC() { return deviceContext ? surface->dc : nullptr; }            // 24

    // What the DLLs are handed.
    oapi::Sketchpad *Handed() { return reinterpret_cast<oapi::Sketchpad *>(this); }

    // oapi::Sketchpad's one member, at the same offset.
    SURFHANDLE surf;
    Surface *surface;
    bool deviceContext;
    PadNotes notes;

private:
    UINT Align() const {
        const oapi::Sketchpad::TAlign_horizontal h = notes.h;
        const oapi::Sketchpad::TAlign_vertical v = notes.v;
        UINT a = h == oapi::Sketchpad::CENTER ? TA_CENTER : h == oapi::Sketchpad::RIGHT ? TA_RIGHT : TA_LEFT;
        return a | (v == oapi::Sketchpad::BASELINE ? TA_BASELINE : v == oapi::Sketchpad::BOTTOM ? TA_BOTTOM : TA_TOP);
    }
};

// The surface handle sits where oapi::Sketchpad has it: the header's inline
// GetSurface, compiled into the DLLs, reads it there. (The vtables are
// checked at build time against the ABI table, msvc-slots.py.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(WinSketchpad, surf) == sizeof(void *), "the pad's surface handle follows the vtable pointer");
#pragma GCC diagnostic pop

}  // namespace

nlohmann::json DrawHud(hostsim::Host &host, const std::string &vessel, int width, int height, COLORREF color,
                       bool deviceContext) {
    const HudVessel v = FindHudVessel(host, vessel, width, height);

    Surface surface(width, height, color);
    if (!surface.Made())
        throw hostsim::Error("a HUD surface of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels cannot be made");
    HUDPAINTSPEC hps = HudPaintSpec(width, height);
    const nlohmann::json mfdsBefore = Mfds(host);

    WinSketchpad pad(&surface, deviceContext, color);
    const std::set<WinFont *> fontsBefore = g_fonts;
    const nlohmann::json dispatch = DispatchHud(v, hps, pad.Handed(), [&pad] { return pad.GetDC(); }, surface.dc);

    int leaked = 0;
    for (WinFont *f : g_fonts) leaked += fontsBefore.count(f) ? 0 : 1;
    return {{"vessel", v.name},
            {"width", width},
            {"height", height},
            {"color", HudHex(color)},
            {"dispatch", dispatch},
            {"deviceContext", deviceContext},
            {"restored", surface.Restored()},
            {"state", surface.State()},
            {"ink", surface.Ink()},
            {"sketchpad", pad.notes.texts},
            {"sketchpadRestored", pad.notes.Restored()},
            {"leakedFonts", leaked},
            {"mfds", HudMfds(mfdsBefore, host)}};
}

}  // namespace hostui

oapi::Font *oapiCreateFont(int height, bool prop, const char *face, FontStyle style, int orientation) {
    hostui::WinFont *f = new hostui::WinFont(height, prop, face, style, orientation);
    hostui::g_fonts.insert(f);
    HOST_TRACE("oapiCreateFont", host::CurrentVesselName(),
               {height, prop, host::trace::Text(face), (int)style, orientation}, "font");
    return reinterpret_cast<oapi::Font *>(f);
}

void oapiReleaseFont(oapi::Font *font) {
    hostui::WinFont *f = hostui::KnownFont(font);
    HOST_TRACE("oapiReleaseFont", host::CurrentVesselName(),
               nlohmann::json::array({f ? nlohmann::json("font") : nlohmann::json(nullptr)}));
    if (!f) return;
    hostui::g_fonts.erase(f);
    f->Destroy();
    delete f;
}
