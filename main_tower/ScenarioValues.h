// The values of the main tower's own scenario lines, read and written apart
// from the host (ScenarioState.cpp matches the keywords and moves the lines):
//
//   PLATFORMn <state> <pos> [<rate>]   written "%d %0.4f %1.4f" (platform 1,
//                                      the others without the rate)
//   G_ELEVATION <m>                     written by the host
//   LIGHTS <switch>                     written "%d"
//
// Numbers are read and written by frame/NumberText.h: the same members and
// text on every C library. A read stops at the first value it cannot read,
// leaving that member and the ones after it as they were. A value that is
// not a number, a rate that never brings a platform to an end (not finite,
// zero or negative) or a position that is not finite (the animation and the
// drive would turn it into NaN) is corrupt: its member alone keeps what it
// had. A finite position beyond the travel is taken as read; the drive
// settles it on its next step (PlatformDrive.h).
//
// A platform line whose values "%0.4f"/"%1.4f" cannot give (a value too
// large for 16 digits there, or a rate that would read back as
// zero) is written exactly instead, every value as "%.17g": what was read is
// what a reload reads.
#ifndef ZELMAR_MAINTOWER_SCENARIOVALUES_H
#define ZELMAR_MAINTOWER_SCENARIOVALUES_H

#include "main_tower/PlatformDrive.h"

#include <cstddef>

void ReadPlatformValues(const char *values, bool withRate, PlatformDrive &p);
// text of at least PLATFORM_TEXT_SIZE characters holds any line.
const std::size_t PLATFORM_TEXT_SIZE = 96;
void WritePlatformValues(const PlatformDrive &p, bool withRate, char *text, std::size_t size);

// The ground elevation as read, not yet clamped (NaN keeps what it had;
// infinities are clamped with the rest once the block is read).
void ReadElevationValue(const char *values, double &metres);
// Stored as read; any non-zero value is on.
void ReadLightsValue(const char *values, int &lightsSwitch);

#endif
