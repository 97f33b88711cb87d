/*
 * Checks that a vessel can draw a HUD, calls its HUD callbacks and records what they draw on a
 * pad. FindHudVessel has to come first, since DispatchHud casts the vessel without testing it
 * again. While a callback draws, the pad's setters change the state in PadNotes, and each text is
 * stored with the colour and alignment of that moment.
 */
#include "ui/HudSurface.h"
#include "ui/UiState.h"

#include "session/context.h"

namespace hostui {

HudVessel FindHudVessel(hostsim::Host &host, const std::string &vessel, int width, int height) {
    Bind(host);
    if (width <= 0 || height <= 0) throw hostsim::Error("the HUD surface needs a positive width and height");
    HudVessel v;
    v.name = VesselOrFocus(host, vessel);
    v.handle = host.FindVessel(v.name);
    v.vessel = host.Interface(v.handle);
    // Version 1 is the lowest accepted, which is what makes the VESSEL2 cast in DispatchHud valid.
    if (!v.vessel || v.vessel->Version() < 1)
        throw hostsim::Error("\"" + v.name + "\" has no HUD callback (not a VESSEL2)");
    return v;
}

nlohmann::json DispatchHud(const HudVessel &v, HUDPAINTSPEC &hps, oapi::Sketchpad *pad,
                           const std::function<HDC()> &padDC, HDC dc) {
    nlohmann::json dispatch;
    host::VesselScope scope(v.handle);
    bool hdcCall = true;
    if (v.vessel->Version() >= 2) {
        bool handled = static_cast<VESSEL3 *>(v.vessel)->clbkDrawHUD(HUD_DRAW_MODE, &hps, pad);
        dispatch["sketchpad"] = handled;
        // After a true from the Sketchpad callback padDC is not even asked; a VESSEL2 vessel skips
        // this branch and keeps hdcCall true.
        hdcCall = !handled && padDC() != nullptr;
    }
    dispatch["hdc"] = hdcCall;
    if (hdcCall) static_cast<VESSEL2 *>(v.vessel)->clbkDrawHUD(HUD_DRAW_MODE, &hps, dc);
    return dispatch;
}

// Const like the Sketchpad method that forwards to it, hence the mutable font.
oapi::Font *PadNotes::SetFont(oapi::Font *f) const {
    oapi::Font *old = font;
    font = f;
    return old;
}

DWORD PadNotes::SetTextColor(DWORD col) {
    DWORD old = color;
    color = col;
    return old;
}

void PadNotes::SetTextAlign(oapi::Sketchpad::TAlign_horizontal tah, oapi::Sketchpad::TAlign_vertical tav) {
    h = tah;
    v = tav;
}

void PadNotes::Text(int x, int y, const std::string &text, nlohmann::json fontListing) {
    texts.push_back({{"x", x},
                     {"y", y},
                     {"text", text},
                     {"color", color},
                     {"halign", static_cast<int>(h)},
                     {"valign", static_cast<int>(v)},
                     {"font", std::move(fontListing)}});
}

bool PadNotes::Restored() const {
    return !font && color == startColor && h == oapi::Sketchpad::LEFT && v == oapi::Sketchpad::TOP;
}

nlohmann::json HudFontListing(const std::string &face, int height, bool prop, int style) {
    return {{"face", face}, {"height", height}, {"proportional", prop}, {"style", style}};
}

}  // namespace hostui
