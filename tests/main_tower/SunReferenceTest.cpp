// The Sun as the main tower sees it, against the figures measured inside the
// simulator (tests/fixtures/simulator/sun-reference.tsv): a tower at each
// place, heading and date, after each simulated time, turns the Sun's global
// position into its own frame as its floodlight test does.
#include "TowerHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using towertest::Session;

const double kDeg = 180.0 / 3.14159265358979323846;

struct Row {
    std::string name, date, mjdText;
    double mjd, lng, lat, hdg, simt, elevLevel, azimuth, elevTilted;
    std::string tiltText;
};

std::vector<Row> ReadRows(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> header;
    std::vector<Row> rows;
    auto split = [](const std::string &l) {
        std::vector<std::string> cells;
        std::stringstream s(l);
        for (std::string c; std::getline(s, c, '\t');) cells.push_back(c);
        return cells;
    };
    if (!std::getline(in, line)) return rows;
    header = split(line);
    auto column = [&](const char *name) {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        ADD_FAILURE() << "no column " << name;
        return size_t(0);
    };
    size_t cCase = column("case"), cDate = column("date_tt"), cMjd = column("mjd"), cLng = column("longitude_deg"),
           cLat = column("latitude_deg"), cHdg = column("heading_deg"), cT = column("simtime_s"),
           cLevel = column("elev_real_level_deg"), cAz = column("az_real_deg"), cTilted = column("elev_real_deg"),
           cTilt = column("tilt_real_deg");
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> c = split(line);
        if (c.size() != header.size()) {
            ADD_FAILURE() << "row of " << c.size() << " cells: " << line;
            continue;
        }
        rows.push_back({c[cCase], c[cDate], c[cMjd], std::stod(c[cMjd]), std::stod(c[cLng]), std::stod(c[cLat]),
                        std::stod(c[cHdg]), std::stod(c[cT]), std::stod(c[cLevel]), std::stod(c[cAz]), std::stod(c[cTilted]), c[cTilt]});
    }
    return rows;
}

std::string TowerAt(const Row &r) {
    char lines[160];
    std::snprintf(lines, sizeof lines, "  STATUS Landed Earth\n  POS %.7f %.7f\n  HEADING %.2f\n", r.lng, r.lat, r.hdg);
    return std::string("Pad:Zelmar\\ZelmarGRVKtower1\n") + lines + "END\n";
}

TEST(SunReference, EveryMeasuredRowWithinTwoThousandthsOfADegree) {
    std::vector<Row> rows = ReadRows(SUN_REFERENCE_TSV);
    ASSERT_GE(rows.size(), 36u);
    double worst = 0.0;
    std::string worstRow;
    for (const Row &r : rows) {
        std::string where = r.name + " (" + r.date + ") at t = " + std::to_string(r.simt) + " s";
        Session s;
        s.LoadText("BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD " + r.mjdText + "\nEND_ENVIRONMENT\n" +
                   "BEGIN_SHIPS\n" + TowerAt(r) + "END_SHIPS\n");
        ASSERT_NEAR(s.host().Mjd(), r.mjd, 1e-9) << where;
        // Steps of 10 s up to the row's time.
        s.Step(10.0, static_cast<int>(std::lround(r.simt / 10.0)));
        ASSERT_NEAR(s.host().SimTime(), r.simt, 1e-9) << where;
        VECTOR3 sun, local;
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Sun")), &sun);
        VESSEL *tower = s.host().Interface(s.Handle("Pad"));
        ASSERT_NE(tower, nullptr);
        tower->Global2Local(sun, local);
        double elevation = std::asin(local.y / length(local)) * kDeg;
        double azimuth = std::fmod(r.hdg + std::atan2(local.x, local.z) * kDeg + 720.0, 360.0);
        EXPECT_NEAR(elevation, r.elevLevel, 0.002) << where;
        // The measured tower is tilted by its touchdown: a few thousandths in azimuth.
        EXPECT_NEAR(std::remainder(azimuth - r.azimuth, 360.0), 0.0, 0.005) << where;
        // The host's own figure (status, print) is the same.
        EXPECT_NEAR(s.host().SunElevationDeg(s.Handle("Pad")), elevation, 1e-9) << where;
        if (std::fabs(elevation - r.elevLevel) > worst) worst = std::fabs(elevation - r.elevLevel), worstRow = where;
    }
    RecordProperty("worst_difference_deg", std::to_string(worst));
    std::printf("worst row: %s, %.6f deg\n", worstRow.c_str(), worst);
}

// The demo's pad (case D1) in the simulator: its tower, tilted by its
// touchdown, sees the Sun cross 3 degrees a little earlier than the level
// tower of the stand-in; with steps of 1 s the floodlights there come on at
// the first whole second after the crossing. The guide gives that time.
TEST(SunReference, TheDemosFloodlightsInTheSimulatorAsTheGuideGivesThem) {
    std::vector<Row> rows = ReadRows(SUN_REFERENCE_TSV);
    const Row *at0 = nullptr, *at300 = nullptr;
    for (const Row &r : rows)
        if (r.name == "D1") (r.simt == 0 ? at0 : at300) = &r;
    ASSERT_TRUE(at0 && at300);
    ASSERT_GT(at300->simt, 0.0);
    // The Sun sinks evenly over these minutes (0.00365 degrees a second).
    double rate = (at0->elevTilted - at300->elevTilted) / at300->simt;
    double crossing = (at0->elevTilted - 3.0) / rate;
    int step = static_cast<int>(std::ceil(crossing));
    std::ifstream in(std::string(ZELMAR_SOURCE_DIR) + "/docs/guide.md");
    std::stringstream guide;
    guide << in.rdbuf();
    std::string flat = guide.str();
    for (char &c : flat)
        if (c == '\n') c = ' ';
    std::string says = "tilted by " + at0->tiltText + "°, which moves the demo's floodlights there to " +
                       std::to_string(step) + " s";
    EXPECT_NE(flat.find(says), std::string::npos) << "docs/guide.md does not say: " << says;
}

}  // namespace
