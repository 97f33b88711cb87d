// The mobile tower's platform rig: 46 rotations of mesh groups of its mesh
// (mesh 0) in one animation. Rows 1 to 10 are hinged parts that turn over the
// whole animation. Rows 11 to 46 are twelve folding chains of three rows
// (root, second, third; left chain then right chain on each of six levels):
// each row rides on the one before it, and the third rows turn first (0 to
// 0.5), then the second rows (0.5 to 1), joined in the last quarter by the
// roots (0.75 to 1). Closing runs the stages in reverse.
#ifndef ZELMAR_MOBILE_PLATFORMRIG_H
#define ZELMAR_MOBILE_PLATFORMRIG_H

#include <Orbitersdk.h>

struct RigRow {
    UINT group;        // mesh group turned (the row's one-entry group list)
    VECTOR3 ref;       // [m] a point of the hinge line, at state 0
    VECTOR3 axis;      // unit hinge axis, at state 0
    double angleDeg;   // [deg] turn over the state range
    double state0, state1;
    int parent;        // the row (1-based) this one rides on; 0 for none
};

const int RIG_ROWS = 46;
// In building order: every parent row comes before its children.
extern const RigRow PLATFORM_RIG[RIG_ROWS];

// Adds the rig to animation anim of vessel, row by row. parts[k] receives the
// component of row k + 1; the caller owns the components (FreePlatformRig).
// The host keeps pointers into PLATFORM_RIG's group numbers, which never change.
void BuildPlatformRig(const VESSEL &vessel, UINT anim, MGROUP_ROTATE *parts[RIG_ROWS]);

// Frees every non-null component and nulls its entry.
void FreePlatformRig(MGROUP_ROTATE *parts[RIG_ROWS]);

#endif
