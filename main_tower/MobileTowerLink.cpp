// The main tower's link to its mobile tower: found or created by name after
// creation, attached at "TWR2", carried along the rails, sent the user's
// commands.
#include "main_tower/MainTower.h"
#include "main_tower/MobileTowerLink.h"

#include "frame/FamilyCodes.h"

#include <cstdio>
#include <cstring>

namespace {

const char MOBILE_TOWER_SUFFIX[] = "_t2";
const char MOBILE_TOWER_CLASS[] = "\\Zelmar\\ZelmarGRVKtower2";
const size_t MOBILE_TOWER_NAME_SIZE = 256;

}  // namespace

void ZelmarGRVKtower1::clbkPostCreation() {
    FindOrCreateMobileTower();
    if (!mobileTower) return;
    VESSEL *mobile = oapiGetVesselInterface(mobileTower);
    if (!mobile) return;
    ATTACHMENTHANDLE twr1 = mobile->GetAttachmentHandle(true, 0);
    if (!twr1) return;
    AttachChild(mobileTower, attMobile, twr1);
}

void ZelmarGRVKtower1::FindOrCreateMobileTower() {
    mobileTower = 0;
    char name[MOBILE_TOWER_NAME_SIZE];
    int length = snprintf(name, sizeof name, "%s%s", GetName(), MOBILE_TOWER_SUFFIX);
    // A cut name would be another vessel's name (two long tower names that
    // differ only past the cut would share one mobile tower): such a tower
    // goes without one.
    if (length < 0 || static_cast<size_t>(length) >= sizeof name) return;
    mobileTower = oapiGetVesselByName(name);
    if (mobileTower) return;
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    status.version = 2;
    status.flag = 4;
    GetStatusEx(&status);
    mobileTower = oapiCreateVesselEx(name, MOBILE_TOWER_CLASS, &status);
}

OverShip *ZelmarGRVKtower1::LinkedMobileTower() {
    if (!mobileTower) return 0;
    // A deleted vessel's handle must never be used again: forget it as soon
    // as it is dead. A live one stays the mobile tower also when it hangs
    // elsewhere or nowhere (detached, or its attachment refused): commands
    // go to it as long as it is a family vessel.
    if (!oapiIsVessel(mobileTower)) {
        mobileTower = 0;
        return 0;
    }
    return FamilyInterfaceOf(mobileTower);
}

void ZelmarGRVKtower1::CommandValue(int code, double value) {
    if (code != static_cast<int>(TWV_RAIL_POSITION)) return;
    SetAttachmentParams(attMobile, _V(0.0, 0.0, value), TWR2_DIR, TWR2_ROT);
}

void ZelmarGRVKtower1::RelayMobilePlatforms(bool open, bool instant) {
    OverShip *target = LinkedMobileTower();
    if (!target) return;
    if (instant)
        target->Command(open ? TWC_MT_PLATFORMS_OPENED : TWC_MT_PLATFORMS_CLOSED);
    else
        target->Command(open ? TWC_MT_PLATFORMS_OPEN : TWC_MT_PLATFORMS_CLOSE);
}

void ZelmarGRVKtower1::RelayRailStation(unsigned code, bool instant) {
    OverShip *target = LinkedMobileTower();
    if (!target) return;
    target->CommandEx(instant ? 0 : 1, code);
}
