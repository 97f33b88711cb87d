/*
 * Stands in for a small part of Win32 GDI by keeping records instead of driving a display. Handles
 * are the addresses of objects, and a shared registry decides which of them are valid before they
 * are used. Calls on a RecordingDC change its colour, alignment, font or bitmap and log the texts
 * drawn and the misuse noticed, which Report gathers as JSON. Text sent to a memory device context
 * also fills cells in its bitmap. The deleting calls name their arguments for the trace before
 * they act, because a name can change once the object is gone.
 */
#include "win32/Gdi.h"

#include "session/context.h"
#include "trace/trace.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace win32 {

namespace {

// The state shared by all the calls below. The two sets hold addresses for validating handles and
// own nothing; the vectors own the fonts, bitmaps and memory device contexts.
struct GdiRegistry {
    std::set<RecordingDC *> dcs;
    // Fonts live as long as the process: a handle kept by module code after
    // DeleteObject still points at something readable.
    std::vector<std::unique_ptr<FontObject>> fonts;
    // Created fonts and the stock font of each living device context. A created font stays here
    // after deletion, so a caller must also look at its deleted flag.
    std::set<FontObject *> known;
    std::vector<std::unique_ptr<BitmapObject>> bitmaps;
    // Declared last and therefore destroyed first: the destructor of RecordingDC still needs the
    // sets above and the font and bitmap it has selected.
    std::vector<std::unique_ptr<RecordingDC>> memoryDCs;
};

GdiRegistry &Gdi() {
    // Built on first use, so a RecordingDC can register itself however early it is constructed.
    static GdiRegistry g;
    return g;
}

std::string Hex(COLORREF c) {
    char buf[16];
    // A COLORREF has red in its lowest byte, while the text puts red first: 0x000000FF becomes
    // "FF0000".
    std::snprintf(buf, sizeof(buf), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

nlohmann::json FontJson(const FontObject &f) {
    return {{"height", f.height}, {"face", f.face}, {"weight", f.weight}, {"stock", f.stock}};
}

std::string AlignText(UINT a) {
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value
    // must be tested in full first. Otherwise centred text would be reported as right-aligned.
    std::string h = (a & TA_CENTER) == TA_CENTER ? "center" : (a & TA_RIGHT) ? "right" : "left";
    std::string v = (a & TA_BASELINE) == TA_BASELINE ? "baseline" : (a & TA_BOTTOM) ? "bottom" : "top";
    return h + "|" + v;
}

nlohmann::json HdcTrace(HDC h) {
    if (!h) return nullptr;
    RecordingDC *dc = RecordingDC::FromHandle(h);
    if (!dc) return "invalid";
    return dc->memory ? "memory" : "hud";
}

// Names an object by its place in the registry. The place is stable because deleted entries stay
// in their lists. A deleted font keeps its "font:" name, but a deleted bitmap is no longer found
// and becomes "invalid".
nlohmann::json ObjTrace(HGDIOBJ h) {
    if (!h) return nullptr;
    if (BitmapObject *b = BitmapFromHandle(h)) {
        if (b->stock) return "bitmap:stock";
        for (std::size_t i = 0; i < Gdi().bitmaps.size(); ++i)
            if (Gdi().bitmaps[i].get() == b) return "bitmap:" + std::to_string(i);
        return "bitmap";
    }
    FontObject *f = FontFromHandle(h);
    if (!f) return "invalid";
    if (f->stock) return "font:stock";
    for (std::size_t i = 0; i < Gdi().fonts.size(); ++i)
        if (Gdi().fonts[i].get() == f) return "font:" + std::to_string(i);
    return "font";
}

}  // namespace

// The object registers its own address and that of its stock font, so it must stay in place for
// its whole life.
RecordingDC::RecordingDC(int w, int h, COLORREF c)
    : width(w), height(h), color(c), font(&stockFont), initialColor(c), initialAlign(TA_LEFT | TA_TOP) {
    stockFont.stock = true;
    // The stock font scales with the surface: 1080 rows give a height of 27, and anything below 40
    // rows gives 1 instead of 0.
    stockFont.height = h / 40 > 0 ? h / 40 : 1;
    stockFont.weight = FW_NORMAL;
    stockFont.face = "Fixed";
    // The stock font starts out selected, and the count has to agree with that for SelectObject to
    // lower it correctly.
    stockFont.selectedIn = 1;
    Gdi().known.insert(&stockFont);
    Gdi().dcs.insert(this);
}

RecordingDC::~RecordingDC() {
    // Without this the bitmap would still count as selected, and neither DeleteObject nor another
    // device context could have it.
    if (bitmap && bitmap->selectedIn > 0) --bitmap->selectedIn;
    // From here on the old handle fails the lookup in FromHandle.
    Gdi().dcs.erase(this);
    Gdi().known.erase(&stockFont);
    if (font && font != &stockFont && font->selectedIn > 0) --font->selectedIn;
}

RecordingDC *RecordingDC::FromHandle(HDC h) {
    RecordingDC *dc = reinterpret_cast<RecordingDC *>(h);
    // Only the address is compared, so a stale or foreign handle is turned down without being
    // dereferenced.
    return Gdi().dcs.count(dc) ? dc : nullptr;
}

bool RecordingDC::StateRestored() const {
    // True once the caller has put back the colour, the alignment and the stock font itself;
    // another font with the same look does not count.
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
    // Deleted fonts are returned as well, unlike deleted bitmaps in BitmapFromHandle.
    return Gdi().known.count(f) ? f : nullptr;
}

BitmapObject *BitmapFromHandle(HGDIOBJ h) {
    if (!h) return nullptr;
    for (auto &b : Gdi().bitmaps)
        if (b.get() == h && !b->deleted) return b.get();
    // The built-in bitmap of a memory device context is a valid handle too: SelectObject returns
    // it as the previous object, and callers select it again when they finish.
    for (auto &dc : Gdi().memoryDCs)
        if (&dc->stockBitmap == h) return &dc->stockBitmap;
    return nullptr;
}

int CellWidth(const FontObject &font, int chars) {
    int h = font.height < 0 ? -font.height : font.height;
    // A cell is 3/7 of the height, rounded to the nearest whole number by the added 3. A height of
    // 16 gives 51 / 7 = 7, so ten characters take 70. The sign of the height plays no part.
    return chars * ((h * 3 + 3) / 7);
}

namespace {

// A text drawn into a memory device context's bitmap: each character cell
// filled with the text colour, placed by the alignment.
void FillCells(RecordingDC &dc, int x, int y, int chars) {
    BitmapObject *b = dc.bitmap;
    // A device context without a bitmap, or a bitmap without pixels, has nothing to fill.
    if (!b || b->bits.empty() || chars <= 0) return;
    int h = dc.font->height < 0 ? -dc.font->height : dc.font->height;
    int w = CellWidth(*dc.font, chars);
    // With x = 100 and a width of 70, centred text starts at 65 and right-aligned text at 30.
    // TA_CENTER is tested first because it includes the TA_RIGHT bit.
    int left = (dc.align & TA_CENTER) == TA_CENTER ? x - w / 2 : (dc.align & TA_RIGHT) ? x - w : x;
    // Four fifths of the cell lie above the baseline: a height of 16 and y = 20 put the top at 20
    // - 12 = 8.
    int top = (dc.align & TA_BASELINE) == TA_BASELINE ? y - (h * 4) / 5 : (dc.align & TA_BOTTOM) ? y - h : y;
    // COLORREF has blue in the high byte and the pixels have red there, so the two are exchanged.
    std::uint32_t pixel = (GetRValue(dc.color) << 16) | (GetGValue(dc.color) << 8) | GetBValue(dc.color);
    // The limits clip the text to the bitmap; a text wholly outside leaves the loops empty.
    for (int r = std::max(top, 0); r < std::min(top + h, b->height); ++r)
        for (int c = std::max(left, 0); c < std::min(left + w, b->width); ++c)
            b->bits[static_cast<std::size_t>(r) * b->width + c] = pixel;
}

}  // namespace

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
    HOST_TRACE("GetTextColor", Vessel(), {HdcTrace(hdc)}, r);
    return r;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    COLORREF r = CLR_INVALID;
    if (dc) {
        r = dc->color;
        // Keeps the three colour bytes and drops the top one, so 0xFF0000FF is stored as
        // 0x000000FF. The previous colour is returned for the caller to restore, which
        // StateRestored looks for.
        dc->color = color & 0x00FFFFFF;
    }
    HOST_TRACE("SetTextColor", Vessel(), {HdcTrace(hdc), color}, r);
    return r;
}

UINT WINAPI GetTextAlign(HDC hdc) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    UINT r = dc ? dc->align : GDI_ERROR;
    HOST_TRACE("GetTextAlign", Vessel(), {HdcTrace(hdc)}, r);
    return r;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    UINT r = GDI_ERROR;
    if (dc) {
        // The old flags are the return value and must be read before they are replaced. GDI_ERROR
        // means that the handle was not valid.
        r = dc->align;
        dc->align = align;
    }
    HOST_TRACE("SetTextAlign", Vessel(), {HdcTrace(hdc), align}, r);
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
    // Taken before the move below, which leaves f empty.
    win32::FontObject *p = f.get();
    win32::Gdi().fonts.push_back(std::move(f));
    win32::Gdi().known.insert(p);
    // The call names no device context, so the font is listed in all that exist now, and
    // LeakedFonts counts it in each. One created later does not list it.
    for (RecordingDC *dc : win32::Gdi().dcs) dc->created.push_back(p);
    HFONT r = p->Handle();
    HOST_TRACE("CreateFontA", Vessel(),
               {cHeight, cWidth, cEscapement, cOrientation, cWeight, bItalic, bUnderline,
                                      bStrikeOut, iCharSet, iOutPrecision, iClipPrecision, iQuality, iPitchAndFamily,
                                      host::trace::Text(pszFaceName).ToJson()},
               ObjTrace(r));
    return r;
}

// Swaps a font or a bitmap and returns the previous one, so the caller can select it again. The
// counts in selectedIn must follow each swap, because DeleteObject relies on them.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    nlohmann::json args = nlohmann::json::array({HdcTrace(hdc), ObjTrace(h)});
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    win32::FontObject *f = win32::FontFromHandle(h);
    win32::BitmapObject *b = win32::BitmapFromHandle(h);
    HGDIOBJ r = nullptr;
    if (dc && f && !f->deleted) {
        win32::FontObject *old = dc->font;
        if (old->selectedIn > 0) --old->selectedIn;
        // A font deleted while selected goes once it is let go.
        if (old->deletePending && old->selectedIn == 0) old->deleted = true;
        ++f->selectedIn;
        dc->font = f;
        r = old->Handle();
    } else if (dc && b && dc->memory && (b->selectedIn == 0 || b == dc->bitmap)) {
        // Reached only in a memory device context, and with a bitmap that no other one holds,
        // since a bitmap can be selected in one place at a time.
        win32::BitmapObject *old = dc->bitmap;
        if (old->selectedIn > 0) --old->selectedIn;
        ++b->selectedIn;
        dc->bitmap = b;
        r = old->Handle();
    } else if (dc) {
        // Covers unknown handles, deleted objects, a bitmap held elsewhere and a bitmap offered to
        // a device context that is not a memory one. The selection is unchanged and the result
        // null.
        dc->faults.push_back("SelectObject of " + ObjTrace(h).dump());
    }
    HOST_TRACE("SelectObject", Vessel(), std::move(args), ObjTrace(r));
    return r;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    nlohmann::json args = nlohmann::json::array({ObjTrace(ho)});
    win32::FontObject *f = win32::FontFromHandle(ho);
    win32::BitmapObject *b = win32::BitmapFromHandle(ho);
    BOOL r = FALSE;
    // Stock fonts and fonts already deleted or waiting for it are refused, so a second
    // DeleteObject returns FALSE.
    if (f && !f->deleted && !f->deletePending && !f->stock) {
        if (f->selectedIn > 0) {
            // GDI keeps an object that a DC still holds, and deletes it when
            // it is deselected; the call succeeds. The misuse is noted.
            for (RecordingDC *dc : win32::Gdi().dcs)
                if (dc->font == f) dc->faults.push_back("DeleteObject of a font still selected");
            f->deletePending = true;
        } else {
            f->deleted = true;
        }
        r = TRUE;
    } else if (b && !b->stock && b->selectedIn == 0) {
        b->deleted = true;
        // The pixels are freed, and the pointer CreateDIBSection gave out must not be used again.
        // The record itself stays, so the numbers of later bitmaps in the trace do not shift. A
        // bitmap still selected does not get here; the call fails for it.
        b->bits.clear();
        r = TRUE;
    }
    HOST_TRACE("DeleteObject", Vessel(), std::move(args), r);
    return r;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    // The length comes from c, not from a terminating zero, so exactly c bytes are read.
    std::string text = lpString && c > 0 ? std::string(lpString, static_cast<std::size_t>(c)) : std::string();
    BOOL r = FALSE;
    // A null text is accepted only together with a length of 0; a negative length fails.
    if (dc && (lpString || c == 0) && c >= 0) {
        win32::TextRecord t;
        t.x = x;
        t.y = y;
        t.text = text;
        t.color = dc->color;
        t.align = dc->align;
        // A copy, so the record still shows the font as it was at this call after the module has
        // selected or deleted others.
        t.font = *dc->font;
        dc->texts.push_back(std::move(t));
        win32::FillCells(*dc, x, y, c);
        r = TRUE;
    }
    HOST_TRACE("TextOutA", Vessel(), {HdcTrace(hdc), x, y, text, c}, r);
    return r;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
    RecordingDC *dc = RecordingDC::FromHandle(hdc);
    int r = 0;
    // For an invalid handle or an unknown mode the result is 0 and the old mode stays.
    if (dc && (mode == TRANSPARENT || mode == OPAQUE)) {
        r = dc->bkMode;
        dc->bkMode = mode;
    }
    HOST_TRACE("SetBkMode", Vessel(), {HdcTrace(hdc), mode}, r);
    return r;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    nlohmann::json args = nlohmann::json::array({HdcTrace(hdc)});
    HDC r = nullptr;
    // Null is allowed and means no particular model; a handle that is given must be a valid one.
    if (!hdc || RecordingDC::FromHandle(hdc)) {
        // A new memory DC: black text, TA_LEFT | TA_TOP, a one-pixel bitmap.
        auto dc = std::make_unique<RecordingDC>(1, 1, RGB(0, 0, 0));
        dc->memory = true;
        dc->stockBitmap.stock = true;
        dc->stockBitmap.bits.assign(1, 0);
        dc->stockBitmap.selectedIn = 1;
        dc->bitmap = &dc->stockBitmap;
        // Replaces what the constructor chose, which for a surface one row high would be a font of
        // height 1.
        dc->stockFont.face = "System";
        dc->stockFont.height = 16;
        r = dc->Handle();
        // The registry owns the device context until DeleteDC. The handle was taken beforehand
        // because the move empties dc.
        win32::Gdi().memoryDCs.push_back(std::move(dc));
    }
    HOST_TRACE("CreateCompatibleDC", Vessel(), std::move(args), HdcTrace(r));
    return r;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    nlohmann::json args = nlohmann::json::array({HdcTrace(hdc)});
    BOOL r = FALSE;
    auto &dcs = win32::Gdi().memoryDCs;
    for (auto it = dcs.begin(); it != dcs.end(); ++it)
        if ((*it)->Handle() == hdc) {
            // Erasing runs the destructor, which lets go of the selected bitmap and font. A bitmap
            // left selected can therefore be deleted after this call.
            dcs.erase(it);
            r = TRUE;
            break;
        }
    HOST_TRACE("DeleteDC", Vessel(), std::move(args), r);
    return r;
}

// Supports one format and returns null for any other. The pixel count is worked out in 64 bits so
// that large sides cannot overflow, and is limited to 2^26, which is 256 MiB of pixels.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, void **ppvBits, HANDLE hSection,
                                DWORD offset) {
    nlohmann::json args = nlohmann::json::array({HdcTrace(hdc), pbmi ? nlohmann::json("info") : nlohmann::json(nullptr),
                                                 usage, hSection ? nlohmann::json("section") : nlohmann::json(nullptr),
                                                 offset});
    HBITMAP r = nullptr;
    // Cleared first, so that the caller finds null there on every refusal.
    if (ppvBits) *ppvBits = nullptr;
    // Only what the callers use: 32-bit top-down uncompressed, own memory.
    if (pbmi && !hSection && usage == DIB_RGB_COLORS && pbmi->bmiHeader.biBitCount == 32 &&
        pbmi->bmiHeader.biCompression == BI_RGB && pbmi->bmiHeader.biWidth > 0 && pbmi->bmiHeader.biHeight < 0 &&
        static_cast<long long>(pbmi->bmiHeader.biWidth) * -pbmi->bmiHeader.biHeight <= (1LL << 26)) {
        auto b = std::make_unique<win32::BitmapObject>();
        b->width = pbmi->bmiHeader.biWidth;
        // A negative height marks rows stored from the top down: -32 means 32 rows, the first
        // being the topmost. FillCells relies on that order.
        b->height = -pbmi->bmiHeader.biHeight;
        b->bits.assign(static_cast<std::size_t>(b->width) * b->height, 0);
        // The caller draws straight into this storage, so bits must keep its size while the bitmap
        // is in use. Moving the owning pointer into the registry does not move the pixels.
        if (ppvBits) *ppvBits = b->bits.data();
        r = b->Handle();
        win32::Gdi().bitmaps.push_back(std::move(b));
    }
    HOST_TRACE("CreateDIBSection", Vessel(), std::move(args), ObjTrace(r));
    return r;
}
