// The plain calls of the bare loop, out of line in their own translation unit.
#include "BareLoop.h"

namespace bare {

namespace {
int g_sun;
}

void *ObjectByName(const char *name) { return name && name[0] == 'S' ? &g_sun : nullptr; }

void GlobalPos(void *, VECTOR3 *pos) { *pos = _V(0.0, 0.0, 0.0); }

void Global2Local(const Pad &pad, const VECTOR3 &glob, VECTOR3 &loc) { loc = tmul(pad.rot, glob - pad.pos); }

void *AttachmentStatus(const Pad &pad) { return pad.parent; }

bool IsVessel(void *object) { return object != nullptr; }

void *VesselInterface(void *object) { return object; }

void SetAttachmentParams(Pad &pad, const VECTOR3 &pos) { pad.point = pos; }

}  // namespace bare
