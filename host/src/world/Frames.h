// The stand-in's planet and frames: Earth's place and rotation in the global
// frame, landed vessels standing on their touchdown points, and the Euler
// angles of saved orientations.
//
// Frames (all left-handed, metres, as the simulator's):
// - Global: heliocentric, ecliptic and equinox of J2000, as the simulator's,
//   Orbiter axis order (x toward the equinox, y toward the ecliptic north
//   pole, z = the conventional ecliptic Y). The Sun at the origin, the Earth
//   and its rotation as the simulator computes them (see Sun.h).
// - Planet: rotates with the Earth; +x toward latitude 0 / longitude 0, +y
//   toward the north pole; the surface point at east longitude lng, latitude
//   lat is r*(cos lat cos lng, sin lat, cos lat sin lng).
// - Vessel: x right, y up, z forward.
// A rotation matrix "A -> B" maps A coordinates to B coordinates: b = R*a.
// Dates are MJD on the dynamical time scale (TT), as in scenario files.
#ifndef ZELMAR_HOST_WORLD_FRAMES_H
#define ZELMAR_HOST_WORLD_FRAMES_H

#include <OrbiterAPI.h>

namespace host {
namespace world {

const double kPi = 3.14159265358979323846;
const double kRad = kPi / 180.0;                    // degrees -> radians
const double kEarthRadius = 6.37101e6;              // mean radius [m]
const double kEarthMass = 5.973698968e24;           // [kg]
const double kAstronomicalUnit = 1.495978707e11;    // [m]
const double kSecondsPerDay = 86400.0;
const double kMjdJ2000 = 51544.5;                   // MJD of JD 2451545.0
const double kMjdToJd = 2400000.5;                  // JD = MJD + kMjdToJd

// Where a vessel is: global position and vessel -> global rotation, so that
// global = rot * local + pos (Local2Global) and local = rot^T (global - pos).
struct Pose {
    VECTOR3 pos;
    MATRIX3 rot;
};

// The Earth's centre in the global frame [m] at date mjd (TT).
VECTOR3 EarthGlobalPos(double mjd);

// Both at once: the Earth's pose at date mjd (pos: its centre; rot: planet
// frame -> global). Valid until the next call with another date.
const Pose &EarthPose(double mjd);

// Planet frame -> global frame at date mjd (TT): the simulator's rotation
// model of Sun.h (the axis's node, the fixed obliquity, the rotation angle).
MATRIX3 EarthRotation(double mjd);

// Unit vectors up, north and east at (lng, lat) [rad] in planet coordinates.
VECTOR3 SurfaceUp(double lng, double lat);
VECTOR3 SurfaceNorth(double lng, double lat);
VECTOR3 SurfaceEast(double lng, double lat);

// Vessel -> planet rotation of a level landed vessel at east longitude lng,
// latitude lat, heading hdg (from north toward east), all in radians: vessel
// x = cos h E - sin h N, y = U, z = cos h N + sin h E (the columns).
MATRIX3 LevelRotation(double lng, double lat, double hdg);

// How a vessel stands on the ground with its first three touchdown points.
// tilt: vessel -> "level" frame (the frame LevelRotation orients; its y is
//       up); the smallest rotation that turns the points' plane horizontal
//       (identity when the three points share one y; for points in the plane
//       z = -6 it turns the vessel's z axis up).
// height: height of the vessel origin above the ground [m] (its distance from
//       the points' plane).
struct Stance {
    MATRIX3 tilt;
    double height;
};

// The stance on three touchdown points (vessel coordinates). The points lie
// on the ground, below the vessel's origin; "up" is the plane's normal on the
// origin's side (for an origin in the plane, the normal opposite to
// crossp(p1 - p0, p2 - p0)). Degenerate points (collinear or coincident)
// give a level stance: identity tilt, height = -p0.y.
Stance StanceOnPoints(const VECTOR3 &p0, const VECTOR3 &p1, const VECTOR3 &p2);

// Where a landed vessel is at date mjd: at (lng, lat) on the sphere of radius
// kEarthRadius, its origin s.height above the ground, heading hdg:
// rot = EarthRotation * LevelRotation * s.tilt,
// pos = EarthGlobalPos + EarthRotation * (kEarthRadius + s.height) * SurfaceUp.
Pose LandedPose(double mjd, double lng, double lat, double hdg, const Stance &s);

// The inverse of LandedPose for any pose (e.g. a vessel carried by a parent):
// longitude and latitude of the point below the origin [rad], heading [rad,
// 0..2pi) of the level frame's forward axis (rot * tilt^T * (0,0,1)) projected
// on the horizontal, height of the origin above the sphere [m]. With the
// default identity tilt the heading is that of the vessel's z axis; when that
// axis is (within 1e-9) vertical, the heading is 0.
void SurfaceCoords(double mjd, const Pose &p, double &lng, double &lat, double &hdg, double &height);
void SurfaceCoords(double mjd, const Pose &p, const MATRIX3 &tilt, double &lng, double &lat, double &hdg,
                   double &height);

// The vessel -> planet rotation of a pose at date mjd:
// EarthRotation(mjd)^T * p.rot (what a landed vessel's AROT describes).
MATRIX3 PlanetRotation(double mjd, const Pose &p);

// AROT Euler angles (alpha, beta, gamma) [rad] of a rotation matrix:
// alpha = atan2(m23, m33), beta = -asin(m13), gamma = atan2(m12, m11).
VECTOR3 EulerFromMatrix(const MATRIX3 &m);
// The rotation matrix of AROT angles, R = Rx(a) Ry(b) Rz(g) with the
// simulator's element forms (Rx(a) = [1 0 0; 0 cos a sin a; 0 -sin a cos a],
// likewise for y and z); the inverse of EulerFromMatrix.
MATRIX3 MatrixFromEuler(const VECTOR3 &e);

// Transpose of a rotation (its inverse).
MATRIX3 Transpose(const MATRIX3 &m);

}  // namespace world
}  // namespace host

#endif
