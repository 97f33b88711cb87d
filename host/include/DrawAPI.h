// The host's 2D drawing interface, as far as the modules meet it: the
// Sketchpad handed to the VESSEL3 HUD callback, and the HDC behind it.
#ifndef ZELMAR_STANDIN_DRAWAPI_H
#define ZELMAR_STANDIN_DRAWAPI_H

#include <OrbiterAPI.h>

namespace oapi {

class OAPIFUNC Font {
public:
    virtual ~Font() {}
};

class OAPIFUNC Sketchpad {
public:
    enum TAlign_horizontal { LEFT, CENTER, RIGHT };
    enum TAlign_vertical { TOP, BASELINE, BOTTOM };

    explicit Sketchpad(SURFHANDLE s) : surf(s) {}
    virtual ~Sketchpad() {}

    virtual Font *SetFont(Font *font) const { (void)font; return 0; }
    virtual DWORD SetTextColor(DWORD col) { (void)col; return 0; }
    virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP) { (void)tah; (void)tav; }
    virtual bool Text(int x, int y, const char *str, int len) { (void)x; (void)y; (void)str; (void)len; return false; }
    virtual DWORD GetTextWidth(const char *str, int len = 0) { (void)str; (void)len; return 0; }
    virtual void MoveTo(int x, int y) { (void)x; (void)y; }
    virtual void LineTo(int x, int y) { (void)x; (void)y; }
    virtual void Line(int x0, int y0, int x1, int y1) { (void)x0; (void)y0; (void)x1; (void)y1; }
    virtual void Rectangle(int x0, int y0, int x1, int y1) { (void)x0; (void)y0; (void)x1; (void)y1; }
    virtual void Ellipse(int x0, int y0, int x1, int y1) { (void)x0; (void)y0; (void)x1; (void)y1; }
    // The GDI device context behind the pad, or null when it has none.
    virtual HDC GetDC() { return 0; }
    SURFHANDLE GetSurface() const { return surf; }

protected:
    SURFHANDLE surf;
};

}  // namespace oapi

#endif
