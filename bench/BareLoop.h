// The reference a pad step is measured against: one step of a launch pad's
// two towers reduced to their own arithmetic and to the same host calls made
// as plain function calls into another translation unit (so that the
// compiler cannot fold them away), with the answers a host would give.
//
// At rest (per pad): the main tower's sun test (the Sun's handle, its global
// position, the global -> local transform, the elevation test of the
// floodlights) and its three platform drives, the mobile tower's parent check
// (its attachment's status) and its platforms' step.
// In motion, besides: the mobile tower's rail step under the motion law, the
// parent's family interface (is it a vessel, its interface, the type test)
// and the parent moving its point to the reported rail position.
#ifndef ZELMAR_BENCH_BARELOOP_H
#define ZELMAR_BENCH_BARELOOP_H

#include "../mobile_tower/Platforms.h"
#include "../mobile_tower/RailDrive.h"

#include <OrbiterAPI.h>

namespace bare {

// What the plain calls read and write: one pad's world as a host keeps it.
struct Pad {
    VECTOR3 pos;    // the main tower's global position
    MATRIX3 rot;    // its vessel -> global rotation
    void *parent;   // the vessel the mobile tower hangs from
    VECTOR3 point;  // the main tower's point TWR2
    RailDrive rail;
    // The main tower's three platform drives (its PlatformDrive, which shares
    // names with the mobile tower's platforms: kept as bytes here and handled
    // in BareMainTower.cpp).
    alignas(8) unsigned char mainPlatforms[96];
    Platforms platforms;
    bool sunLow = false;
};

// The plain calls (BareCalls.cpp).
void *ObjectByName(const char *name);
void GlobalPos(void *object, VECTOR3 *pos);
void Global2Local(const Pad &pad, const VECTOR3 &glob, VECTOR3 &loc);
void *AttachmentStatus(const Pad &pad);
bool IsVessel(void *object);
void *VesselInterface(void *object);
void SetAttachmentParams(Pad &pad, const VECTOR3 &pos);

// The main tower's platforms (at Pad::mainPlatforms): the demo's, closed;
// one step of them.
void InitMainPlatforms(unsigned char *drives);
void AdvanceMainPlatforms(unsigned char *drives, double dt);

// One step of dt seconds of the pad; moving: the rail drive runs.
void Step(Pad &pad, double dt, bool moving);

// A pad as the benchmark's scenario has it (landed at Launch Complex 39A on
// the demo's date), its mobile tower driving to the far end when moving.
Pad MakePad(bool moving);

}  // namespace bare

#endif
