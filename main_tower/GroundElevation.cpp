#include "GroundElevation.h"

// Stiffness [N/m], damping [N s/m], lateral and longitudinal friction, the
// same for every point: the tower is 1,000 t and must not sink or slide.
#define TOWER_POINT(x, y, z) {{{x, y, z}}, 1.0e9, 1.0e7, 3.0, 0.0}

TOUCHDOWNVTX TOWER_TOUCHDOWN[TOWER_TOUCHDOWN_COUNT] = {
    // Points 0 to 2 span the ground triangle (-20, -20), (20, -20), (0, 20)
    // in x and z; the host takes the tower's axes from them.
    TOWER_POINT(-20.0, -ELEVATION_DEFAULT, -20.0),  // 0: ground, rear left
    TOWER_POINT(20.0, -ELEVATION_DEFAULT, -20.0),   // 1: ground, rear right
    TOWER_POINT(0.0, -ELEVATION_DEFAULT, 20.0),     // 2: ground, front centre
    TOWER_POINT(-20.0, -ELEVATION_DEFAULT, 20.0),   // 3: ground, front left
    TOWER_POINT(-20.0, 70.0, -20.0),                // 4: top, rear left
    TOWER_POINT(20.0, 70.0, -20.0),                 // 5: top, rear right
    TOWER_POINT(0.0, 70.0, 20.0),                   // 6: top, front centre
    TOWER_POINT(-20.0, 70.0, 20.0),                 // 7: top, front left
};

#undef TOWER_POINT

void HandTouchdownPoints(const VESSEL &vessel, double elevation) {
    // The table is shared: write this vessel's elevation immediately before
    // handing it over, never earlier.
    for (int i = 0; i < 4; ++i) TOWER_TOUCHDOWN[i].pos.y = -elevation;
    vessel.SetTouchdownPoints(TOWER_TOUCHDOWN, TOWER_TOUCHDOWN_COUNT);
}

double ClampElevation(double metres, bool *inRange) {
    bool ok = true;
    if (metres > ELEVATION_MAX) {
        metres = ELEVATION_MAX;
        ok = false;
    } else if (metres < ELEVATION_MIN) {
        metres = ELEVATION_MIN;
        ok = false;
    }
    if (inRange) *inRange = ok;
    return metres;
}
