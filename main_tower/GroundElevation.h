// The main tower's touchdown points and ground elevation.
//
// The tower stands on eight touchdown points: four on the ground, whose
// height sets how far the tower's frame stands above the ground (the ground
// elevation), and four at the top of the 70 m structure. The elevation is
// kept between ELEVATION_MIN and ELEVATION_MAX.
#ifndef ZELMAR_MAINTOWER_GROUNDELEVATION_H
#define ZELMAR_MAINTOWER_GROUNDELEVATION_H

#include <Orbitersdk.h>

const double ELEVATION_MIN = 0.1;      // [m]
const double ELEVATION_MAX = 50.0;     // [m]
const double ELEVATION_DEFAULT = 6.0;  // [m]

const DWORD TOWER_TOUCHDOWN_COUNT = 8;

// One table for every main tower of the module: the y of the ground points
// is written with the handing vessel's elevation just before each hand-over.
extern TOUCHDOWNVTX TOWER_TOUCHDOWN[TOWER_TOUCHDOWN_COUNT];

// Writes minus elevation into the ground points and hands the table to the
// host; the host reads it during the call.
void HandTouchdownPoints(const VESSEL &vessel, double elevation);

// The elevation clamped into [ELEVATION_MIN, ELEVATION_MAX]; *inRange (if
// given) tells whether it was already inside.
double ClampElevation(double metres, bool *inRange = 0);

#endif
