// HUD drawing on a recording surface, dispatched as the simulator does: the
// Sketchpad callback of a VESSEL3-or-later vessel first; its HDC callback
// only when that returns false and the pad has a device context. A VESSEL2
// vessel gets the HDC callback alone.
#include "ui/HostUi.h"
#include "ui/HudSurface.h"
#include "ui/UiState.h"

#include "session/context.h"
#include "trace/trace.h"
#include "win32/Gdi.h"

#include <DrawAPI.h>

#include <memory>
#include <set>

namespace hostui {

namespace {

// A drawing surface: the HUD's, while it is being drawn.
struct Surface {
    win32::RecordingDC dc;
    Surface(int w, int h, COLORREF c) : dc(w, h, c) {}
};

std::set<Surface *> g_surfaces;

Surface *SurfaceOf(SURFHANDLE s) {
    Surface *p = static_cast<Surface *>(s);
    return g_surfaces.count(p) ? p : nullptr;
}

// A font made by oapiCreateFont: what was asked for, for the pads to note.
class HostFont : public oapi::Font {
public:
    HostFont(int height, bool prop, const char *face, FontStyle style)
        : oapi::Font(height, prop, face, static_cast<Style>(style)), height(height), prop(prop),
          face(face ? face : ""), style(style) {}
    int height;
    bool prop;
    std::string face;
    int style;
};

std::set<oapi::Font *> g_fonts;

// The pad handed to the Sketchpad callback. Its own drawing is noted apart
// from the device context's (PadNotes). Without a device context it stands
// for a graphics client that does not draw with GDI: GetDC answers null and
// the HDC callback is never called.
class RecordingSketchpad : public oapi::Sketchpad {
public:
    RecordingSketchpad(Surface *s, bool deviceContext, DWORD hudColour)
        : oapi::Sketchpad(s), surface(s), deviceContext(deviceContext), notes(hudColour) {}

    oapi::Font *SetFont(oapi::Font *f) const override { return notes.SetFont(f); }
    DWORD SetTextColor(DWORD col) override { return notes.SetTextColor(col); }
    void SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) override { notes.SetTextAlign(tah, tav); }
    bool Text(int x, int y, const char *str, int len) override {
        const HostFont *f = g_fonts.count(notes.font) ? static_cast<const HostFont *>(notes.font) : nullptr;
        notes.Text(x, y, str && len > 0 ? std::string(str, len) : std::string(),
                   f ? HudFontListing(f->face, f->height, f->prop, f->style) : nlohmann::json(nullptr));
        return true;
    }
    HDC GetDC() override {
        return deviceContext && surface && g_surfaces.count(surface) ? surface->dc.Handle() : nullptr;
    }

    Surface *surface;
    bool deviceContext;
    PadNotes notes;
};

std::set<oapi::Sketchpad *> g_pads;

}  // namespace

nlohmann::json DrawHud(hostsim::Host &host, const std::string &vessel, int width, int height, COLORREF color,
                       bool deviceContext) {
    const HudVessel v = FindHudVessel(host, vessel, width, height);

    auto surface = std::make_unique<Surface>(width, height, color);
    g_surfaces.insert(surface.get());
    HUDPAINTSPEC hps = HudPaintSpec(width, height);
    const nlohmann::json mfdsBefore = Mfds(host);

    RecordingSketchpad pad(surface.get(), deviceContext, color);
    const std::set<oapi::Font *> fontsBefore = g_fonts;
    const nlohmann::json dispatch =
        DispatchHud(v, hps, &pad, [&pad] { return pad.GetDC(); }, surface->dc.Handle());
    g_surfaces.erase(surface.get());

    nlohmann::json out = surface->dc.Report();
    out["vessel"] = v.name;
    out["color"] = HudHex(color);
    out["dispatch"] = dispatch;
    out["sketchpad"] = pad.notes.texts;
    out["deviceContext"] = deviceContext;
    out["sketchpadRestored"] = pad.notes.Restored();
    int leaked = surface->dc.LeakedFonts();
    for (oapi::Font *f : g_fonts) leaked += fontsBefore.count(f) ? 0 : 1;
    out["leakedFonts"] = leaked;
    out["mfds"] = HudMfds(mfdsBefore, host);
    return out;
}

}  // namespace hostui

HDC oapiGetDC(SURFHANDLE surf) {
    hostui::Surface *s = hostui::SurfaceOf(surf);
    HDC r = s ? s->dc.Handle() : nullptr;
    HOST_TRACE("oapiGetDC", host::CurrentVesselName(), {s ? "hud" : "invalid"},
               r ? nlohmann::json("hud") : nlohmann::json(nullptr));
    return r;
}

void oapiReleaseDC(SURFHANDLE surf, HDC hDC) {
    HOST_TRACE("oapiReleaseDC", host::CurrentVesselName(),
               {hostui::SurfaceOf(surf) ? "hud" : "invalid", host::trace::Text(hDC ? "hud" : nullptr)});
}

oapi::Sketchpad *oapiGetSketchpad(SURFHANDLE surf) {
    hostui::Surface *s = hostui::SurfaceOf(surf);
    oapi::Sketchpad *r = nullptr;
    if (s) {
        r = new hostui::RecordingSketchpad(s, true, s->dc.initialColor);
        hostui::g_pads.insert(r);
    }
    HOST_TRACE("oapiGetSketchpad", host::CurrentVesselName(), {s ? "hud" : "invalid"},
               r ? nlohmann::json("sketchpad") : nlohmann::json(nullptr));
    return r;
}

void oapiReleaseSketchpad(oapi::Sketchpad *skp) {
    HOST_TRACE("oapiReleaseSketchpad", host::CurrentVesselName(), {host::trace::Text(skp ? "sketchpad" : nullptr)});
    if (hostui::g_pads.erase(skp)) delete skp;
}

oapi::Font *oapiCreateFont(int height, bool prop, const char *face, FontStyle style, int orientation) {
    (void)orientation;
    oapi::Font *r = new hostui::HostFont(height, prop, face, style);
    hostui::g_fonts.insert(r);
    HOST_TRACE("oapiCreateFont", host::CurrentVesselName(),
               {height, prop, host::trace::Text(face), (int)style, orientation}, "font");
    return r;
}

void oapiReleaseFont(oapi::Font *font) {
    bool known = hostui::g_fonts.erase(font) > 0;
    HOST_TRACE("oapiReleaseFont", host::CurrentVesselName(),
               nlohmann::json::array({known ? nlohmann::json("font") : nlohmann::json(nullptr)}));
    if (known) delete font;
}
