// The Sun seen from landed vessels: the simulator's sky (the frame model)
// against published values, the true sky's formula and the simulator's own
// figures.
#include "world/Frames.h"
#include "world/Sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <iterator>
#include <vector>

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

// The player's and integrator's guide holds this text.
void ExpectGuideSays(const std::string &text) {
    std::ifstream in(std::string(ZELMAR_SOURCE_DIR) + "/docs/guide.md");
    std::stringstream guide;
    guide << in.rdbuf();
    // Line breaks in the guide count as blanks.
    std::string flat = guide.str();
    for (char &c : flat)
        if (c == '\n') c = ' ';
    EXPECT_NE(flat.find(text), std::string::npos) << "docs/guide.md does not say: " << text;
}

std::string OneDecimal(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

struct Published {
    const char *name;
    double mjdTT, lng, lat;
    double elevation, elevationTol;
    double azimuth, azimuthTol;
};

class PublishedSun : public ::testing::TestWithParam<Published> {};

// The formula gives the true sky within the published tolerances; the frame
// model, the simulator's sky, stays within 0.1 degree of it (its Earth turns
// late by some seconds of time, and its Sun has no aberration).
TEST_P(PublishedSun, FrameModelAndFormulaMatch) {
    const Published &c = GetParam();
    const double simulatorSlack = 0.1;
    for (double hdg : {0.0, 137.0, 304.28}) {
        double el, az;
        SeenFromVessel(c.mjdTT, c.lng, c.lat, hdg, el, az);
        EXPECT_NEAR(el, c.elevation, c.elevationTol + simulatorSlack) << c.name << " heading " << hdg;
        EXPECT_NEAR(AngleDiff(az, c.azimuth), 0.0, c.azimuthTol + simulatorSlack) << c.name << " heading " << hdg;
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

// How far the simulator's sky is from the true one, at dates from 1950 to
// 2050 and places around the globe: the true sky's formula with the DeltaT
// that turns its Earth as the simulator's gives the frame model's Sun within
// the formula's accuracy and the aberration (0.0057 degrees); with the real
// DeltaT the two differ by up to a fifth of a degree, most at the ends of the
// century, where the simulator's Earth runs furthest from the real one.
TEST(SunFrameModel, IsTheTrueSkyTurnedByTheSimulatorsDeltaT) {
    const double mjds[] = {33282.0, 40000.3, 47892.25, 51544.5, 52929.813622, 55000.7, 57462.49139, 60597.76395,
                           66259.83, 69807.1};
    const double places[][2] = {{0, 0}, {-80.62, 28.63}, {151.2, -33.9}, {18.9, 69.6}, {-70.0, -78.0}, {179.9, 10.0}};
    double farthest = 0.0;
    for (double mjd : mjds)
        for (const auto &pl : places) {
            double el, az;
            SeenFromVessel(mjd, pl[0], pl[1], 42.0, el, az);
            double turned = ReferenceSunElevation(mjd, pl[0] * kRad, pl[1] * kRad, SimulatorDeltaT(mjd)) * kDeg;
            EXPECT_NEAR(el, turned, 0.02) << "mjd " << mjd << " at " << pl[0] << "," << pl[1];
            double trueSky = ReferenceSunElevation(mjd, pl[0] * kRad, pl[1] * kRad) * kDeg;
            EXPECT_LT(std::fabs(el - trueSky), 0.25) << "mjd " << mjd << " at " << pl[0] << "," << pl[1];
            farthest = std::max(farthest, std::fabs(el - trueSky));
        }
    // Not the same sky: somewhere the two are a tenth of a degree apart.
    EXPECT_GT(farthest, 0.1);
    ExpectGuideSays("within 1950–2050 the two differ by up to about " + OneDecimal(farthest) + "°");
    std::printf("farthest from the true sky: %.4f deg\n", farthest);
}

// The demo's evening (Launch Complex 39A, 2025-03-20 23:10 TT): the
// simulator's Sun stands about 0.1 degree higher than the real one, which
// sinks at 0.00365 degrees a second, so a real pad's lights would come on
// about half a minute earlier.
TEST(SunFrameModel, TheDemosEveningAgainstTheTrueSky) {
    const double mjd = 60754.9652777778, lng = -80.6041, lat = 28.6082;
    double el, az, later, az2;
    SeenFromVessel(mjd, lng, lat, 90.0, el, az);
    SeenFromVessel(mjd + 300.0 / kSecondsPerDay, lng, lat, 90.0, later, az2);
    double trueSky = ReferenceSunElevation(mjd, lng * kRad, lat * kRad) * kDeg;
    double sinking = (el - later) / 300.0;
    EXPECT_NEAR(sinking, 0.00365, 0.00002);
    EXPECT_NEAR(el - trueSky, 0.1, 0.01);
    double earlier = (el - trueSky) / sinking;
    EXPECT_GT(earlier, 24.0);
    EXPECT_LT(earlier, 36.0);
    ExpectGuideSays("the real Sun stands about " + OneDecimal(el - trueSky) + "° lower than the simulator's");
    ExpectGuideSays("come on about half a minute earlier");
    std::printf("simulator minus true sky: %.4f deg, %.1f s of sinking\n", el - trueSky, earlier);
}

// The simulator's figures for its Earth: the rotation angle, measured from
// the axis's node (the moving equinox), is 280.1470 degrees at J2000, turns
// 360.9856373 degrees a day, and lags the mean sidereal angle by 0.31362
// degrees at J2000 and 2.42 ms more each day; the axis circles the J2000
// ecliptic pole once in 9413040.4 days (westward) at 23.4393 degrees.
TEST(SunFrameModel, TheEarthTurnsAsTheSimulatorsDoes) {
    auto angleOfMeridian = [](double mjd) {
        MATRIX3 R = EarthRotation(mjd);
        VECTOR3 pole = mul(R, _V(0, 1, 0)), meridian = mul(R, _V(1, 0, 0));
        // The node: where the equator crosses the J2000 ecliptic, ascending.
        VECTOR3 node = unit(crossp(_V(0, 1, 0), pole));
        // Orbiter's frame is left-handed: angles about the pole run from the
        // node towards node x pole (the ecliptic of 90 degrees longitude at J2000).
        double y = dotp(meridian, crossp(node, pole)), x = dotp(meridian, node);
        struct {
            double theta, nodeLongitude, tilt;
        } r{std::atan2(y, x), std::atan2(node.z, node.x), std::acos(pole.y)};
        return r;
    };
    struct Case {
        double mjd;
    } cases[] = {{51544.5}, {33282.0}, {60754.9652777778}, {69807.1}};
    for (const Case &c : cases) {
        auto a = angleOfMeridian(c.mjd);
        double days = c.mjd - 51544.5;
        // (The daily turn is given to 1e-7 degrees.)
        double expected = 280.1470 + 360.9856373 * days;
        EXPECT_NEAR(AngleDiff(a.theta * kDeg, expected), 0.0, 1e-4 + 5e-8 * std::fabs(days)) << c.mjd;
        EXPECT_NEAR(AngleDiff(a.nodeLongitude * kDeg, 360.0 * days / -9413040.4), 0.0, 1e-9) << c.mjd;
        EXPECT_NEAR(a.tilt * kDeg, 23.439291, 1e-6) << c.mjd;
        // Behind the mean sidereal angle of the same instant (MJD taken as UT).
        double lag = AngleDiff(GreenwichSiderealAngle(c.mjd + kMjdToJd) * kDeg, a.theta * kDeg);
        double lagSeconds = 0.31362 / 360.98564736629 * 86400.0 + 0.00242 * days;
        EXPECT_NEAR(lag / 360.98564736629 * 86400.0, lagSeconds, 0.05) << c.mjd;
    }
}

// The Earth's place between quarter days comes from a cubic through the
// series' places at the four quarter days around it: within 5 m of the
// series (a direction within 3e-11 rad), the series' own value on a quarter
// day, and the same value whatever date was asked before.
TEST(SunFrameModel, EarthBetweenQuarterDaysFollowsTheSeries) {
    auto series = [](double mjd) {
        Heliocentric h = EarthHeliocentric(mjd);
        double r = h.distance * kAstronomicalUnit;
        return _V(r * std::cos(h.latitude) * std::cos(h.longitude), r * std::sin(h.latitude),
                  r * std::cos(h.latitude) * std::sin(h.longitude));
    };
    const double dates[] = {60754.9652777778, 60754.0, 60755.5, 60753.25, 51544.5, 33282.999999, 69807.1, 60754.4};
    std::vector<VECTOR3> first;
    for (double mjd : dates) {
        VECTOR3 p = EarthHeliocentricPos(mjd);
        first.push_back(p);
        EXPECT_LT(length(p - series(mjd)), 5.0) << mjd;
        if (mjd * 4.0 == std::floor(mjd * 4.0)) EXPECT_EQ(length(p - series(mjd)), 0.0) << mjd;
    }
    // Asked again in the opposite order: bit for bit the same.
    for (size_t i = std::size(dates); i-- > 0;) {
        VECTOR3 p = EarthHeliocentricPos(dates[i]);
        EXPECT_EQ(p.x, first[i].x);
        EXPECT_EQ(p.y, first[i].y);
        EXPECT_EQ(p.z, first[i].z);
    }
    // Over a month in steps of 37 minutes.
    double worst = 0.0;
    for (double mjd = 60740.0; mjd < 60770.0; mjd += 37.0 / 1440.0)
        worst = std::max(worst, length(EarthHeliocentricPos(mjd) - series(mjd)));
    EXPECT_LT(worst, 5.0);
    EXPECT_TRUE(std::isnan(EarthHeliocentricPos(std::nan("")).x));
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
        // In the J2000 ecliptic plane within the plane's slow turn (47" a century).
        EXPECT_LT(std::fabs(EarthGlobalPos(mjd).y) / (d * kAstronomicalUnit), 1.5e-4) << mjd;
    }
}

}  // namespace
