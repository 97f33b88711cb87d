// The Sun and the Earth of the stand-in as the simulator computes them, and
// the true sky beside them as a comparison.
//
// The host's sky (what every API returns; the frames are in Frames.h): the
// global frame is heliocentric, ecliptic and equinox of J2000; the Sun sits
// at the origin and the Earth where VSOP87B puts it (geometric: no
// aberration, no nutation, no light time). The Earth turns by the
// simulator's own rotation model, driven by the scenario's MJD straight (TT;
// no UT, no DeltaT): its axis circles the J2000 ecliptic pole at the fixed
// obliquity, and the prime meridian turns from the axis's node:
//   L     = 2 pi (mjd - kLanMjd) / kPrecessionPeriod            (the node)
//   theta = kSidRotOffset + 2 pi (mjd - kMjdJ2000) 86400 / kSidRotPeriod
//           - L cos(kObliquity)
//   planet -> global = (turn about the ecliptic pole by L)
//                      (tilt by kObliquity about the node)
//                      (turn about the axis by theta)
//
// The true sky (Reference*, AlmanacSun, DeltaT): the Astronomical Almanac's
// low-precision Sun (apparent, with aberration) and the mean sidereal angle
// of UT = TT - DeltaT. The simulator's Earth sits 0.31362 deg behind that
// angle at J2000 and falls 2.42 ms further behind each day, as if DeltaT
// were SimulatorDeltaT (75.06 s + 0.884 s a year since 2000); with the
// aberration (20.5") the two skies differ by up to about 0.2 deg in
// elevation within 1950-2050. The stand-in shows the simulator's.
#ifndef ZELMAR_HOST_WORLD_SUN_H
#define ZELMAR_HOST_WORLD_SUN_H

#include <OrbiterAPI.h>

namespace host {
namespace world {

// The simulator's Earth rotation parameters (its Earth's configuration).
const double kSidRotOffset = 4.88948754;        // rotation angle at kMjdJ2000 [rad]
const double kSidRotPeriod = 86164.10132;       // one turn [s]
const double kObliquity = 0.4090928023;         // axis to the J2000 ecliptic pole [rad]
const double kPrecessionPeriod = -9413040.4;    // one turn of the axis's node [days]
const double kLanMjd = 51544.5;                 // the node at longitude 0 (LAN 0) [MJD]

// The node's longitude L [rad] and the rotation angle theta [rad, 0..2pi)
// of the model above at date mjd (TT).
double EarthAxisNode(double mjd);
double EarthRotationAngle(double mjd);

// The Earth's heliocentric place at date mjd (TT) from the cut VSOP87B
// series: ecliptic longitude and latitude of J2000 [rad], distance [AU].
// Within 0.25" of the full series over 1950-2050.
struct Heliocentric {
    double longitude, latitude, distance;
};
Heliocentric EarthHeliocentric(double mjd);

// The same place as a position [m] in the global frame (Orbiter axes:
// conventional (X, Y, Z) = r (cos B cos L, cos B sin L, sin B) written as
// (X, Z, Y)), for every date: the cubic through the series' positions at
// the four quarter days around the date (within 5 m of the series, a
// direction within 3e-11 rad; the series run once for each new quarter day,
// not on every step). A date that is not a finite number gives the series'
// value for it.
VECTOR3 EarthHeliocentricPos(double mjd);

// The DeltaT [s] that the true sky's formula needs to turn its Earth as the
// simulator's: 75.06 s + 0.884 s per Julian year since J2000.
double SimulatorDeltaT(double mjdTT);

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

// The true Sun's elevation [rad] above the horizon of east longitude lng,
// latitude lat [rad], from the almanac formula straight (geocentric, no
// refraction): asin(sin lat sin dec + cos lat cos dec cos H), with
// H = GMST(UT = TT - DeltaT) + lng - RA. The second form takes DeltaT [s]
// as given (SimulatorDeltaT: the simulator's sky, within the formula's
// accuracy and the aberration).
double ReferenceSunElevation(double mjdTT, double lng, double lat);
double ReferenceSunElevation(double mjdTT, double lng, double lat, double deltaT);
// The true Sun's azimuth [rad, 0..2pi, from north toward east] from the same formula.
double ReferenceSunAzimuth(double mjdTT, double lng, double lat);

// The Sun's position in the global frame [m]: the origin.
inline VECTOR3 SunGlobalPos(double /*mjd*/) { return _V(0.0, 0.0, 0.0); }

}  // namespace world
}  // namespace host

#endif
