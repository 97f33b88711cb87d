// The host's 2D drawing interface: the Sketchpad handed to the VESSEL3 HUD
// callback, the HDC it may have behind it, and the drawing tools (fonts, pens,
// brushes) the host creates for it.
//
// The virtual functions are declared in the simulator's slot order, which a
// module compiled against these headers calls by index: it must not change.
// The defaults draw nothing; the host's pads override what they support.
#ifndef ZELMAR_STANDIN_DRAWAPI_H
#define ZELMAR_STANDIN_DRAWAPI_H

#include <OrbiterAPI.h>

namespace oapi {

// A point on a drawing surface [pixels].
typedef union {
    long data[2];
    struct {
        long x, y;
    };
} IVECTOR2;

// The base of the host-made drawing tools; only the host creates and deletes them.
class OAPIFUNC DrawingTool {
public:
    DrawingTool() {}
    virtual ~DrawingTool() {}
};

class OAPIFUNC Font : public DrawingTool {
public:
    enum Style { NORMAL = 0, BOLD = 1, ITALIC = 2, UNDERLINE = 4 };
    virtual ~Font() {}
    // The GDI font behind it, or null when the host draws without GDI.
    virtual HFONT GetGDIFont() const { return 0; }

protected:
    // height [pixels] of the character cell; prop: proportional, else fixed pitch.
    Font(int height, bool prop, const char *face, Style style = NORMAL, int orientation = 0) {
        (void)height; (void)prop; (void)face; (void)style; (void)orientation;
    }
};

class OAPIFUNC Pen : public DrawingTool {
public:
    virtual ~Pen() {}

protected:
    // style 0 invisible, 1 solid, 2 dashed; width [pixels]; col 0x00BBGGRR.
    Pen(int style, int width, DWORD col) { (void)style; (void)width; (void)col; }
};

class OAPIFUNC Brush : public DrawingTool {
public:
    virtual ~Brush() {}

protected:
    explicit Brush(DWORD col) { (void)col; }
};

class OAPIFUNC Sketchpad {
public:
    enum TAlign_horizontal { LEFT, CENTER, RIGHT };
    enum TAlign_vertical { TOP, BASELINE, BOTTOM };
    enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };

    explicit Sketchpad(SURFHANDLE s) : surf(s) {}
    virtual ~Sketchpad() {}

    // Each Set* returns the tool, colour or mode it replaces.
    virtual Font *SetFont(Font *font) const { (void)font; return 0; }
    virtual Pen *SetPen(Pen *pen) const { (void)pen; return 0; }
    virtual Brush *SetBrush(Brush *brush) const { (void)brush; return 0; }
    virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP) { (void)tah; (void)tav; }
    virtual DWORD SetTextColor(DWORD col) { (void)col; return 0; }
    virtual DWORD SetBackgroundColor(DWORD col) { (void)col; return 0; }
    virtual void SetBackgroundMode(BkgMode mode) { (void)mode; }
    // Height in the low word, mean width in the high word [pixels].
    virtual DWORD GetCharSize() { return 0; }
    // len 0: the whole string.
    virtual DWORD GetTextWidth(const char *str, int len = 0) { (void)str; (void)len; return 0; }
    virtual void SetOrigin(int x, int y) { (void)x; (void)y; }
    virtual void GetOrigin(int *x, int *y) const { *x = 0; *y = 0; }
    // len is the number of characters to draw (required).
    virtual bool Text(int x, int y, const char *str, int len) { (void)x; (void)y; (void)str; (void)len; return false; }
    virtual bool TextBox(int x1, int y1, int x2, int y2, const char *str, int len) {
        (void)x1; (void)y1; (void)x2; (void)y2; (void)str; (void)len;
        return false;
    }
    virtual void Pixel(int x, int y, DWORD col) { (void)x; (void)y; (void)col; }
    virtual void MoveTo(int x, int y) { (void)x; (void)y; }
    virtual void LineTo(int x, int y) { (void)x; (void)y; }
    virtual void Line(int x0, int y0, int x1, int y1) { (void)x0; (void)y0; (void)x1; (void)y1; }
    virtual void Rectangle(int x0, int y0, int x1, int y1) { (void)x0; (void)y0; (void)x1; (void)y1; }
    virtual void Ellipse(int x0, int y0, int x1, int y1) { (void)x0; (void)y0; (void)x1; (void)y1; }
    virtual void Polygon(const IVECTOR2 *pt, int npt) { (void)pt; (void)npt; }
    virtual void Polyline(const IVECTOR2 *pt, int npt) { (void)pt; (void)npt; }
    virtual void PolyPolygon(const IVECTOR2 *pt, const int *npt, const int nline) { (void)pt; (void)npt; (void)nline; }
    virtual void PolyPolyline(const IVECTOR2 *pt, const int *npt, const int nline) { (void)pt; (void)npt; (void)nline; }
    // The GDI device context behind the pad, or null when it has none (a
    // graphics client that does not draw with GDI).
    virtual HDC GetDC() { return 0; }

    SURFHANDLE GetSurface() const { return surf; }

protected:
    SURFHANDLE surf;
};

}  // namespace oapi

#endif
