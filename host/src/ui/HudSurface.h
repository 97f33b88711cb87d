// What both builds' HUD drawing (ui/Hud.cpp on the stand-in's recording
// surface, platform/windows/Hud.cpp on a real memory device context) hand a
// vessel and report alike: the vessel drawn, the surface's paint
// specification, the order of the callbacks, what a pad notes of its own
// drawing, the surface's colour as text, and the MFD modes around a drawing.
#ifndef ZELMAR_HOST_UI_HUDSURFACE_H
#define ZELMAR_HOST_UI_HUDSURFACE_H

#include "ui/HostUi.h"

#include <DrawAPI.h>
#include <OrbiterAPI.h>

#include <cstdio>
#include <functional>
#include <string>

namespace hostui {

// The HUD mode both builds draw in.
const int HUD_DRAW_MODE = HUD_SURFACE;

// A W x H surface with its centre in the middle and 40 degrees of view.
inline HUDPAINTSPEC HudPaintSpec(int width, int height) {
    HUDPAINTSPEC hps;
    hps.W = width;
    hps.H = height;
    hps.CX = width / 2;
    hps.CY = height / 2;
    hps.Scale = height / 40.0;
    hps.Markersize = height / 24;
    return hps;
}

// The vessel of `hud [NAME] W H`.
struct HudVessel {
    std::string name;
    OBJHANDLE handle = nullptr;
    VESSEL *vessel = nullptr;  // a VESSEL2 or later
};
// Binds host; throws hostsim::Error when the size is not positive, the vessel
// (NAME, "" for the focus) is not there or has no HUD callback (not a VESSEL2).
HudVessel FindHudVessel(hostsim::Host &host, const std::string &vessel, int width, int height);

// The HUD callbacks in the simulator's order, in the vessel's scope: a
// VESSEL3-or-later vessel's Sketchpad callback with pad first, its HDC
// callback with dc only when that returns false and padDC (the pad's GetDC,
// asked after the Sketchpad callback) answers a device context; a VESSEL2
// vessel's HDC callback alone. Returns the listing's "dispatch":
// {"sketchpad": what the Sketchpad callback returned, when called; "hdc":
// whether the HDC callback was called}.
nlohmann::json DispatchHud(const HudVessel &v, HUDPAINTSPEC &hps, oapi::Sketchpad *pad,
                           const std::function<HDC()> &padDC, HDC dc);

// What a HUD pad keeps of its own drawing, apart from the device context's:
// its font, colour and alignment, which start as the surface's (the HUD
// colour, no font, left and top), and the texts drawn in them. The pads'
// members of those names hand over to these.
struct PadNotes {
    explicit PadNotes(DWORD hudColour) : color(hudColour), startColor(hudColour) {}

    oapi::Font *SetFont(oapi::Font *f) const;
    DWORD SetTextColor(DWORD col);
    void SetTextAlign(oapi::Sketchpad::TAlign_horizontal tah, oapi::Sketchpad::TAlign_vertical tav);
    // Notes a text in the pad's state; font: HudFontListing of the pad's
    // font, null when it is none the host made.
    void Text(int x, int y, const std::string &text, nlohmann::json font);
    // Font, colour and alignment as they were given.
    bool Restored() const;

    mutable oapi::Font *font = nullptr;
    DWORD color, startColor;
    oapi::Sketchpad::TAlign_horizontal h = oapi::Sketchpad::LEFT;
    oapi::Sketchpad::TAlign_vertical v = oapi::Sketchpad::TOP;
    nlohmann::json texts = nlohmann::json::array();
};

// A font of oapiCreateFont as a pad's text notes it: what was asked for.
nlohmann::json HudFontListing(const std::string &face, int height, bool prop, int style);

// 0x00BBGGRR as "RRGGBB".
inline std::string HudHex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// The "mfds" of a hud listing: the modes before the drawing and after it
// (a vessel may switch them while it draws).
inline nlohmann::json HudMfds(const nlohmann::json &before, hostsim::Host &host) {
    return {{"before", before}, {"after", Mfds(host)}};
}

}  // namespace hostui

#endif
