/*
 * Holds the floodlights' fixed places, aims and shared beam, from which the tower creates its spot
 * lights, and judges by the sun's direction alone whether they burn.
 */
#include "NightLights.h"

#include "PlatformRigs.h"

#include <cmath>

const double sunLowElevation = 3.0 * DEG_TO_RAD;

const NightLight NIGHT_LIGHTS[NIGHT_LIGHT_COUNT] = {
    {{{64.5836, 48.5231, -89.6187}}, {{-0.581264, -0.052336, 0.81203}}},     // 1: slopes 3 deg
    {{{100.622, 46.7793, 66.7075}}, {{-0.835575, -0.0174514, -0.549099}}},   // 2: 1 deg
    {{{31.5929, 46.7793, 93.5865}}, {{-0.314788, -0.0174514, -0.949002}}},   // 3: 1 deg
    {{{-63.707, 48.5231, 95.9442}}, {{0.544795, -0.052336, -0.836935}}},     // 4: 3 deg
    {{{-92.8824, 46.7793, 1.59954}}, {{0.999848, -0.0174359, -0.000120102}}}, // 5: 1 deg
    {{{-27.2915, 46.7793, -94.0368}}, {{0.298229, -0.0174516, 0.954335}}},   // 6: 1 deg
};

const NightLightBeam NIGHT_LIGHT_BEAM = {
    2000.0,
    6e-06, 0.0, 0.00024,
    30.0 * DEG_TO_RAD,
    120.0 * DEG_TO_RAD,
    {1.0f, 0.95f, 0.9f, 0.0f},
    {1.0f, 0.95f, 0.9f, 0.0f},
    {0.15f, 0.15f, 0.15f, 0.0f},
};

bool SunLowAt(const VECTOR3 &sunLocal) {
    const double x = sunLocal.x, y = sunLocal.y, z = sunLocal.z;
    // The angle below carries no sign: a sun 30 degrees under the plane would read as 30 above it,
    // so this test comes first.
    if (y < 0.0) return true;
    double h = std::sqrt(x * x + z * z);
    double d = std::sqrt(x * x + y * y + z * z);
    // For (0, 0.5, 10) h / d is 0.99875, which gives 2.86 degrees: low.
    double elevation = std::acos(h / d);
    return elevation < sunLowElevation;
}
