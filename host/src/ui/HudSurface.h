// What both builds' HUD drawing (ui/Hud.cpp on the stand-in's recording
// surface, platform/windows/Hud.cpp on a real memory device context) hand a
// vessel and report alike: the surface's paint specification, its colour as
// text, and the MFD modes around a drawing.
#ifndef ZELMAR_HOST_UI_HUDSURFACE_H
#define ZELMAR_HOST_UI_HUDSURFACE_H

#include "ui/HostUi.h"

#include <OrbiterAPI.h>

#include <cstdio>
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
