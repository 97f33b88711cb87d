// The three swinging platforms of the main tower as data: which groups of
// the tower's mesh each one turns, about which vertical hinge, how far, and
// at what rate its drive runs.
//
// The animations are created in this table's order (platform 1 first), one
// animation with one rotation component each; the order is part of the
// module's contract with the host and must not change.
#ifndef ZELMAR_MAINTOWER_PLATFORMRIGS_H
#define ZELMAR_MAINTOWER_PLATFORMRIGS_H

#include <Orbitersdk.h>

const int PLATFORM_COUNT = 3;

// Degrees to radians, in double precision, as every angle of the add-on.
const double DEG_TO_RAD = 0.017453292519943295;

// Fixed drive rates [travel per second]. Platform 1's rate is variable: the
// family "open" code runs it twelve times faster than its own rate.
const double PLATFORM1_RATE = 0.075;       // 13.3 s for a full swing
const double PLATFORM1_FAST_RATE = 0.9;    // 1.1 s, family code TWC_PLATFORM1_OPEN
const double PLATFORM2_RATE = 0.075;       // 13.3 s
const double PLATFORM3_RATE = 0.025;       // 40 s

struct PlatformRig {
    UINT *groups;      // the platform's mesh group indices (module-wide, never changed)
    UINT groupCount;
    VECTOR3 hinge;     // reference point on the hinge line [m], vessel frame
    VECTOR3 axis;      // hinge direction (unit)
    double angleDeg;   // swing from closed to open [deg]
    double rate;       // drive rate at creation [travel per second]
};

// Mesh 0 is the tower's only mesh.
const UINT TOWER_MESH = 0;

// Rows: platform 1, 2, 3. Together the group lists cover the mesh groups
// 821 to 952 without gap or overlap.
extern const PlatformRig PLATFORM_RIGS[PLATFORM_COUNT];

// A platform's rotation component. Final, so that the tower can free it
// with a plain delete (the host's transform classes have no virtual
// destructor).
class PlatformRotation final : public MGROUP_ROTATE {
public:
    using MGROUP_ROTATE::MGROUP_ROTATE;
};

// The rotation component of a rig row, as the host is to be given it
// (angle rounded to single precision). The caller owns the result.
PlatformRotation *NewPlatformRotation(const PlatformRig &rig);

#endif
