#include "BareLoop.h"

#include "../main_tower/NightLights.h"

#include <cmath>

namespace bare {

namespace {

// The family's type test: the interface a host hands out is tested for the
// family's base class, as FamilyInterfaceOf does.
struct Interface {
    virtual ~Interface() = default;
};
struct Family : Interface {};
Family g_parent;

const double kAstronomicalUnit = 1.49597870691e11;

}  // namespace

void Step(Pad &pad, double dt, bool moving) {
    // The main tower: the sun test.
    void *sun = ObjectByName("Sun");
    VECTOR3 global, local;
    GlobalPos(sun, &global);
    Global2Local(pad, global, local);
    bool low = SunLowAt(local / kAstronomicalUnit);
    if (low != pad.sunLow) pad.sunLow = low;
    AdvanceMainPlatforms(pad.mainPlatforms, dt);

    // The mobile tower: the parent check, the rail, the platforms.
    if (AttachmentStatus(pad) != pad.parent) pad.parent = nullptr;
    if (moving) {
        RailNotices rn = pad.rail.Step(dt);
        if (rn.report && IsVessel(pad.parent)) {
            auto *i = static_cast<Interface *>(VesselInterface(pad.parent));
            if (dynamic_cast<Family *>(i)) SetAttachmentParams(pad, _V(0.0, 0.0, pad.rail.railPos));
        }
    }
    pad.platforms.Step(dt);
}

Pad MakePad(bool moving) {
    Pad pad;
    // Roughly the demo tower's pose: what matters is that the arithmetic is
    // done on ordinary numbers.
    pad.pos = _V(-1.38e11, 5.1e6, -5.9e10);
    pad.rot = _M(0.1, 0.2, 0.97, -0.4, 0.9, -0.1, -0.9, -0.38, 0.15);
    pad.parent = static_cast<Interface *>(&g_parent);
    pad.point = _V(0.0, 0.0, 0.0);
    pad.rail = RailDrive{};
    InitMainPlatforms(pad.mainPlatforms);
    if (moving) pad.rail.SetStation(14);  // the far end, 410 m away
    return pad;
}

}  // namespace bare
