/*
 * Paints a picture of a dialog from its window and child controls. LayoutOf copies what matters
 * into a DialogLayout, still in dialog units; DrawDialog turns those units into pixels with
 * BaseUnitsOf and MulDiv, paints frame and caption, then hands each visible control to Control.
 * The helpers draw on one cairo context and rely on its state: text is measured and drawn in
 * whichever font was selected last, so the font must be set before they are called. FromSurface
 * finally copies the pixels into an Image, and sizes or cairo errors that rule out a picture end
 * in a PictureError.
 */
#include "DialogPicture.h"

#include "win32/Window.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace pictures {

namespace {

// The classic look (Windows 2000 system colours).
struct C {
    // Channels run from 0 to 1, as cairo takes them, hence the divisions by 255 below.
    double r, g, b;
};
// kLight equals kFace, so the inner top and left lines of a raised edge blend into the face.
const C kFace{0xD4 / 255.0, 0xD0 / 255.0, 0xC8 / 255.0}, kHighlight{1, 1, 1}, kLight{0xD4 / 255.0, 0xD0 / 255.0, 0xC8 / 255.0},
    kShadow{0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0}, kDark{0.25, 0.25, 0.25}, kText{0, 0, 0},
    kGrey{0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0}, kWindow{1, 1, 1}, kCaption1{0x0A / 255.0, 0x24 / 255.0, 0x6A / 255.0},
    kCaption2{0xA6 / 255.0, 0xCA / 255.0, 0xF0 / 255.0};

// Classic frame metrics at 96 DPI: the dialog frame and a tool window's caption.
constexpr int kFrame = 3, kCaption = 16;

// Windows draws dialog text in the template's font; Wine ships a face of the
// same name and metrics, which the build points us to.
const char *FontFace(const std::string &face) {
    static bool registered = false;
#ifdef ZELMAR_DIALOG_FONT
    // Needed before cairo looks the face up, and only once per process; the null configuration
    // means fontconfig's current one.
    if (!registered) FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(ZELMAR_DIALOG_FONT));
#endif
    registered = true;
    // A template's face name may be in the ANSI code page; cairo takes UTF-8.
    static std::string valid;
    // The static string keeps the returned pointer alive after the call, but the next call
    // overwrites it, so pass the result straight on and don't store it.
    valid = ValidUtf8(face);
    return valid.c_str();
}

void Set(cairo_t *cr, const C &c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void Fill(cairo_t *cr, double x, double y, double w, double h, const C &c) {
    Set(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A horizontal or vertical pixel line from (x0, y0) to (x1, y1), inclusive.
void PixLine(cairo_t *cr, int x0, int y0, int x1, int y1, const C &c) {
    // The + 1 counts both end pixels, and min and abs allow either order of the ends: (3, 5) to
    // (7, 5) fills 5 x 1 pixels at (3, 5). Whole coordinates keep the line free of antialiasing.
    Fill(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1, c);
}

// The 3D edges Windows draws: raised (buttons) or sunken (edit boxes).
void Edge(cairo_t *cr, int x, int y, int w, int h, bool raised) {
    int r = x + w - 1, b = y + h - 1;
    const C &outerTL = raised ? kHighlight : kShadow, &outerBR = raised ? kDark : kHighlight;
    const C &innerTL = raised ? kLight : kDark, &innerBR = raised ? kShadow : kLight;
    // Bottom and right come after top and left, so they own the top-right and bottom-left corner
    // pixels the lines share. The inner ring below follows the same order.
    PixLine(cr, x, y, r, y, outerTL);
    PixLine(cr, x, y, x, b, outerTL);
    PixLine(cr, x, b, r, b, outerBR);
    PixLine(cr, r, y, r, b, outerBR);
    PixLine(cr, x + 1, y + 1, r - 1, y + 1, innerTL);
    PixLine(cr, x + 1, y + 1, x + 1, b - 1, innerTL);
    PixLine(cr, x + 1, b - 1, r - 1, b - 1, innerBR);
    PixLine(cr, r - 1, y + 1, r - 1, b - 1, innerBR);
}

// Text in the dialog font; ax 0 left, 0.5 centred, 1 right; y is the line's top.
// Text that is not UTF-8 is made valid first (see ValidUtf8).
double TextAt(cairo_t *cr, double x, double y, double lineHeight, const std::string &text, double ax, const C &c,
              bool etched = false) {
    const std::string s = ValidUtf8(text);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Rounded so that the text starts on a whole pixel.
    double tx = std::round(x - ax * e.x_advance);
    // cairo places text by its baseline, so the font's height is centred in the line and the
    // ascent added: ascent 10 and descent 3 in a line of 23 put the baseline at y + 15.
    double ty = std::round(y + (lineHeight - (fe.ascent + fe.descent)) / 2 + fe.ascent);
    // The highlight copy goes one pixel down and right, and first, so that the real ink lies over
    // it.
    if (etched) {
        Set(cr, kHighlight);
        cairo_move_to(cr, tx + 1, ty + 1);
        cairo_show_text(cr, s.c_str());
    }
    Set(cr, c);
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, s.c_str());
    return e.x_advance;
}

// A button's text without the '&' that marks its access key.
std::string Plain(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The character after '&' is copied unseen, so "&&" yields one '&': "Save && &Exit"
        // becomes "Save & Exit". A lone '&' at the very end stays.
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// The sign d mirrors the triangle about cy: up puts the tip at cy - 2 and the base at cy + 1.5.
void Arrow(cairo_t *cr, double cx, double cy, bool up, const C &c) {
    Set(cr, c);
    double d = up ? -1 : 1;
    cairo_move_to(cr, cx - 3.5, cy - 1.5 * d);
    cairo_line_to(cr, cx + 3.5, cy - 1.5 * d);
    cairo_line_to(cr, cx, cy + 2 * d);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Takes the rectangle in picture pixels; lineH is the font's character height. The kind strings
// must match those LayoutOf gets from KindName, as any other string ends in the last branch.
void Control(cairo_t *cr, const DialogControl &c, int x, int y, int w, int h, int lineH) {
    const C &ink = c.disabled ? kGrey : kText;
    const std::string text = Plain(c.text);
    if (c.kind == "button") {
        Fill(cr, x, y, w, h, kFace);
        Edge(cr, x, y, w, h, true);
        TextAt(cr, x + w / 2.0, y, h, text, 0.5, ink, c.disabled);
    } else if (c.kind == "groupbox") {
        // The frame starts half a line down so that the caption sits across its top line; the
        // height shrinks by the same amount to keep the bottom in place.
        int top = y + lineH / 2;
        Edge(cr, x, top, w, h - (top - y), false);
        // Etched: a shadow line with a highlight line inside.
        PixLine(cr, x + 1, top + 1, x + w - 3, top + 1, kHighlight);
        PixLine(cr, x + 1, top + 1, x + 1, y + h - 3, kHighlight);
        // The shadow rectangle stops one pixel short on the right and at the bottom, leaving that
        // column and row to the highlight lines.
        PixLine(cr, x, top, x + w - 2, top, kShadow);
        PixLine(cr, x, top, x, y + h - 2, kShadow);
        PixLine(cr, x + w - 2, top, x + w - 2, y + h - 2, kShadow);
        PixLine(cr, x, y + h - 2, x + w - 2, y + h - 2, kShadow);
        PixLine(cr, x + w - 1, top, x + w - 1, y + h - 1, kHighlight);
        PixLine(cr, x, y + h - 1, x + w - 1, y + h - 1, kHighlight);
        if (!text.empty()) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, ValidUtf8(text).c_str(), &e);
            // Blanks the frame line behind the caption, with two pixels to spare on either side of
            // the text, which starts at x + 8.
            Fill(cr, x + 6, y, e.x_advance + 4, lineH, kFace);
            TextAt(cr, x + 8, y, lineH, text, 0, ink);
        }
    } else if (c.kind == "radio" || c.kind == "checkbox") {
        const int box = 13;
        int by = y + (h - box) / 2;
        if (c.kind == "radio") {
            double cx = x + box / 2.0, cy = by + box / 2.0;
            // Three stacked discs make the sunken ring: the second, shifted half a pixel down and
            // right, leaves the shadow showing at the top left, and the third covers all but the
            // rims.
            Set(cr, kShadow);
            cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
            cairo_fill(cr);
            Set(cr, kHighlight);
            cairo_arc(cr, cx + 0.5, cy + 0.5, 5.5, 0, 2 * M_PI);
            cairo_fill(cr);
            Set(cr, kWindow);
            cairo_arc(cr, cx, cy, 4.5, 0, 2 * M_PI);
            cairo_fill(cr);
            if (c.checked) {
                Set(cr, ink);
                cairo_arc(cr, cx, cy, 2, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        } else {
            Fill(cr, x, by, box, box, kWindow);
            Edge(cr, x, by, box, box, false);
            if (c.checked) {
                Set(cr, ink);
                cairo_set_line_width(cr, 2);
                cairo_move_to(cr, x + 3.5, by + 6.5);
                cairo_line_to(cr, x + 5.5, by + 9);
                cairo_line_to(cr, x + 10, by + 3.5);
                cairo_stroke(cr);
            }
        }
        TextAt(cr, x + box + 3, y, h, text, 0, ink, c.disabled);
    } else if (c.kind == "edit") {
        Fill(cr, x, y, w, h, c.disabled ? kFace : kWindow);
        Edge(cr, x, y, w, h, false);
        cairo_save(cr);
        // Keeps long text off the two-pixel edge; the restore lifts the clip again for the next
        // control.
        cairo_rectangle(cr, x + 2, y + 2, w - 4, h - 4);
        cairo_clip(cr);
        TextAt(cr, x + 4, y, h, text, 0, ink);
        cairo_restore(cr);
    } else if (c.kind == "label") {
        cairo_save(cr);
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        // For right alignment the anchor moves to the right edge. cairo does not wrap, so the text
        // is one line at the top, cut at the label's rectangle.
        TextAt(cr, c.rightAligned ? x + w : x, y, lineH, text, c.rightAligned ? 1 : 0, ink);
        cairo_restore(cr);
    } else if (c.kind == "updown") {
        // An odd height gives its spare pixel to the lower button: 23 splits into 11 and 12.
        int half = h / 2;
        Fill(cr, x, y, w, h, kFace);
        Edge(cr, x, y, w, half, true);
        Edge(cr, x, y + half, w, h - half, true);
        Arrow(cr, x + w / 2.0, y + half / 2.0, true, ink);
        Arrow(cr, x + w / 2.0, y + half + (h - half) / 2.0, false, ink);
    } else {
        // A control of another class: its rectangle and class name.
        Set(cr, kShadow);
        cairo_set_line_width(cr, 1);
        // Half-pixel offsets centre the one-pixel stroke on whole pixels, which keeps it sharp.
        cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
        cairo_stroke(cr);
        TextAt(cr, x + 2, y, lineH, c.kind, 0, kGrey);
    }
}

struct Deleter {
    void operator()(cairo_t *cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};

}  // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The 64-bit product cannot overflow for two ints.
    long long p = static_cast<long long>(a) * b;
    long long q = p / c, r = p % c;
    // The remainder is doubled to test for a half, and the sign comes from the operands because q
    // may be 0: 7 * 6 / 4 is 10 remainder 2, giving 11, and -7 gives -11.
    if (2 * std::llabs(r) >= std::llabs(c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

BaseUnits BaseUnitsOf(const std::string &face, int pointSize) {
    if ((face == "MS Sans Serif" || face == "MS Shell Dlg") && pointSize == 8) return {6, 13};
    // A scratch surface only to measure on; nothing is drawn.
    std::unique_ptr<cairo_surface_t, Deleter> s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8));
    std::unique_ptr<cairo_t, Deleter> cr(cairo_create(s.get()));
    cairo_select_font_face(cr.get(), FontFace(face), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), MulDiv(pointSize, 96, 72));
    cairo_font_extents_t fe;
    cairo_font_extents(cr.get(), &fe);
    cairo_text_extents_t e;
    cairo_text_extents(cr.get(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &e);
    // Metrics of any font size a template may name, or none (a context in an
    // error state): converted only within what an int holds.
    auto pixels = [](double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 1e6)) : 0; };
    int cx = pixels(std::round(e.x_advance));
    // Dividing by 26 gives twice the average of the 52 letters, and (n + 1) / 2 rounds it: a width
    // of 286 gives 11, then 6.
    return {(cx / 26 + 1) / 2, pixels(std::ceil(fe.ascent + fe.descent))};
}

DialogLayout LayoutOf(win32::Window *w) {
    DialogLayout l;
    l.caption = w->text;
    // WS_CAPTION consists of two bits, so a window with only WS_BORDER must not count as framed.
    l.framed = (w->style & WS_CAPTION) == WS_CAPTION;
    // The template's size wins where it is set; a zero falls back to the window's own.
    l.cx = w->tmpl.cx ? w->tmpl.cx : w->cx;
    l.cy = w->tmpl.cy ? w->tmpl.cy : w->cy;
    // Without a template font the defaults of DialogLayout remain.
    if (w->tmpl.hasFont) {
        l.face = w->tmpl.face;
        l.pointSize = w->tmpl.pointSize;
    }
    // Only direct children are taken, in list order, hidden ones too; DrawDialog skips those.
    for (win32::Window *c : w->children) {
        DialogControl d;
        d.kind = win32::KindName(c->kind, c->className);
        d.text = c->text;
        d.id = c->id;
        d.x = c->x, d.y = c->y, d.cx = c->cx, d.cy = c->cy;
        // A check box in the indeterminate state counts as unchecked.
        d.checked = c->check == BST_CHECKED;
        d.disabled = (c->style & WS_DISABLED) != 0;
        d.visible = (c->style & WS_VISIBLE) != 0;
        d.rightAligned = (c->exStyle & WS_EX_RIGHT) != 0;
        l.controls.push_back(d);
    }
    return l;
}

Image DrawDialog(const DialogLayout &l) {
    const BaseUnits bu = BaseUnitsOf(l.face, l.pointSize);
    auto X = [&](int v) { return MulDiv(v, bu.x, 4); };
    auto Y = [&](int v) { return MulDiv(v, bu.y, 8); };
    const int clientW = X(l.cx), clientH = Y(l.cy);
    const int left = l.framed ? kFrame : 0, top = l.framed ? kFrame + kCaption : 0;
    // At base units 6 x 13, a framed dialog of 200 x 100 units has a client area of 300 x 163 and
    // a picture of 306 x 185 pixels.
    const int W = clientW + 2 * left, H = clientH + top + (l.framed ? kFrame : 0);
    if (W <= 0 || H <= 0 || W > 8192 || H > 8192) throw PictureError("a dialog of " + std::to_string(W) + " x " +
                                                                     std::to_string(H) + " pixels cannot be drawn");
    std::unique_ptr<cairo_surface_t, Deleter> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H));
    std::unique_ptr<cairo_t, Deleter> crp(cairo_create(surface.get()));
    cairo_t *cr = crp.get();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    Fill(cr, 0, 0, W, H, kFace);
    const double fontPx = MulDiv(l.pointSize, 96, 72);

    if (l.framed) {
        Edge(cr, 0, 0, W, H, true);
        // The caption: a gradient from the active caption colour.
        cairo_pattern_t *g = cairo_pattern_create_linear(kFrame, 0, W - kFrame, 0);
        cairo_pattern_add_color_stop_rgb(g, 0, kCaption1.r, kCaption1.g, kCaption1.b);
        cairo_pattern_add_color_stop_rgb(g, 1, kCaption2.r, kCaption2.g, kCaption2.b);
        cairo_set_source(cr, g);
        // One row less than kCaption, so a line of face colour separates the gradient from the
        // client area.
        cairo_rectangle(cr, kFrame, kFrame, W - 2 * kFrame, kCaption - 1);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_select_font_face(cr, FontFace("MS Sans Serif"), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, fontPx);
        TextAt(cr, kFrame + 3, kFrame, kCaption - 1, l.caption, 0, kHighlight);
        // The close box of a tool window's caption.
        int bw = 12, bh = 11, bx = W - kFrame - 2 - bw, by = kFrame + 2;
        // Painted after the caption text so that the box stays on top of a long caption.
        Fill(cr, bx, by, bw, bh, kFace);
        Edge(cr, bx, by, bw, bh, true);
        Set(cr, kText);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, bx + 3.5, by + 3);
        cairo_line_to(cr, bx + bw - 4, by + bh - 3.5);
        cairo_move_to(cr, bx + bw - 4, by + 3);
        cairo_line_to(cr, bx + 3.5, by + bh - 3.5);
        cairo_stroke(cr);
    }

    // Replaces the bold caption font; Control's text depends on this selection.
    cairo_select_font_face(cr, FontFace(l.face), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fontPx);
    cairo_save(cr);
    cairo_rectangle(cr, left, top, clientW, clientH);
    cairo_clip(cr);
    // Group boxes first: Windows paints them under the controls they hold.
    for (int pass = 0; pass < 2; ++pass)
        for (const DialogControl &c : l.controls) {
            // Pass 0 takes the group boxes and pass 1 the rest, each in list order.
            if (!c.visible || (c.kind == "groupbox") != (pass == 0)) continue;
            Control(cr, c, left + X(c.x), top + Y(c.y), X(c.cx), Y(c.cy), bu.y);
        }
    cairo_restore(cr);
    // A cairo context keeps its first error and ignores later drawing, so one check here covers
    // all calls above, including a failed surface.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) throw PictureError("cannot draw the dialog");
    return FromSurface(surface.get());
}

}  // namespace pictures
