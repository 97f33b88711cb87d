#include "world/Sun.h"

#include "world/Frames.h"
#include "world/Vsop87Earth.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace host {
namespace world {

namespace {

// TT - UT [s] at the start of each year (IERS / Astronomical Almanac values).
struct DeltaTEntry {
    double year, seconds;
};
const DeltaTEntry kDeltaT[] = {
    {1900, -2.72}, {1905, 3.86},  {1910, 10.46}, {1915, 17.20}, {1920, 21.16}, {1925, 23.62},
    {1930, 24.02}, {1935, 23.93}, {1940, 24.33}, {1945, 26.77}, {1950, 29.15}, {1955, 31.07},
    {1960, 33.15}, {1965, 35.73}, {1970, 40.18}, {1975, 45.48}, {1980, 50.54}, {1985, 54.34},
    {1990, 56.86}, {1995, 60.78}, {2000, 63.83}, {2001, 64.09}, {2002, 64.30}, {2003, 64.47},
    {2004, 64.57}, {2005, 64.69}, {2006, 64.85}, {2007, 65.15}, {2008, 65.46}, {2009, 65.78},
    {2010, 66.07}, {2011, 66.32}, {2012, 66.60}, {2013, 66.91}, {2014, 67.28}, {2015, 67.64},
    {2016, 68.10}, {2017, 68.59}, {2018, 68.97}, {2019, 69.22}, {2020, 69.36}, {2021, 69.36},
    {2022, 69.29}, {2023, 69.20}, {2024, 69.18},
};

double LongTermDeltaT(double year) {
    double u = (year - 1820.0) / 100.0;
    return 32.0 * u * u;
}

double WrapDegrees(double a) {
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

double WrapTwoPi(double a) {
    a = std::fmod(a, 2.0 * kPi);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

}  // namespace

double DeltaT(double mjdTT) {
    double year = 2000.0 + (mjdTT - kMjdJ2000) / 365.25;
    const DeltaTEntry &first = kDeltaT[0];
    const DeltaTEntry &last = kDeltaT[std::size(kDeltaT) - 1];
    if (!(year > first.year)) {
        if (!std::isfinite(year)) return last.seconds;
        return first.seconds + LongTermDeltaT(year) - LongTermDeltaT(first.year);
    }
    // The recent values barely change; the parabola's slope would be far off.
    if (year >= last.year) return last.seconds;
    size_t i = 1;
    while (kDeltaT[i].year < year) ++i;
    const DeltaTEntry &a = kDeltaT[i - 1], &b = kDeltaT[i];
    return a.seconds + (b.seconds - a.seconds) * (year - a.year) / (b.year - a.year);
}

double GreenwichSiderealAngle(double jdUT) {
    // Split the day count so that the large multiple of 360 degrees drops out
    // before the fraction is scaled: 360.98564736629 = 360 + 0.98564736629.
    double d = jdUT - 2451545.0;
    double whole = std::floor(d);
    double frac = d - whole;
    double deg = 280.46061837 + 360.0 * frac + 0.98564736629 * d;
    return WrapTwoPi(WrapDegrees(deg) * kRad);
}

SolarCoords AlmanacSunEcliptic(double mjdTT) {
    double n = mjdTT - kMjdJ2000;
    double L = WrapDegrees(280.460 + 0.9856474 * n);
    double g = WrapDegrees(357.528 + 0.9856003 * n) * kRad;
    double lambda = (L + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * kRad;
    double eps = (23.439 - 0.0000004 * n) * kRad;
    SolarCoords c;
    c.longitude = lambda;
    c.obliquity = eps;
    c.distance = 1.00014 - 0.01671 * std::cos(g) - 0.00014 * std::cos(2.0 * g);
    c.ra = 0.0;
    c.dec = 0.0;
    return c;
}

SolarCoords AlmanacSun(double mjdTT) {
    SolarCoords c = AlmanacSunEcliptic(mjdTT);
    double lambda = c.longitude, eps = c.obliquity;
    c.ra = WrapTwoPi(std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda)));
    c.dec = std::asin(std::sin(eps) * std::sin(lambda));
    return c;
}

namespace {

double HourAngle(double mjdTT, double lng, const SolarCoords &c, double deltaT) {
    double jdUT = mjdTT + kMjdToJd - deltaT / kSecondsPerDay;
    return GreenwichSiderealAngle(jdUT) + lng - c.ra;
}

double HourAngle(double mjdTT, double lng, const SolarCoords &c) { return HourAngle(mjdTT, lng, c, DeltaT(mjdTT)); }

double Vsop87(const Vsop87Series *series, int powers, double t) {
    // Horner over the powers of t.
    double sum = 0.0;
    for (int k = powers - 1; k >= 0; --k) {
        double part = 0.0;
        for (int i = 0; i < series[k].count; ++i) {
            const Vsop87Term &term = series[k].terms[i];
            part += term.a * std::cos(term.b + term.c * t);
        }
        sum = sum * t + part;
    }
    return sum;
}

}  // namespace

double EarthAxisNode(double mjd) { return 2.0 * kPi * (mjd - kLanMjd) / kPrecessionPeriod; }

double EarthRotationAngle(double mjd) {
    // Whole turns drop out before the fraction is scaled to an angle.
    double turns = (mjd - kMjdJ2000) * kSecondsPerDay / kSidRotPeriod;
    double frac = turns - std::floor(turns);
    return WrapTwoPi(kSidRotOffset + 2.0 * kPi * frac - EarthAxisNode(mjd) * std::cos(kObliquity));
}

Heliocentric EarthHeliocentric(double mjd) {
    double t = (mjd - kMjdJ2000) / 365250.0;
    Heliocentric h;
    h.longitude = WrapTwoPi(Vsop87(kVsop87EarthL, kVsop87EarthLPowers, t));
    h.latitude = Vsop87(kVsop87EarthB, kVsop87EarthBPowers, t);
    h.distance = Vsop87(kVsop87EarthR, kVsop87EarthRPowers, t);
    return h;
}

namespace {

VECTOR3 SeriesPos(double mjd) {
    Heliocentric h = EarthHeliocentric(mjd);
    double r = h.distance * kAstronomicalUnit;
    return _V(r * std::cos(h.latitude) * std::cos(h.longitude), r * std::sin(h.latitude),
              r * std::cos(h.latitude) * std::sin(h.longitude));
}

}  // namespace

VECTOR3 EarthHeliocentricPos(double mjd) {
    if (!std::isfinite(mjd) || std::fabs(mjd) > 1e9) return SeriesPos(mjd);
    // Nodes every kNodeDays (a quarter of a day: the Moon's monthly pull
    // on the Earth is the fastest term, and the cubic's error, which grows
    // with the fourth power of the spacing, stays within 5 m), at the
    // nodes n - 1 ... n + 2 around the date. The last four are kept (one
    // session on one thread), so a step past a node works out one new one.
    // Each node is the series' value at its date, so the result is the same
    // whatever was asked before.
    const double kNodesPerDay = 4.0;
    static double first = std::nan("");  // index of node[0]
    static VECTOR3 node[4];
    double x = mjd * kNodesPerDay;
    double n = std::floor(x);
    if (!(n - 1.0 == first)) {
        VECTOR3 fresh[4];
        for (int i = 0; i < 4; ++i) {
            double at = n - 1.0 + i;
            double k = at - first;
            fresh[i] = (k >= 0.0 && k < 4.0) ? node[static_cast<int>(k)] : SeriesPos(at / kNodesPerDay);
        }
        for (int i = 0; i < 4; ++i) node[i] = fresh[i];
        first = n - 1.0;
    }
    // Lagrange's cubic through the nodes at -1, 0, 1, 2 at u in [0, 1).
    double u = x - n;
    double w0 = -u * (u - 1.0) * (u - 2.0) / 6.0;
    double w1 = (u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0;
    double w2 = -(u + 1.0) * u * (u - 2.0) / 2.0;
    double w3 = (u + 1.0) * u * (u - 1.0) / 6.0;
    return node[0] * w0 + node[1] * w1 + node[2] * w2 + node[3] * w3;
}

double SimulatorDeltaT(double mjdTT) { return 75.06 + 0.884 * (mjdTT - kMjdJ2000) / 365.25; }

double ReferenceSunElevation(double mjdTT, double lng, double lat, double deltaT) {
    SolarCoords c = AlmanacSun(mjdTT);
    double H = HourAngle(mjdTT, lng, c, deltaT);
    double s = std::sin(lat) * std::sin(c.dec) + std::cos(lat) * std::cos(c.dec) * std::cos(H);
    return std::asin(std::max(-1.0, std::min(1.0, s)));
}

double ReferenceSunElevation(double mjdTT, double lng, double lat) {
    return ReferenceSunElevation(mjdTT, lng, lat, DeltaT(mjdTT));
}

double ReferenceSunAzimuth(double mjdTT, double lng, double lat) {
    SolarCoords c = AlmanacSun(mjdTT);
    double H = HourAngle(mjdTT, lng, c);
    // East and north components of the Sun's direction in the local horizon.
    double east = -std::cos(c.dec) * std::sin(H);
    double north = std::cos(lat) * std::sin(c.dec) - std::sin(lat) * std::cos(c.dec) * std::cos(H);
    return WrapTwoPi(std::atan2(east, north));
}

}  // namespace world
}  // namespace host
