// The MFDs while the main tower has the focus: switched off at its first HUD
// drawing (HudHint.cpp), given back their modes when it loses the focus.
#include "main_tower/MainTower.h"

void ZelmarGRVKtower1::clbkFocusChanged(bool getfocus, OBJHANDLE, OBJHANDLE) {
    hasFocus = getfocus;
    if (getfocus || savedMfdModeLeft == MFD_NOT_SAVED) return;
    oapiOpenMFD(savedMfdModeLeft, MFD_LEFT);
    oapiOpenMFD(savedMfdModeRight, MFD_RIGHT);
    savedMfdModeLeft = MFD_NOT_SAVED;
    savedMfdModeRight = MFD_NOT_SAVED;
}
