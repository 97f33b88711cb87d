#include "world/Frames.h"

#include "world/Sun.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace world {

namespace {

// Standard (active) rotations about the coordinate axes.
MATRIX3 RotX(double a) {
    double c = std::cos(a), s = std::sin(a);
    return _M(1, 0, 0, 0, c, -s, 0, s, c);
}

MATRIX3 RotY(double a) {
    double c = std::cos(a), s = std::sin(a);
    return _M(c, 0, s, 0, 1, 0, -s, 0, c);
}

MATRIX3 FromColumns(const VECTOR3 &x, const VECTOR3 &y, const VECTOR3 &z) {
    return _M(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

double WrapTwoPi(double a) {
    a = std::fmod(a, 2.0 * kPi);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

}  // namespace

MATRIX3 Transpose(const MATRIX3 &m) {
    return _M(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33);
}

namespace {

// The Earth's place and rotation at one date. Every pose of a step asks for
// the same date, so the last one is kept: the series run once per date, and
// the values are those the formulas give for it, bit for bit. (The host runs
// one session on one thread.)
struct EarthState {
    bool valid = false;
    double mjd = 0.0;
    Pose pose;
};

const EarthState &EarthAt(double mjd) {
    static EarthState earth;
    if (earth.valid && earth.mjd == mjd) return earth;
    earth.pose.pos = EarthHeliocentricPos(mjd);
    // Spin: planet +x goes to (cos theta, 0, sin theta) in the frame of the
    // axis (Orbiter axes, y = the pole); in this left-handed frame that is
    // the standard rotation about y by -theta.
    // Tilt: the pole (0,1,0) goes to (0, cos eps, sin eps), towards ecliptic
    // longitude 90 degrees from the node: the standard rotation about x by +eps.
    // Node: the tilted axis turned about the ecliptic pole to longitude L + 90
    // degrees: again about y, by -L.
    earth.pose.rot = mul(RotY(-EarthAxisNode(mjd)), mul(RotX(kObliquity), RotY(-EarthRotationAngle(mjd))));
    // A date that is not a number matches none and is worked out on every call.
    earth.mjd = mjd;
    earth.valid = true;
    return earth;
}

}  // namespace

VECTOR3 EarthGlobalPos(double mjd) { return EarthAt(mjd).pose.pos; }

MATRIX3 EarthRotation(double mjd) { return EarthAt(mjd).pose.rot; }

const Pose &EarthPose(double mjd) { return EarthAt(mjd).pose; }

VECTOR3 SurfaceUp(double lng, double lat) {
    return _V(std::cos(lat) * std::cos(lng), std::sin(lat), std::cos(lat) * std::sin(lng));
}

VECTOR3 SurfaceNorth(double lng, double lat) {
    return _V(-std::sin(lat) * std::cos(lng), std::cos(lat), -std::sin(lat) * std::sin(lng));
}

VECTOR3 SurfaceEast(double lng, double /*lat*/) {
    return _V(-std::sin(lng), 0.0, std::cos(lng));
}

MATRIX3 LevelRotation(double lng, double lat, double hdg) {
    VECTOR3 U = SurfaceUp(lng, lat), N = SurfaceNorth(lng, lat), E = SurfaceEast(lng, lat);
    double ch = std::cos(hdg), sh = std::sin(hdg);
    return FromColumns(E * ch - N * sh, U, N * ch + E * sh);
}

Stance StanceOnPoints(const VECTOR3 &p0, const VECTOR3 &p1, const VECTOR3 &p2) {
    Stance s;
    VECTOR3 n = crossp(p1 - p0, p2 - p0);
    double len = length(n);
    double scale = std::max(length2(p1 - p0), length2(p2 - p0));
    if (!(len > 1e-12 * scale) || !(scale > 0.0)) {
        s.tilt = identity();
        s.height = -p0.y;
        return s;
    }
    n /= len;
    // The origin's side; the winding rule (normal against crossp) breaks the
    // tie for an origin in the plane.
    double d = -dotp(n, p0);  // signed distance of the origin along n
    VECTOR3 up = n;
    if (d < -1e-12) {
        up = -n;
        d = -d;
    } else if (d <= 1e-12) {
        up = -n;
        d = 0.0;
    }
    s.height = d;
    // Smallest rotation taking up onto +y.
    VECTOR3 y = _V(0, 1, 0);
    double c = dotp(up, y);
    VECTOR3 axis = crossp(up, y);
    double sn = length(axis);
    if (sn < 1e-15) {
        s.tilt = c > 0 ? identity() : rotm(_V(1, 0, 0), kPi);
    } else {
        s.tilt = rotm(axis / sn, std::atan2(sn, c));
    }
    return s;
}

Pose LandedPose(double mjd, double lng, double lat, double hdg, const Stance &s) {
    MATRIX3 E = EarthRotation(mjd);
    Pose p;
    p.rot = mul(E, mul(LevelRotation(lng, lat, hdg), s.tilt));
    p.pos = EarthGlobalPos(mjd) + mul(E, SurfaceUp(lng, lat) * (kEarthRadius + s.height));
    return p;
}

void SurfaceCoords(double mjd, const Pose &p, double &lng, double &lat, double &hdg, double &height) {
    SurfaceCoords(mjd, p, identity(), lng, lat, hdg, height);
}

void SurfaceCoords(double mjd, const Pose &p, const MATRIX3 &tilt, double &lng, double &lat, double &hdg,
                   double &height) {
    MATRIX3 E = EarthRotation(mjd);
    VECTOR3 q = tmul(E, p.pos - EarthGlobalPos(mjd));
    double r = length(q);
    lat = r > 0.0 ? std::asin(std::max(-1.0, std::min(1.0, q.y / r))) : 0.0;
    lng = std::atan2(q.z, q.x);
    height = r - kEarthRadius;
    // Forward axis of the level frame in planet coordinates.
    VECTOR3 fwd = tmul(E, mul(p.rot, tmul(tilt, _V(0, 0, 1))));
    double fn = dotp(fwd, SurfaceNorth(lng, lat)), fe = dotp(fwd, SurfaceEast(lng, lat));
    // A forward axis within about a second of arc of the vertical (a vessel
    // hung nose down, as a mobile tower from its main tower) points in no
    // direction of the compass: the rounding of a saved and reloaded parent
    // would turn it anywhere. Such a frame is headed by its up axis instead,
    // which then lies level, so that saving, loading and saving again writes
    // the same HEADING.
    if (std::hypot(fn, fe) < 1e-5) {
        VECTOR3 up = tmul(E, mul(p.rot, tmul(tilt, _V(0, 1, 0))));
        fn = dotp(up, SurfaceNorth(lng, lat));
        fe = dotp(up, SurfaceEast(lng, lat));
    }
    hdg = (std::hypot(fn, fe) > 1e-9) ? WrapTwoPi(std::atan2(fe, fn)) : 0.0;
}

MATRIX3 PlanetRotation(double mjd, const Pose &p) {
    return mul(Transpose(EarthRotation(mjd)), p.rot);
}

VECTOR3 EulerFromMatrix(const MATRIX3 &m) {
    double s = std::max(-1.0, std::min(1.0, m.m13));
    return _V(std::atan2(m.m23, m.m33), -std::asin(s), std::atan2(m.m12, m.m11));
}

MATRIX3 MatrixFromEuler(const VECTOR3 &e) {
    double ca = std::cos(e.x), sa = std::sin(e.x);
    double cb = std::cos(e.y), sb = std::sin(e.y);
    double cg = std::cos(e.z), sg = std::sin(e.z);
    MATRIX3 rx = _M(1, 0, 0, 0, ca, sa, 0, -sa, ca);
    MATRIX3 ry = _M(cb, 0, -sb, 0, 1, 0, sb, 0, cb);
    MATRIX3 rz = _M(cg, sg, 0, -sg, cg, 0, 0, 0, 1);
    return mul(rx, mul(ry, rz));
}

}  // namespace world
}  // namespace host
