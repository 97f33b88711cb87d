#include "win32/Gdi.h"

#include "context.h"
#include "trace.h"

#include <cstdio>
#include <memory>
#include <set>

namespace win32 {

namespace {

struct GdiRegistry {
    std::set<RecordingDC *> dcs;
    // Fonts live as long as the process: a handle kept by module code after
    // DeleteObject still points at something readable.
    std::vector<std::unique_ptr<FontObject>> fonts;
    std::set<FontObject *> known;
};

GdiRegistry &Gdi() {
    static GdiRegistry g;
    return g;
}

std::string Hex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

nlohmann::json FontJson(const FontObject &f) {
    return {{"height", f.height}, {"face", f.face}, {"weight", f.weight}, {"stock", f.stock}};
}

std::string AlignText(UINT a) {
    std::string h = (a & TA_CENTER) == TA_CENTER ? "center" : (a & TA_RIGHT) ? "right" : "left";
    std::string v = (a & TA_BASELINE) == TA_BASELINE ? "baseline" : (a & TA_BOTTOM) ? "bottom" : "top";
    return h + "|" + v;
}

nlohmann::json HdcTrace(HDC h) {
    if (!h) return nullptr;
    return RecordingDC::FromHandle(h) ? nlohmann::json("hud") : nlohmann::json("invalid");
}

nlohmann::json ObjTrace(HGDIOBJ h) {
    if (!h) return nullptr;
    FontObject *f = FontFromHandle(h);
    if (!f) return "invalid";
    if (f->stock) return "font:stock";
    for (std::size_t i = 0; i < Gdi().fonts.size(); ++i)
        if (Gdi().fonts[i].get() == f) return "font:" + std::to_string(i);
    return "font";
}

}  // namespace

RecordingDC::RecordingDC(int w, int h, COLORREF c)
    : width(w), height(h), color(c), font(&stockFont), initialColor(c), initialAlign(TA_LEFT | TA_TOP) {
    stockFont.stock = true;
    stockFont.height = h / 40 > 0 ? h / 40 : 1;
    stockFont.weight = FW_NORMAL;
    stockFont.face = "Fixed";
    stockFont.selectedIn = 1;
    Gdi().known.insert(&stockFont);
    Gdi().dcs.insert(this);
}

RecordingDC::~RecordingDC() {
    Gdi().dcs.erase(this);
    Gdi().known.erase(&stockFont);
    if (font && font != &stockFont && font->selectedIn > 0) --font->selectedIn;
}

RecordingDC *RecordingDC::FromHandle(HDC h) {
    RecordingDC *dc = reinterpret_cast<RecordingDC *>(h);
    return Gdi().dcs.count(dc) ? dc : nullptr;
}

bool RecordingDC::StateRestored() const {
    return color == initialColor && align == initialAlign && font == &stockFont;
}

int RecordingDC::LeakedFonts() const {
    int n = 0;
    for (const FontObject *f : created)
        if (!f->deleted) ++n;
    return n;
}

nlohmann::json RecordingDC::Report() const {
    nlohmann::json drawn = nlohmann::json::array();
    for (const TextRecord &t : texts)
        drawn.push_back({{"text", t.text},
                         {"x", t.x},
                         {"y", t.y},
                         {"color", Hex(t.color)},
                         {"align", t.align},
                         {"alignment", AlignText(t.align)},
                         {"font", FontJson(t.font)}});
    nlohmann::json fonts = nlohmann::json::array();
    for (const FontObject *f : created) {
        nlohmann::json j = FontJson(*f);
        j["deleted"] = f->deleted;
        fonts.push_back(j);
    }
    return {{"width", width},
            {"height", height},
            {"drawn", drawn},
            {"fonts", fonts},
            {"restored", StateRestored()},
            {"state", {{"color", Hex(color)}, {"align", align}, {"font", FontJson(*font)}}},
            {"faults", faults}};
}

FontObject *FontFromHandle(HGDIOBJ h) {
    FontObject *f = static_cast<FontObject *>(h);
    return Gdi().known.count(f) ? f : nullptr;
}

}  // namespace win32

using win32::HdcTrace;
using win32::ObjTrace;
using win32::RecordingDC;

namespace {
const char *Vessel() { return host::CurrentVesselName(); }
}  // namespace

COLORREF WINAPI GetTextColor(HDC hdc) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    COLORREF r = dc ? dc->color : CLR_INVALID;
    HOST_TRACE("GetTextColor", Vessel(), nlohmann::json::array({HdcTrace(hdc)}), r);
    return r;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    COLORREF r = CLR_INVALID;
    if (dc) {
        r = dc->color;
        dc->color = color & 0x00FFFFFF;
    }
    HOST_TRACE("SetTextColor", Vessel(), nlohmann::json::array({HdcTrace(hdc), color}), r);
    return r;
}

UINT WINAPI GetTextAlign(HDC hdc) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    UINT r = dc ? dc->align : GDI_ERROR;
    HOST_TRACE("GetTextAlign", Vessel(), nlohmann::json::array({HdcTrace(hdc)}), r);
    return r;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    UINT r = GDI_ERROR;
    if (dc) {
        r = dc->align;
        dc->align = align;
    }
    HOST_TRACE("SetTextAlign", Vessel(), nlohmann::json::array({HdcTrace(hdc), align}), r);
    return r;
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    auto f = std::make_unique<win32::FontObject>();
    f->height = cHeight;
    f->width = cWidth;
    f->escapement = cEscapement;
    f->orientation = cOrientation;
    f->weight = cWeight;
    f->italic = bItalic;
    f->underline = bUnderline;
    f->strikeOut = bStrikeOut;
    f->charSet = iCharSet;
    f->outPrecision = iOutPrecision;
    f->clipPrecision = iClipPrecision;
    f->quality = iQuality;
    f->pitchAndFamily = iPitchAndFamily;
    f->face = pszFaceName ? pszFaceName : "";
    win32::FontObject *p = f.get();
    win32::Gdi().fonts.push_back(std::move(f));
    win32::Gdi().known.insert(p);
    for (RecordingDC *dc : win32::Gdi().dcs) dc->created.push_back(p);
    HFONT r = p->Handle();
    HOST_TRACE("CreateFontA", Vessel(),
               nlohmann::json::array({cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline,
                                      bStrikeOut, iCharSet, iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily,
                                      host::trace::Text(pszFaceName)}),
               ObjTrace(r));
    return r;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    nlohmann::json args = nlohmann::json::array({HdcTrace(hdc), ObjTrace(h)});
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    win32::FontObject *f = win32::FontFromHandle(h);
    HGDIOBJ r = nullptr;
    if (dc && f && !f->deleted) {
        win32::FontObject *old = dc->font;
        if (old->selectedIn > 0) --old->selectedIn;
        ++f->selectedIn;
        dc->font = f;
        r = old->Handle();
    } else if (dc) {
        dc->faults.push_back("SelectObject of " + ObjTrace(h).dump());
    }
    HOST_TRACE("SelectObject", Vessel(), std::move(args), ObjTrace(r));
    return r;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    nlohmann::json args = nlohmann::json::array({ObjTrace(ho)});
    win32::FontObject *f = win32::FontFromHandle(ho);
    BOOL r = FALSE;
    if (f && !f->deleted && !f->stock) {
        if (f->selectedIn > 0) {
            // GDI keeps an object that a DC still holds.
            for (RecordingDC *dc : win32::Gdi().dcs)
                if (dc->font == f) dc->faults.push_back("DeleteObject of a font still selected");
        } else {
            f->deleted = true;
            r = TRUE;
        }
    }
    HOST_TRACE("DeleteObject", Vessel(), std::move(args), r);
    return r;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    std::string text = lpString && c > 0 ? std::string(lpString, static_cast<std::size_t>(c)) : std::string();
    BOOL r = FALSE;
    if (dc && (lpString || c == 0) && c >= 0) {
        win32::TextRecord t;
        t.x = x;
        t.y = y;
        t.text = text;
        t.color = dc->color;
        t.align = dc->align;
        t.font = *dc->font;
        dc->texts.push_back(std::move(t));
        r = TRUE;
    }
    HOST_TRACE("TextOutA", Vessel(), nlohmann::json::array({HdcTrace(hdc), x, y, text, c}), r);
    return r;
}
