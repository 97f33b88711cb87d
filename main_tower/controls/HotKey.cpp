// The control dialog's hot key, Ctrl+Space (either Ctrl key; other
// modifiers are not tested). The key only asks: the dialog opens at the next
// step in which the tower has the focus.
#include "main_tower/MainTower.h"

namespace {

const DWORD HOT_KEY = OAPI_KEY_SPACE;
const int KEY_HELD = 0x80;  // bit of a key-state entry: the key is down

bool CtrlHeld(const char *kstate) {
    return (kstate[OAPI_KEY_LCONTROL] & KEY_HELD) || (kstate[OAPI_KEY_RCONTROL] & KEY_HELD);
}

}  // namespace

int ZelmarGRVKtower1::clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) {
    if (!down) return 0;
    if (!CtrlHeld(kstate)) return 0;
    if (key != HOT_KEY) return 0;
    openDialogPending = true;
    return 1;
}
