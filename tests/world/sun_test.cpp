// The Sun seen from landed vessels against published and formula values.
#include "world/Frames.h"
#include "world/Sun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace host::world;

const double kDeg = 180.0 / kPi;

// Elevation and azimuth [deg] of the Sun as a landed, level vessel sees it
// through the frame model: local = rot^T (sun - pos).
void SeenFromVessel(double mjd, double lngDeg, double latDeg, double hdgDeg, double &elev, double &azim) {
    Stance level{identity(), 2.5};
    Pose p = LandedPose(mjd, lngDeg * kRad, latDeg * kRad, hdgDeg * kRad, level);
    VECTOR3 local = unit(tmul(p.rot, SunGlobalPos(mjd) - p.pos));
    elev = std::asin(local.y) * kDeg;
    azim = std::fmod(hdgDeg + std::atan2(local.x, local.z) * kDeg + 720.0, 360.0);
}

double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

struct Published {
    const char *name;
    double mjdTT, lng, lat;
    double elevation, elevationTol;
    double azimuth, azimuthTol;
};

class PublishedSun : public ::testing::TestWithParam<Published> {};

TEST_P(PublishedSun, FrameModelAndFormulaMatch) {
    const Published &c = GetParam();
    for (double hdg : {0.0, 137.0, 304.28}) {
        double el, az;
        SeenFromVessel(c.mjdTT, c.lng, c.lat, hdg, el, az);
        EXPECT_NEAR(el, c.elevation, c.elevationTol) << c.name << " heading " << hdg;
        EXPECT_NEAR(AngleDiff(az, c.azimuth), 0.0, c.azimuthTol) << c.name << " heading " << hdg;
    }
    EXPECT_NEAR(ReferenceSunElevation(c.mjdTT, c.lng * kRad, c.lat * kRad) * kDeg, c.elevation, c.elevationTol)
        << c.name;
    EXPECT_NEAR(AngleDiff(ReferenceSunAzimuth(c.mjdTT, c.lng * kRad, c.lat * kRad) * kDeg, c.azimuth), 0.0,
                c.azimuthTol)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Values, PublishedSun,
    ::testing::Values(
        // NREL SPA worked example (Reda & Andreas 2008), no refraction.
        Published{"NREL", 52929.813622, -105.1786, 39.742476, 39.872046, 0.02, 194.340241, 0.02},
        // Stock scenario dates (our own formula values, about 0.1 degree).
        Published{"Launch into Sunrise", 51983.47725, -80.6209, 28.6271, -2.1, 0.1, 91.0, 1.0},
        Published{"Space Shuttle ascent", 57462.49139, -80.6209, 28.6271, 2.4, 0.1, 93.0, 1.0},
        Published{"Quadcopter at KSC", 60597.76395, -80.6451872, 28.5818434, 49.2, 0.1, 207.0, 1.0}),
    [](const ::testing::TestParamInfo<Published> &i) {
        std::string n = i.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Meeus, Astronomical Algorithms, example 25.a: 1992-10-13 0h TD.
TEST(AlmanacSun, MeeusExample25a) {
    SolarCoords c = AlmanacSun(2448908.5 - kMjdToJd);
    EXPECT_NEAR(c.ra * kDeg, 198.38083, 0.01);
    EXPECT_NEAR(c.dec * kDeg, -7.78507, 0.01);
    EXPECT_NEAR(c.distance, 0.99766, 1e-4);
}

// Meeus examples 12.a and 12.b (mean sidereal time at Greenwich).
TEST(AlmanacSun, GreenwichSiderealAngleMeeus) {
    EXPECT_NEAR(GreenwichSiderealAngle(2446895.5) * kDeg, 197.693195, 1e-4);
    EXPECT_NEAR(GreenwichSiderealAngle(2446896.30625) * kDeg, 128.7378734, 1e-4);
}

TEST(AlmanacSun, DeltaTNearPublishedValues) {
    // 2003-10-17 (NREL case) and 2024-10-14 (Quadcopter case): IERS values
    // 64.6 s and 69.2 s; 33.15 s in 1960; continuous across the table's end.
    EXPECT_NEAR(DeltaT(52929.81), 64.6, 0.3);
    EXPECT_NEAR(DeltaT(60597.76), 69.2, 0.3);
    EXPECT_NEAR(DeltaT(36934.0), 33.15, 0.3);
    EXPECT_NEAR(DeltaT(15020.0), -2.72, 0.3);         // 1900
    EXPECT_NEAR(DeltaT(60310.5 - 0.01), DeltaT(60310.5 + 0.01), 0.01);  // end of the table
}

// The frame model against the formula at dates and places around the globe;
// they differ only by the parallax of the Earth's radius (< 0.003 degrees).
TEST(SunFrameModel, MatchesFormulaEverywhere) {
    const double mjds[] = {33282.0, 47892.25, 51544.5, 52929.813622, 55000.7, 57462.49139, 60597.76395, 69807.1};
    const double places[][2] = {{0, 0}, {-80.62, 28.63}, {151.2, -33.9}, {18.9, 69.6}, {-70.0, -78.0}, {179.9, 10.0}};
    for (double mjd : mjds)
        for (const auto &pl : places) {
            double el, az;
            SeenFromVessel(mjd, pl[0], pl[1], 42.0, el, az);
            double ref = ReferenceSunElevation(mjd, pl[0] * kRad, pl[1] * kRad) * kDeg;
            EXPECT_NEAR(el, ref, 0.005) << "mjd " << mjd << " at " << pl[0] << "," << pl[1];
            if (std::fabs(el) < 85.0) {
                double refAz = ReferenceSunAzimuth(mjd, pl[0] * kRad, pl[1] * kRad) * kDeg;
                EXPECT_NEAR(AngleDiff(az, refAz), 0.0, 0.01) << "mjd " << mjd;
            }
        }
}

// Formula-free: the highest Sun of the June solstice day at the pad stands
// 90 - |lat - obliquity| high.
TEST(SunFrameModel, SolsticeNoonAtThePad) {
    const double lng = -80.6209, lat = 28.6271;
    // 2024-06-20 20:51 UT solstice; scan the local noon of that day.
    double best = -90, bestMjd = 0;  // NOLINT
    for (double mjd = 60481.6; mjd < 60481.8; mjd += 1.0 / 86400.0 * 10) {
        double el, az;
        SeenFromVessel(mjd, lng, lat, 0.0, el, az);
        if (el > best) best = el, bestMjd = mjd;
    }
    (void)bestMjd;
    const double obliquity2024 = 23.4362;  // mean obliquity, 23 deg 26' 10"
    EXPECT_NEAR(best, 90.0 - std::fabs(lat - obliquity2024), 0.02);
}

TEST(SunFrameModel, SunAtOriginEarthOneAuAway) {
    for (double mjd : {51544.5, 52929.8, 60597.76}) {
        double d = length(EarthGlobalPos(mjd) - SunGlobalPos(mjd)) / kAstronomicalUnit;
        EXPECT_GT(d, 0.983);
        EXPECT_LT(d, 1.017);
        EXPECT_NEAR(EarthGlobalPos(mjd).y, 0.0, 1.0);  // in the ecliptic plane
    }
}

}  // namespace
