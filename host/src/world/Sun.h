// The Sun of the stand-in: the Astronomical Almanac low-precision solar
// coordinates, with the scenario's MJD taken as dynamical time (TT).
//
// Frame model (see Frames.h): the Sun sits at the global origin; the Earth at
// minus the almanac's geocentric Sun vector, written in the ecliptic of date
// with Orbiter axes (x, y, z) = (X, Z, Y); the Earth rotates by the mean
// sidereal angle of UT = TT - DeltaT about a pole tilted by the almanac's
// obliquity of date. With these, Global2Local of SunGlobalPos for a landed
// vessel gives the almanac's topocentric Sun direction (the Earth-radius
// parallax, under 0.003 degrees, is the only difference to
// ReferenceSunElevation).
#ifndef ZELMAR_HOST_WORLD_SUN_H
#define ZELMAR_HOST_WORLD_SUN_H

#include <OrbiterAPI.h>

namespace host {
namespace world {

// TT - UT [s] at date mjdTT, interpolated linearly in a table of published
// yearly values (1900-2024); after the table the last value is kept, before
// it the value follows the long-term parabola 32 s * ((year - 1820) / 100)^2
// shifted to meet the table's first value.
double DeltaT(double mjdTT);

// Greenwich mean sidereal angle [rad, 0..2pi) at Julian date jdUT (UT):
// 280.46061837 deg + 360.98564736629 deg * (jdUT - 2451545.0).
double GreenwichSiderealAngle(double jdUT);

// The almanac's Sun for date mjdTT: ecliptic longitude of date [rad],
// obliquity of date [rad], distance [AU], right ascension [rad, 0..2pi) and
// declination [rad].
struct SolarCoords {
    double longitude, obliquity, distance, ra, dec;
};
SolarCoords AlmanacSun(double mjdTT);
// The same without right ascension and declination (left 0), for callers
// that need only the ecliptic values: those are the same, bit for bit.
SolarCoords AlmanacSunEcliptic(double mjdTT);

// The Sun's elevation [rad] above the horizon of east longitude lng,
// latitude lat [rad], from the almanac formula straight (geocentric, no
// refraction): asin(sin lat sin dec + cos lat cos dec cos H), with
// H = GMST(UT = TT - DeltaT) + lng - RA.
double ReferenceSunElevation(double mjdTT, double lng, double lat);
// The Sun's azimuth [rad, 0..2pi, from north toward east] from the same formula.
double ReferenceSunAzimuth(double mjdTT, double lng, double lat);

// The Sun's position in the global frame [m]: the origin.
inline VECTOR3 SunGlobalPos(double /*mjd*/) { return _V(0.0, 0.0, 0.0); }

}  // namespace world
}  // namespace host

#endif
