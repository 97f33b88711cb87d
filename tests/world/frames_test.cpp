// Planet frames, landed stances, Euler angles.
#include "world/Frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace host::world;

const double kDeg = 180.0 / kPi;

void ExpectVecNear(const VECTOR3 &a, const VECTOR3 &b, double tol, const char *what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

void ExpectRotation(const MATRIX3 &m) {
    MATRIX3 i = mul(Transpose(m), m);
    MATRIX3 id = identity();
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(i.data[k], id.data[k], 1e-12);
    double det = m.m11 * (m.m22 * m.m33 - m.m23 * m.m32) - m.m12 * (m.m21 * m.m33 - m.m23 * m.m31) +
                 m.m13 * (m.m21 * m.m32 - m.m22 * m.m31);
    EXPECT_NEAR(det, 1.0, 1e-12);
}

// The stock Quadcopter scenario: POS -80.6451872 28.5818434, HEADING 304.28,
// AROT 75.105 59.213 16.193 (the file's small rest is the touchdown tilt).
TEST(LevelRotation, MatchesQuadcopterArot) {
    MATRIX3 r = LevelRotation(-80.6451872 * kRad, 28.5818434 * kRad, 304.28 * kRad);
    ExpectRotation(r);
    VECTOR3 e = EulerFromMatrix(r) * kDeg;
    EXPECT_NEAR(e.x, 75.105, 0.01);
    EXPECT_NEAR(e.y, 59.213, 0.01);
    EXPECT_NEAR(e.z, 16.193, 0.01);
    // The saved angles, turned back into a matrix, give the same attitude.
    MATRIX3 back = MatrixFromEuler(_V(75.105, 59.213, 16.193) * kRad);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(back.data[k], r.data[k], 1e-3);
}

TEST(LevelRotation, AxesAreEastNorthUp) {
    // Heading 0 at (lng 0, lat 0): x east = planet +z, y up = +x, z north = +y.
    MATRIX3 r = LevelRotation(0, 0, 0);
    ExpectVecNear(mul(r, _V(1, 0, 0)), _V(0, 0, 1), 1e-15);
    ExpectVecNear(mul(r, _V(0, 1, 0)), _V(1, 0, 0), 1e-15);
    ExpectVecNear(mul(r, _V(0, 0, 1)), _V(0, 1, 0), 1e-15);
    // Heading 90 at 30 E, 45 N: forward points east.
    double lng = 30 * kRad, lat = 45 * kRad;
    r = LevelRotation(lng, lat, 90 * kRad);
    ExpectVecNear(mul(r, _V(0, 0, 1)), SurfaceEast(lng, lat), 1e-15);
    ExpectVecNear(mul(r, _V(1, 0, 0)), -SurfaceNorth(lng, lat), 1e-15);
    ExpectVecNear(mul(r, _V(0, 1, 0)), SurfaceUp(lng, lat), 1e-15);
}

TEST(Euler, RoundTripsAndMatchesTheSavedConvention) {
    const VECTOR3 angles[] = {_V(0, 0, 0), _V(0.3, -0.2, 1.1), _V(-2.9, 1.2, -3.0), _V(1.5, -1.4, 0.01),
                              _V(3.1, 0.0, -1.57)};
    for (const VECTOR3 &a : angles) {
        MATRIX3 m = MatrixFromEuler(a);
        ExpectRotation(m);
        ExpectVecNear(EulerFromMatrix(m), a, 1e-12);
        // Element forms of the saved convention: m13 = -sin b, m12/m11 = tan g.
        EXPECT_NEAR(m.m13, -std::sin(a.y), 1e-12);
        EXPECT_NEAR(std::atan2(m.m23, m.m33), a.x, 1e-12);
    }
}

struct StanceCase {
    const char *name;
    VECTOR3 p0, p1, p2;
    double height;
    VECTOR3 vesselUp;  // the vessel axis that points up
};

class Stances : public ::testing::TestWithParam<StanceCase> {};

TEST_P(Stances, PointsRestOnTheGroundBelowTheOrigin) {
    const StanceCase &c = GetParam();
    Stance s = StanceOnPoints(c.p0, c.p1, c.p2);
    ExpectRotation(s.tilt);
    EXPECT_NEAR(s.height, c.height, 1e-9) << c.name;
    for (const VECTOR3 &p : {c.p0, c.p1, c.p2}) EXPECT_NEAR(mul(s.tilt, p).y, -s.height, 1e-9) << c.name;
    ExpectVecNear(mul(s.tilt, c.vesselUp), _V(0, 1, 0), 1e-12, c.name);
}

// Level tilted points: the main tower's plane rotated by 10 degrees about x.
const MATRIX3 kTilt10 = rotm(_V(1, 0, 0), 10 * kRad);

INSTANTIATE_TEST_SUITE_P(
    Towers, Stances,
    ::testing::Values(
        StanceCase{"MainTower", _V(-20, -6, -20), _V(20, -6, -20), _V(0, -6, 20), 6.0, _V(0, 1, 0)},
        StanceCase{"MainTowerRaised", _V(-20, -12, -20), _V(20, -12, -20), _V(0, -12, 20), 12.0, _V(0, 1, 0)},
        StanceCase{"MobileTower", _V(20, -20, -6), _V(-20, -20, -6), _V(0, 20, -6), 6.0, _V(0, 0, 1)},
        StanceCase{"Tilted", mul(kTilt10, _V(-20, -6, -20)), mul(kTilt10, _V(20, -6, -20)),
                   mul(kTilt10, _V(0, -6, 20)), 6.0, mul(kTilt10, _V(0, 1, 0))},
        // Reversed winding changes nothing: the origin's side decides.
        StanceCase{"Reversed", _V(0, -3, 20), _V(20, -3, -20), _V(-20, -3, -20), 3.0, _V(0, 1, 0)}),
    [](const ::testing::TestParamInfo<StanceCase> &i) { return std::string(i.param.name); });

TEST(Stance, LevelPointsNeedNoTilt) {
    Stance s = StanceOnPoints(_V(-20, -6, -20), _V(20, -6, -20), _V(0, -6, 20));
    MATRIX3 id = identity();
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(s.tilt.data[k], id.data[k], 1e-15);
    // The mobile tower's smallest tilt keeps its x axis.
    Stance m = StanceOnPoints(_V(20, -20, -6), _V(-20, -20, -6), _V(0, 20, -6));
    ExpectVecNear(mul(m.tilt, _V(1, 0, 0)), _V(1, 0, 0), 1e-12);
}

TEST(Stance, CollinearPointsStandLevel) {
    Stance s = StanceOnPoints(_V(0, -4, 0), _V(1, -4, 0), _V(2, -4, 0));
    EXPECT_DOUBLE_EQ(s.height, 4.0);
    EXPECT_DOUBLE_EQ(s.tilt.m11, 1.0);
    EXPECT_DOUBLE_EQ(s.tilt.m22, 1.0);
}

struct Place {
    double mjd, lng, lat, hdg, height;
};

TEST(LandedPose, StandsAtItsPlaceAndRoundTrips) {
    const Place places[] = {{51544.5, 0, 0, 0, 6},
                            {52929.813622, -105.1786, 39.742476, 194.0, 0.5},
                            {60597.76395, -80.6451872, 28.5818434, 304.28, 12},
                            {55000.2, 151.2, -33.9, 359.9, 50},
                            {58000.9, 179.99, 85.0, 90.0, 6}};
    Stance mobile = StanceOnPoints(_V(20, -20, -6), _V(-20, -20, -6), _V(0, 20, -6));
    for (const Place &pl : places)
        for (bool tilted : {false, true}) {
            Stance s = tilted ? mobile : Stance{identity(), pl.height};
            if (tilted) s.height = pl.height;
            Pose p = LandedPose(pl.mjd, pl.lng * kRad, pl.lat * kRad, pl.hdg * kRad, s);
            ExpectRotation(p.rot);
            VECTOR3 radial = p.pos - EarthGlobalPos(pl.mjd);
            // Global positions about 1 AU from the origin resolve to some 30 micrometres.
            EXPECT_NEAR(length(radial), kEarthRadius + pl.height, 1e-4);
            // The level frame's up axis points away from the Earth's centre.
            VECTOR3 up = mul(p.rot, tmul(s.tilt, _V(0, 1, 0)));
            ExpectVecNear(up, unit(radial), 1e-9);

            double lng, lat, hdg, h;
            SurfaceCoords(pl.mjd, p, s.tilt, lng, lat, hdg, h);
            EXPECT_NEAR(lng * kDeg, pl.lng, 1e-7);
            EXPECT_NEAR(lat * kDeg, pl.lat, 1e-7);
            EXPECT_NEAR(std::remainder(hdg * kDeg - pl.hdg, 360.0), 0.0, 1e-6);
            EXPECT_NEAR(h, pl.height, 1e-4);
            // The saved attitude of a landed vessel is its vessel -> planet rotation.
            MATRIX3 planet = PlanetRotation(pl.mjd, p);
            MATRIX3 expect = mul(LevelRotation(pl.lng * kRad, pl.lat * kRad, pl.hdg * kRad), s.tilt);
            for (int k = 0; k < 9; ++k) EXPECT_NEAR(planet.data[k], expect.data[k], 1e-12);
        }
}

TEST(EarthRotation, TurnsOncePerSiderealDay) {
    const double sidereal = 86164.0905 / kSecondsPerDay;
    MATRIX3 a = EarthRotation(55000.0), b = EarthRotation(55000.0 + sidereal);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a.data[k], b.data[k], 1e-5);
    // The planet's pole is tilted by the obliquity from the ecliptic pole.
    VECTOR3 pole = mul(a, _V(0, 1, 0));
    EXPECT_NEAR(std::acos(pole.y) * kDeg, 23.44, 0.01);
    // It points to ecliptic longitude 90 degrees (conventional ecliptic Y =
    // our z) at J2000, less the westward turn of the axis since then.
    EXPECT_NEAR(std::atan2(pole.z, pole.x) * kDeg, 90.0 + 360.0 * (55000.0 - 51544.5) / -9413040.4, 1e-9);
    VECTOR3 pole2000 = mul(EarthRotation(51544.5), _V(0, 1, 0));
    EXPECT_NEAR(pole2000.x, 0.0, 1e-12);
    EXPECT_GT(pole2000.z, 0.0);
}

}  // namespace
