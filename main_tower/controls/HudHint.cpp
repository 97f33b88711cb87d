// The head-up display of the main tower: while the control dialog is closed,
// a one-line hint naming the hot key, centred near the bottom of the HUD in
// a dimmed HUD colour. The first drawing after the tower gains the focus also
// switches both MFDs off (MfdModes.cpp gives them back).
//
// Drawn through the HDC where the host's pad has one (the HDC variant, which
// the host calls when the Sketchpad variant declines), and through the
// Sketchpad itself where it has none (a graphics client that does not draw
// with GDI never calls the HDC variant): the same text, place, colour and
// size either way.
#include "main_tower/MainTower.h"

#include <cmath>

namespace {

const char HINT_TEXT[] = "[Ctrl+space] - open control dialog";
const char HINT_FONT[] = "Arial";
// The font height follows the surface height, less on surfaces wider than
// this aspect ratio.
const double HINT_ASPECT_LIMIT = 1.3832;
const double HINT_HEIGHT_DIVISOR = 2.8;
const int HINT_HEIGHT_STEPS = 15;
const double HINT_DIMMING = 1.7;         // each colour channel divided by it
const int HINT_LINES_ABOVE_BOTTOM = 4;   // font heights from the bottom edge

int HintFontHeight(int W, int H) {
    double aspect = static_cast<double>(W) / H;
    double k = aspect > HINT_ASPECT_LIMIT ? HINT_ASPECT_LIMIT / aspect : 1.0;
    double q = HINT_HEIGHT_DIVISOR / k;
    int n = static_cast<int>(std::floor(H / q));
    return n / HINT_HEIGHT_STEPS;
}

COLORREF Dimmed(COLORREF colour) {
    int r = static_cast<int>(GetRValue(colour) / HINT_DIMMING);
    int g = static_cast<int>(GetGValue(colour) / HINT_DIMMING);
    int b = static_cast<int>(GetBValue(colour) / HINT_DIMMING);
    return RGB(r, g, b);
}

}  // namespace

void ZelmarGRVKtower1::SwitchMfdsOffOnFirstDrawing() {
    if (savedMfdModeLeft == MFD_NOT_SAVED) {
        savedMfdModeLeft = oapiGetMFDMode(MFD_LEFT);
        savedMfdModeRight = oapiGetMFDMode(MFD_RIGHT);
        oapiOpenMFD(MFD_NONE, MFD_LEFT);
        oapiOpenMFD(MFD_NONE, MFD_RIGHT);
    }
}

void ZelmarGRVKtower1::clbkDrawHUD(int, const HUDPAINTSPEC *hps, HDC hDC) {
    SwitchMfdsOffOnFirstDrawing();
    if (dialogHandle) return;

    const int W = hps->W, H = hps->H;
    int h = HintFontHeight(W, H);
    COLORREF savedColour = GetTextColor(hDC);
    UINT savedAlign = GetTextAlign(hDC);
    HFONT font = CreateFontA(h, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, HINT_FONT);
    HGDIOBJ savedFont = SelectObject(hDC, font);
    SetTextColor(hDC, Dimmed(savedColour));
    SetTextAlign(hDC, TA_CENTER | TA_TOP);
    TextOutA(hDC, W / 2, H - HINT_LINES_ABOVE_BOTTOM * h, HINT_TEXT, sizeof HINT_TEXT - 1);
    SetTextAlign(hDC, savedAlign);
    SelectObject(hDC, savedFont);
    SetTextColor(hDC, savedColour);
    DeleteObject(font);
}

bool ZelmarGRVKtower1::clbkDrawHUD(int, const HUDPAINTSPEC *hps, oapi::Sketchpad *skp) {
    // With a device context the host falls back to the HDC variant above
    // when this one says it drew nothing; the inherited one would draw the
    // default HUD instead.
    if (skp->GetDC()) return false;
    SwitchMfdsOffOnFirstDrawing();
    if (dialogHandle) return true;

    const int W = hps->W, H = hps->H;
    int h = HintFontHeight(W, H);
    oapi::Font *font = oapiCreateFont(h, true, HINT_FONT, FONT_NORMAL);
    oapi::Font *savedFont = skp->SetFont(font);
    // The pad tells its colour only by giving it back when another is set.
    DWORD savedColour = skp->SetTextColor(0);
    skp->SetTextColor(Dimmed(savedColour));
    skp->SetTextAlign(oapi::Sketchpad::CENTER, oapi::Sketchpad::TOP);
    skp->Text(W / 2, H - HINT_LINES_ABOVE_BOTTOM * h, HINT_TEXT, sizeof HINT_TEXT - 1);
    skp->SetTextAlign(oapi::Sketchpad::LEFT, oapi::Sketchpad::TOP);
    skp->SetTextColor(savedColour);
    skp->SetFont(savedFont);
    oapiReleaseFont(font);
    return true;
}
