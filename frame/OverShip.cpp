#include "OverShip.h"

OverShip::OverShip(OBJHANDLE hVessel, int flightmodel, const char *configFile)
    : VESSEL4(hVessel, flightmodel),
      familyTag(0x0061386A),
      familyFlag(false),
      familyValue(30.0),
      meshQuality(1),
      displayStageSize(0),
      configFile(configFile) {
    if (!configFile) return;
    FILEHANDLE file = oapiOpenFile(configFile, FILE_IN, CONFIG);
    if (!file) return;
    // A missing key leaves the default in place.
    oapiReadItem_int(file, const_cast<char *>("MESHQUALITY"), meshQuality);
    oapiReadItem_int(file, const_cast<char *>("DISPLAY_STAGE_SIZE"), displayStageSize);
    oapiCloseFile(file, FILE_IN);
}

void OverShip::Command(int) {}
void OverShip::CommandPairA(int, int) {}
void OverShip::CommandVector(int, VECTOR3) {}
void OverShip::CommandPairB(int, int) {}
void OverShip::CommandEx(int, unsigned) {}
void OverShip::CommandValue(int, double) {}
int OverShip::QueryInt(int) { return 0; }
double OverShip::QueryReal(int) { return 0.0; }
VECTOR3 OverShip::QueryVector(int) { return _V(0, 0, 0); }
void OverShip::CloseControls() {}

namespace {

// The interface of the vessel behind hObj when it has a dynamic type to
// test, or null.
VESSEL2 *TypedInterfaceOf(OBJHANDLE hObj) {
    // The host's interface lookup dereferences the handle unchecked, so a
    // handle kept from earlier is tested for life first.
    if (!hObj || !oapiIsVessel(hObj)) return 0;
    VESSEL *v = oapiGetVesselInterface(hObj);
    // Only VESSEL2 and later have a dynamic type to test.
    if (!v || v->Version() < 1) return 0;
    return static_cast<VESSEL2 *>(v);
}

}  // namespace

OverShip *FamilyInterfaceOf(OBJHANDLE hObj) {
    VESSEL2 *v = TypedInterfaceOf(hObj);
    return v ? dynamic_cast<OverShip *>(v) : 0;
}

OverShip *FamilyLink::Of(OBJHANDLE hObj) {
    VESSEL2 *v = TypedInterfaceOf(hObj);
    if (!v) return 0;
    if (hObj != handle || v != vessel) {
        handle = hObj;
        vessel = v;
        family = dynamic_cast<OverShip *>(v);
    }
    return family;
}

void FamilyLink::Forget() {
    handle = 0;
    vessel = 0;
    family = 0;
}
