// The main tower's six floodlights as data, and the sun test that decides
// when they burn.
//
// The lights burn while the night-lights switch is on and the sun is low:
// missing, below the tower's horizontal plane, or less than 3 degrees above
// it. The tower (MainTower.h) creates them in clbkSetClassCaps, re-tests the
// sun on every step while the switch is on and switches the lights only when
// the result changes.
#ifndef ZELMAR_MAINTOWER_NIGHTLIGHTS_H
#define ZELMAR_MAINTOWER_NIGHTLIGHTS_H

#include <Orbitersdk.h>

const int NIGHT_LIGHT_COUNT = 6;

// Below this elevation [rad] of the sun the lights burn (3 deg).
extern const double sunLowElevation;

struct NightLight {
    VECTOR3 pos;  // [m], vessel frame
    VECTOR3 dir;  // unit; each aims at the tower, sloping down by 1 or 3 deg
};

// Light 1 first; the emitters are kept in this order.
extern const NightLight NIGHT_LIGHTS[NIGHT_LIGHT_COUNT];

// Parameters shared by all six spot lights.
struct NightLightBeam {
    double range;           // [m]
    double att0, att1, att2;  // attenuation: constant, linear, quadratic
    double umbra;           // [rad]
    double penumbra;        // [rad]
    COLOUR4 diffuse, specular, ambient;
};
extern const NightLightBeam NIGHT_LIGHT_BEAM;

// The sun test on the sun's position in the tower's frame (y up; any unit):
// true when it is below the horizontal plane or its elevation is strictly
// less than sunLowElevation.
bool SunLowAt(const VECTOR3 &sunLocal);

#endif
