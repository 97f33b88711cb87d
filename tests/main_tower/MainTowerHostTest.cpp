// The main tower module run by the stand-in host: set-up, ground elevation,
// platform drive, scenario lines, night lights, two towers side by side.
#include "TowerHarness.h"

#include "frame/FamilyCodes.h"
#include "frame/OverShip.h"

#include "tests/support/CaseName.h"
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

using nlohmann::json;
using towertest::Session;
using towertest::Tower;

// The names of a vessel's calls in trace order, without the configuration
// and scenario reading that frames them.
std::vector<std::string> SetUpCalls(const std::vector<json> &calls) {
    // Reading the configuration and the scenario leaves a number of calls that depends on the
    // lines present, so these names are dropped before two sequences are compared. Without this, a
    // tower with one more scenario line would look as if it were set up differently.
    static const char *skip[] = {"oapiOpenFile", "oapiReadItem_int", "oapiCloseFile",
                                 "oapiReadScenario_nextline", "ParseScenarioLineEx"};
    std::vector<std::string> out;
    for (const json &c : calls) {
        std::string name = c["call"];
        // An exact match with one entry of the list is enough to drop a call. The order of the
        // remaining calls is kept.
        bool framed = false;
        for (const char *s : skip) framed = framed || name == s;
        if (!framed) out.push_back(name);
    }
    return out;
}

// The calls up to the first one of clbkPostCreation (the mobile tower name).
std::vector<json> UntilPostCreation(const std::vector<json> &calls) {
    // GetName serves as the marker for the end of the set-up and is itself left out. A trace
    // without a GetName comes back whole.
    std::vector<json> out;
    for (const json &c : calls) {
        if (c["call"] == "GetName") break;
        out.push_back(c);
    }
    return out;
}

// One string per sequence lets a failed comparison print both orders in full. Each name is
// followed by a space, the last one too, so a literal compared with the result must end in a
// space.
std::string Joined(const std::vector<std::string> &names) {
    std::string out;
    for (const std::string &n : names) out += n + " ";
    return out;
}

// The expected order of the set-up calls, 30 names in all: 7 at the start, 3 pairs for the
// animations, the mesh visibility, 6 lights added, 6 lights switched, 3 animation positions and
// the touchdown points again.
std::vector<std::string> ExpectedClassCaps() {
    std::vector<std::string> v = {"SetSize", "SetEmptyMass", "SetTouchdownPoints", "SetSurfaceFrictionCoeff",
                                  "CreateAttachment", "oapiLoadMeshGlobal", "AddMesh"};
    // Creating and filling an animation alternate, because a component needs the id that the
    // CreateAnimation just before it returned.
    for (int i = 0; i < 3; ++i) {
        v.push_back("CreateAnimation");
        v.push_back("AddAnimationComponent");
    }
    v.push_back("SetMeshVisibilityMode");
    for (int i = 0; i < 6; ++i) v.push_back("AddSpotLight");
    // The switching comes after the sixth AddSpotLight, not light by light, so this has to stay a
    // loop of its own.
    for (int i = 0; i < 6; ++i) v.push_back("LightEmitter::Activate");
    for (int i = 0; i < 3; ++i) v.push_back("SetAnimation");
    v.push_back("SetTouchdownPoints");
    return v;
}

// The y of the eight touchdown points of a SetTouchdownPoints record.
std::vector<double> PointHeights(const json &record) {
    // Index 1 of a position is its y, the vertical one in the tower's frame. The order of the
    // points is kept, which lets callers treat the first four as the ground points and the last
    // four as the upper ones.
    std::vector<double> y;
    for (const json &p : record["args"][0]) y.push_back(p["pos"][1]);
    return y;
}

TEST(MainTowerSetUp, ScenarioTowerAndCreatedTowerAreSetUpAlike) {
    Session s;
    s.Load(Tower("Pad1"));
    std::vector<json> loaded = UntilPostCreation(s.Calls("Pad1"));

    // The class caps, then the scenario's visual state once more.
    std::vector<std::string> expected = ExpectedClassCaps();
    // Once the scenario lines are read, the three positions and the touchdown points are handed
    // over again with the loaded values. A loaded tower therefore shows 34 names where the class
    // caps alone give 30.
    for (int i = 0; i < 3; ++i) expected.push_back("SetAnimation");
    expected.push_back("SetTouchdownPoints");
    EXPECT_EQ(Joined(SetUpCalls(loaded)), Joined(expected));

    // The version has to be filled in before GetStatusEx, since the host reads it to learn which
    // layout of the status record it is given. The zeroing must come first or it would wipe the
    // version out again.
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    status.version = 2;
    s.host().Interface(s.Handle("Pad1"))->GetStatusEx(&status);
    // The calls of Pad1 were copied into a vector of their own above, so they outlive this
    // clearing.
    s.ClearTrace();
    ASSERT_TRUE(s.host().CreateVessel("Pad2", "Zelmar\\ZelmarGRVKtower1", status));
    std::vector<json> created = UntilPostCreation(s.Calls("Pad2"));
    // The list is cut to the length of the class caps below. Taking the smaller of the two sizes
    // matters: resizing a shorter list upwards would pad it with empty names instead of leaving it
    // as recorded.
    std::vector<std::string> names = SetUpCalls(created);
    // A created tower has no scenario lines; what the host calls in between
    // (clbkSetStateEx) is its own.
    names.resize(std::min(names.size(), ExpectedClassCaps().size()));
    EXPECT_EQ(Joined(names), Joined(ExpectedClassCaps()));

    // The same values are checked for both ways of making a tower. Pointers in the list spare a
    // copy of the two traces.
    for (const std::vector<json> *calls : {&loaded, &created}) {
        // SetTouchdownPoints is called more than once during set-up, so just the first record of
        // each name is kept. That is the one made by the class caps, before a scenario line could
        // change its values.
        std::map<std::string, json> first;
        for (const json &c : *calls)
            if (!first.count(c["call"])) first[c["call"]] = c;
        EXPECT_EQ(first["SetSize"]["args"], json::array({50.0}));
        EXPECT_EQ(first["SetEmptyMass"]["args"], json::array({1.0e6}));
        EXPECT_EQ(first["SetSurfaceFrictionCoeff"]["args"], json::array({1.0e6, 1.0e6}));
        EXPECT_EQ(first["CreateAttachment"]["args"],
                  json::parse(R"([false, [0,0,0], [0,-1,0], [0,0,1], "TWR2", false])"));
        EXPECT_EQ(first["oapiLoadMeshGlobal"]["args"][0], "Zelmar\\ZelmarGRVK_tower_1");
        EXPECT_EQ(first["SetMeshVisibilityMode"]["args"][1], 3);

        // The first argument is the array of points and the second their number.
        const json &td = first["SetTouchdownPoints"]["args"];
        EXPECT_EQ(td[1], 8);
        EXPECT_EQ(PointHeights(first["SetTouchdownPoints"]),
                  (std::vector<double>{-6, -6, -6, -6, 70, 70, 70, 70}));
        // The x and z of each point. The second row repeats the first, so each ground point has an
        // upper one straight above it, at y 70 instead of -6.
        const double xz[8][2] = {{-20, -20}, {20, -20}, {0, 20}, {-20, 20},
                                 {-20, -20}, {20, -20}, {0, 20}, {-20, 20}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(td[0][i]["pos"][0], xz[i][0]) << "point " << i;
            EXPECT_EQ(td[0][i]["pos"][2], xz[i][1]) << "point " << i;
            EXPECT_EQ(td[0][i]["stiffness"], 1.0e9);
            EXPECT_EQ(td[0][i]["damping"], 1.0e7);
            EXPECT_EQ(td[0][i]["mu"], 3.0);
            EXPECT_EQ(td[0][i]["mu_lng"], 0.0);
        }

        // Each light is handed over on by the host and switched off at once.
        int off = 0;
        // The comparison gives 1 for a call that switches a light off and 0 for one that switches
        // it on, so a light turned on during set-up would not help to reach six.
        for (const json &c : *calls)
            if (c["call"] == "LightEmitter::Activate") off += c["args"][0] == false;
        EXPECT_EQ(off, 6);
    }
}

TEST(MainTowerSetUp, AnimationsAreMadeInPlatformOrderWithTheirHinges) {
    Session s;
    s.Load(Tower("Pad1"));
    std::vector<json> comps = s.Calls("Pad1", "AddAnimationComponent");
    ASSERT_EQ(comps.size(), 3u);
    std::vector<json> anims = s.Calls("Pad1", "CreateAnimation");
    ASSERT_EQ(anims.size(), 3u);
    // Calls are paired by their place in the trace: the component added as number i has to carry
    // the id returned by creation number i. If two platforms were swapped, their positions would
    // drive each other's parts.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(anims[i]["args"][0], 0.0);
        EXPECT_EQ(comps[i]["args"][0], anims[i]["ret"]) << "component joins its own animation";
        // The component spans the animation from 0 to 1, so a platform's position can be used
        // directly as the animation state, with 0 closed and 1 open.
        EXPECT_EQ(comps[i]["args"][1], 0.0);
        EXPECT_EQ(comps[i]["args"][2], 1.0);
    }
}

TEST(MainTowerSetUp, LightsAreTheSixFloodlights) {
    Session s;
    s.Load(Tower("Pad1"));
    std::vector<json> lights = s.Calls("Pad1", "AddSpotLight");
    ASSERT_EQ(lights.size(), 6u);
    // The x of each light's position is different, which is enough to tell the six apart and to
    // pin their order.
    const double firstPos[6] = {64.5836, 100.622, 31.5929, -63.707, -92.8824, -27.2915};
    for (int i = 0; i < 6; ++i) {
        const json &a = lights[i]["args"];
        EXPECT_EQ(a[0][0], firstPos[i]) << "light " << i + 1;
        // The arguments after position and direction are the range, the three attenuation factors
        // and the inner and outer cone angles.
        EXPECT_EQ(a[2], 2000.0);
        EXPECT_EQ(a[3], 6e-06);
        EXPECT_EQ(a[4], 0.0);
        EXPECT_EQ(a[5], 0.00024);
        EXPECT_EQ(a[6], 30.0 * 0.017453292519943295);
        // The angles are handed over in radians. Writing the expected value as the same product of
        // degrees and factor lets it be compared exactly, without a tolerance.
        EXPECT_EQ(a[7], 120.0 * 0.017453292519943295);
    }
}

TEST(MainTowerSetUp, CameraIsSetOnTheFirstStepOnly) {
    Session s;
    // Two towers are loaded because the note that the camera has been set must belong to each
    // tower. If they shared it, the first tower's step would use it up and the second would get no
    // camera.
    s.Load(Tower("Pad1") + Tower("Pad2"));
    s.ClearTrace();
    // Five steps must still give one call each, and the time recorded with the call, 0.1 s, shows
    // that it came on the first of them.
    s.Step(0.1, 5);
    for (const char *name : {"Pad1", "Pad2"}) {
        std::vector<json> offset = s.Calls(name, "SetCameraOffset");
        std::vector<json> dir = s.Calls(name, "SetCameraDefaultDirection");
        ASSERT_EQ(offset.size(), 1u) << name;
        ASSERT_EQ(dir.size(), 1u) << name;
        EXPECT_EQ(offset[0]["args"][0], json::parse("[-17, 61, -13]"));
        EXPECT_EQ(dir[0]["args"][0], json::parse("[1, 0, 0]"));
        EXPECT_NEAR(offset[0]["t"].get<double>(), 0.1, 1e-9) << "on the first step";
    }
    // A save in the vessel's life does not ask for it again.
    s.host().ScenarioText();
    s.ClearTrace();
    s.Step(0.1, 2);
    EXPECT_TRUE(s.Calls("Pad1", "SetCameraOffset").empty());
}

// --- Ground elevation ------------------------------------------------------

struct ElevationCase {
    // The elevation asked for, in metres.
    double given;
    // What the tower must hold afterwards, the given value brought into the range 0.1 to 50. It
    // shows both in the ground points and in the saved line.
    double stored;
    // The expected return value. False means that the value had to be changed, not that it was
    // ignored: 75 gives false, yet the tower then stands at 50.
    bool taken;
};

class GroundElevation : public ::testing::TestWithParam<ElevationCase> {};

TEST_P(GroundElevation, IsClampedStoredAndTheTowerReGrounded) {
    const ElevationCase &c = GetParam();
    Session s;
    s.Load(Tower("Pad1"));
    s.Step(0.1);
    s.ClearTrace();
    EXPECT_EQ(s.SetGroundElevation("Pad1", c.given), c.taken);

    std::vector<json> td = s.Calls("Pad1", "SetTouchdownPoints");
    // One call for one change, also when the value was clamped, so there is no first attempt with
    // the value as given.
    ASSERT_EQ(td.size(), 1u);
    std::vector<double> y = PointHeights(td[0]);
    // The frame's origin lies above the ground by the elevation, so the ground points sit at minus
    // that value: 12 puts them at y -12. The upper four stay at 70 whatever the elevation.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(y[i], -c.stored);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(y[i], 70.0);

    // Re-grounded through the status record: landed, no orientation given.
    std::vector<json> calls = s.Calls("Pad1");
    std::vector<std::string> names;
    for (const json &r : calls) names.push_back(r["call"]);
    // The order matters as much as the names: the new points are in place before the ground
    // contact is asked for, and the status is read before it is written back. The joined string
    // also proves that no other call slips in.
    EXPECT_EQ(Joined(names), "SetTouchdownPoints GroundContact GetStatusEx DefSetStateEx ");
    double stored = 0;
    // The line is read back as a number, so this test does not depend on how many decimals the
    // save writes.
    ASSERT_EQ(sscanf(s.Line("Pad1", "G_ELEVATION").c_str(), "%lf", &stored), 1);
    EXPECT_DOUBLE_EQ(stored, c.stored);
}

// Both ends of the range count as inside, so 0.1 and 50 are taken unchanged, while 0.05 and 75
// just beyond them are moved to the nearer end and reported as not taken. A negative value ends at
// 0.1 as well.
INSTANTIATE_TEST_SUITE_P(Cases, GroundElevation,
                         ::testing::Values(ElevationCase{0.1, 0.1, true}, ElevationCase{50.0, 50.0, true},
                                           ElevationCase{12.0, 12.0, true}, ElevationCase{0.05, 0.1, false},
                                           ElevationCase{75.0, 50.0, false}, ElevationCase{-3.0, 0.1, false}),
    [](const ::testing::TestParamInfo<ElevationCase> &i) { return "Given" + testsupport::NumberName(i.param.given); });

TEST(GroundElevationInFlight, MovesThePointsWithoutTouchingTheStatus) {
    Session s;
    // At 7000 km from the centre of the Earth the vessel is some 600 km up, so it has no ground
    // contact and there is nothing to stand it on.
    s.Load(
        "Probe:Zelmar\\ZelmarGRVKtower1\n  STATUS Orbiting Earth\n  RPOS 7000000 0 0\n  RVEL 0 0 7500\nEND\n");
    s.ClearTrace();
    // The value still counts as taken and the points still move. Writing a landed status here
    // would tear a flying vessel out of its orbit.
    EXPECT_TRUE(s.SetGroundElevation("Probe", 20.0));
    EXPECT_EQ(s.Calls("Probe", "SetTouchdownPoints").size(), 1u);
    EXPECT_TRUE(s.Calls("Probe", "GetStatusEx").empty());
    EXPECT_TRUE(s.Calls("Probe", "DefSetStateEx").empty());
}

// --- Scenario lines --------------------------------------------------------

TEST(MainTowerScenario, NewTowerWritesItsLinesAfterTheDefaultOnes) {
    Session s;
    s.Load(Tower("Pad1"));
    std::string block = s.Block("Pad1");
    size_t status = block.find("STATUS");
    // The searches include the indent and the line end, so they fix the whole line and not just
    // its start. PLATFORM1 carries a third value, its rate, which the other two platforms do not
    // save.
    size_t p1 = block.find("  PLATFORM1 0 0.0000 0.0750\n");
    size_t p2 = block.find("  PLATFORM2 0 0.0000\n");
    size_t p3 = block.find("  PLATFORM3 0 0.0000\n");
    size_t el = block.find("  G_ELEVATION 6.0\n");
    size_t li = block.find("  LIGHTS 1\n");
    // These checks have to stop the test on failure, because the comparisons further down use the
    // positions found and npos is merely a very large number.
    ASSERT_NE(status, std::string::npos);
    ASSERT_NE(p1, std::string::npos) << block;
    ASSERT_NE(p2, std::string::npos) << block;
    ASSERT_NE(p3, std::string::npos) << block;
    ASSERT_NE(el, std::string::npos) << block;
    ASSERT_NE(li, std::string::npos) << block;
    EXPECT_LT(status, p1);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
    EXPECT_LT(p3, el);
    EXPECT_LT(el, li);
    // The LIGHTS line is 11 characters long with its indent and line end, so nothing may be left
    // from there on.
    EXPECT_EQ(block.substr(li + 11), "") << "the tower's lines come last";
}

struct LoadCase {
    // Says what the case is about and is repeated in the failure message.
    const char *what;
    // Whole scenario lines with indent and line end, put into the tower's block as they stand. An
    // empty string leaves the tower at its defaults.
    const char *lines;
    const char *keyword;
    // The values expected after the keyword. Platform lines normally show four decimals. If a
    // value in the line cannot be shown that way, being huge or a rate that would round to zero,
    // the numbers of that line are written with up to 17 significant digits instead.
    const char *saved;
};

class LoadedLines : public ::testing::TestWithParam<LoadCase> {};

// A value passes through reading, saving, reading and saving again. The second comparison catches
// a value whose written form reads back as something else, which a single save would hide.
TEST_P(LoadedLines, AreReadAsTheKeywordTableSays) {
    const LoadCase &c = GetParam();
    Session s;
    s.Load(Tower("Pad1", c.lines));
    EXPECT_EQ(s.Line("Pad1", c.keyword), c.saved) << c.what;
    // What was saved loads back to the same.
    s.Reload();
    EXPECT_EQ(s.Line("Pad1", c.keyword), c.saved) << c.what << " (reloaded)";
}

// Values are read from left to right and reading stops at the first that does not parse, so "3 x
// 0.9" sets the state alone and leaves the rate at 0.0750. A keyword matches by its beginning:
// "PLATFORM10 0.5" is taken as PLATFORM1 with state 0 and position 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedLines,
    ::testing::Values(
        LoadCase{"lower case keyword", "  platform2 3 0.4\n", "PLATFORM2", "3 0.4000"},
        LoadCase{"one value keeps the rest", "  PLATFORM1 1\n", "PLATFORM1", "1 0.0000 0.0750"},
        LoadCase{"unreadable values keep the rest", "  PLATFORM1 3 x 0.9\n", "PLATFORM1", "3 0.0000 0.0750"},
        LoadCase{"rate of platform 1", "  PLATFORM1 3 0.5 0.9\n", "PLATFORM1", "3 0.5000 0.9000"},
        LoadCase{"the later line wins", "  PLATFORM3 3 0.2\n  PLATFORM3 0 0.7\n", "PLATFORM3", "0 0.7000"},
        LoadCase{"four decimals", "  PLATFORM2 0 0.12346\n", "PLATFORM2", "0 0.1235"},
        LoadCase{"keyword followed by a digit", "  PLATFORM10 0.5\n", "PLATFORM1", "0 0.5000 0.0750"},
        LoadCase{"elevation above the range", "  G_ELEVATION 80\n", "G_ELEVATION", "50.0"},
        LoadCase{"elevation below the range", "  G_ELEVATION 0\n", "G_ELEVATION", "0.1"},
        LoadCase{"elevation in range", "  G_ELEVATION 17.25\n", "G_ELEVATION", "17.25"},
        LoadCase{"no elevation line", "", "G_ELEVATION", "6.0"},
        LoadCase{"lights off", "  LIGHTS 0\n", "LIGHTS", "0"},
        LoadCase{"lights switch kept as read", "  LIGHTS 7\n", "LIGHTS", "7"},
        LoadCase{"a state outside 0..3", "  PLATFORM3 -1 0.3\n", "PLATFORM3", "-1 0.3000"}),
    testsupport::ByWhat());

// Corrupt values: one that is not a number, or a rate that never brings a
// platform to an end, or a position that is not finite, leaves its member
// alone; a finite position beyond the travel is kept as read; huge values are
// written exactly.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, LoadedLines,
    ::testing::Values(
        LoadCase{"elevation not a number", "  G_ELEVATION nan\n", "G_ELEVATION", "6.0"},
        LoadCase{"elevation infinite", "  G_ELEVATION inf\n", "G_ELEVATION", "50.0"},
        LoadCase{"position and rate not numbers", "  PLATFORM1 0 nan nan\n", "PLATFORM1", "0 0.0000 0.0750"},
        LoadCase{"position not a number, rate read", "  PLATFORM1 3 -nan 0.9\n", "PLATFORM1", "3 0.0000 0.9000"},
        LoadCase{"negative rate", "  PLATFORM1 3 0.5 -0.1\n", "PLATFORM1", "3 0.5000 0.0750"},
        LoadCase{"zero rate", "  PLATFORM1 2 0.5 0\n", "PLATFORM1", "2 0.5000 0.0750"},
        LoadCase{"infinite rate", "  PLATFORM1 3 0.5 inf\n", "PLATFORM1", "3 0.5000 0.0750"},
        LoadCase{"position beyond the open end", "  PLATFORM3 -5 7\n", "PLATFORM3", "-5 7.0000"},
        LoadCase{"position before the closed end", "  PLATFORM2 2 -0.25\n", "PLATFORM2", "2 -0.2500"},
        LoadCase{"infinite position", "  PLATFORM2 2 inf\n", "PLATFORM2", "2 0.0000"},
        LoadCase{"negative infinite position, rate read", "  PLATFORM1 3 -inf 0.9\n", "PLATFORM1", "3 0.0000 0.9000"},
        LoadCase{"huge position written exactly, the rate kept", "  PLATFORM1 0 1e300 0.0750\n", "PLATFORM1",
                 "0 1.0000000000000001e+300 0.074999999999999997"},
        LoadCase{"huge rate written exactly", "  PLATFORM1 3 0.5 1e300\n", "PLATFORM1",
                 "3 0.5 1.0000000000000001e+300"},
        LoadCase{"a rate four decimals show as zero written exactly", "  PLATFORM1 3 0.5 0.00004\n", "PLATFORM1",
                 "3 0.5 4.0000000000000003e-05"},
        LoadCase{"the least rate four decimals show", "  PLATFORM1 3 0.5 0.00005\n", "PLATFORM1",
                 "3 0.5000 0.0001"},
        LoadCase{"a position too long for sixteen digits written exactly", "  PLATFORM2 1 1e12\n", "PLATFORM2",
                 "1 1000000000000"},
        LoadCase{"hexadecimal position and rate", "  PLATFORM1 3 0x1p-1 0X1P-4\n", "PLATFORM1", "3 0.5000 0.0625"},
        LoadCase{"hexadecimal elevation", "  G_ELEVATION 0x1.4p3\n", "G_ELEVATION", "10.0"},
        LoadCase{"elevation infinity spelt out", "  G_ELEVATION -Infinity\n", "G_ELEVATION", "0.1"},
        LoadCase{"elevation not a number with a payload", "  G_ELEVATION NAN(1)\n", "G_ELEVATION", "6.0"},
        LoadCase{"a state beyond int keeps the line", "  PLATFORM2 99999999999 0.5\n", "PLATFORM2", "0 0.0000"},
        LoadCase{"lights beyond int keep their switch", "  LIGHTS -99999999999\n", "LIGHTS", "1"}),
    testsupport::ByWhat());

// A rate below what "%1.4f" shows, as a saved scenario holds it: the saves
// keep it, and the platform still moves at it after reloads.
TEST(MainTowerScenario, ATinyLoadedRateSurvivesSaveAndReload) {
    // Binary mode keeps the line ends just as the fixture holds them.
    std::ifstream in(std::string(MAIN_TOWER_FIXTURES) + "/tiny-rate.scn", std::ios::binary);
    ASSERT_TRUE(in) << MAIN_TOWER_FIXTURES;
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function called text instead of reading the file.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Session s;
    s.LoadText(text);
    const std::string saved = s.Line("Pad1", "PLATFORM1");
    EXPECT_EQ(saved, "3 0.5 4.0000000000000003e-05");
    // Two rounds show that the written form is stable and does not drift a little with each save.
    for (int reload = 1; reload <= 2; ++reload) {
        s.Reload();
        EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), saved) << "reload " << reload;
    }
    // One long step moves the platform by 1000 x 0.00004 = 0.04, to 0.54. That is short of the
    // end, so the state must still be 3 afterwards.
    s.Step(1000.0);
    int state = -1;
    double pos = 0, rate = 0;
    ASSERT_EQ(std::sscanf(s.Line("Pad1", "PLATFORM1").c_str(), "%d %lf %lf", &state, &pos, &rate), 3);
    EXPECT_EQ(state, 3);
    EXPECT_NEAR(pos, 0.5 + 1000 * 4e-5, 1e-12) << "1000 s at the rate read";
    // This can be an exact comparison because 17 significant digits are enough to give back the
    // very same double.
    EXPECT_EQ(rate, 4e-5);
}

// A corrupt rate or position never leaves a moving platform short of an end.
TEST(MainTowerScenario, ACorruptLoadedRateStillBringsThePlatformToItsEnd) {
    Session s;
    // Each platform starts with a different bad value. The rate of -0.1 is dropped for the default
    // 0.075, nan leaves platform 2 at 0, and 7 is kept although it lies beyond the open end.
    s.Load(Tower("Pad1", "  PLATFORM1 3 0.5 -0.1\n  PLATFORM2 2 nan\n  PLATFORM3 3 7\n"));
    s.Step(1.0, 6);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "3 0.9500 0.0750") << "0.5 + 6 s at 0.075/s";
    EXPECT_EQ(s.Line("Pad1", "PLATFORM2"), "0 0.0000");
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "1 7.0000") << "Open at once, the position as read";
    // The first of these steps would go from 0.95 to 1.025 and is held at 1 with the state still
    // 3. The second finds the platform at its end and changes the state to 1, so a single step
    // would not do.
    s.Step(1.0, 2);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "1 1.0000 0.0750");
}

TEST(MainTowerScenario, OtherLinesGoToTheHostParser) {
    Session s;
    // PLATFORMS shares its first eight letters with the tower's own keywords but has no digit
    // after them, so it must not be claimed by the tower. CURSTATE has nothing in common with
    // them.
    s.Load(Tower("Pad1", "  PLATFORMS 1 0.5\n  CURSTATE 3\n"));
    std::vector<json> parsed = s.Calls("Pad1", "ParseScenarioLineEx");
    std::vector<std::string> lines;
    for (const json &p : parsed) lines.push_back(p["args"][0]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PLATFORMS 1 0.5"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CURSTATE 3"), lines.end());
    // Compares the first nine characters, the length of PLATFORM1, and requires them to differ in
    // each line passed on.
    for (const std::string &l : lines) EXPECT_NE(l.compare(0, 9, "PLATFORM1"), 0);
}

TEST(MainTowerScenario, AHugeLoadedValueNeverOverflowsTheLineBuffer) {
    Session s;
    // In fixed notation a number of this size has 301 digits before the decimal point, more than
    // the 256 characters checked below. The exponent form keeps the line short.
    s.Load(Tower("Pad1", "  PLATFORM1 3 0.25 1.5e300\n  PLATFORM3 0 -1e300\n"));
    std::string p1 = s.Line("Pad1", "PLATFORM1");
    std::string p3 = s.Line("Pad1", "PLATFORM3");
    EXPECT_LT(p1.size(), 256u);
    EXPECT_EQ(p1, "3 0.25 1.5000000000000001e+300") << "the rate is written exactly, the position too";
    EXPECT_EQ(p3, "0 -1.0000000000000001e+300");
    // The short form must lose nothing: read again, it has to give the identical line.
    s.Reload();
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), p1);
}

TEST(MainTowerScenario, LoadingShowsTheStateWithoutReGrounding) {
    Session s;
    // Each platform gets a state and position of its own, and the elevation differs from the
    // default 6, so a value shown from the wrong member would stand out.
    s.Load(Tower("Pad1", "  PLATFORM1 1 1.0 0.075\n  PLATFORM3 3 0.25\n  G_ELEVATION 9.5\n"));
    std::vector<json> calls = UntilPostCreation(s.Calls("Pad1"));
    std::vector<json> anim = s.Calls("Pad1", "SetAnimation");
    std::vector<json> td = s.Calls("Pad1", "SetTouchdownPoints");
    ASSERT_EQ(anim.size(), 6u);  // class caps, then after the lines
    // Indexes 0 to 2 belong to the class caps and show the defaults. The loaded positions follow
    // at 3 to 5, with platform 2 still at 0 because it has no line.
    EXPECT_EQ(anim[3]["args"][1], 1.0);
    EXPECT_EQ(anim[4]["args"][1], 0.0);
    EXPECT_EQ(anim[5]["args"][1], 0.25);
    // The class caps hand the points over at their start and at their end, and reading the
    // scenario adds the third call, which is the one with the loaded elevation.
    ASSERT_EQ(td.size(), 3u);
    EXPECT_EQ(PointHeights(td[2])[0], -9.5);
    for (const json &c : calls) {
        EXPECT_NE(c["call"], "DefSetStateEx");
        EXPECT_NE(c["call"], "LightEmitter::Activate") << "not before the last AddSpotLight";
        if (c["call"] == "AddSpotLight") break;
    }
}

// --- Platform drive --------------------------------------------------------

// The positions a platform's animation is set to, step by step.
std::vector<double> Positions(const Session &s, const std::string &vessel, unsigned anim) {
    // Keeps the calls whose first argument is the given id and collects the second, the position.
    // An empty result means that the platform was not touched since the trace was last cleared.
    std::vector<double> out;
    for (const json &c : s.Calls(vessel, "SetAnimation"))
        if (c["args"][0] == anim) out.push_back(c["args"][1]);
    return out;
}

// The animation id the host gave the platform (the trace must still hold
// the set-up).
unsigned AnimOf(const Session &s, const std::string &vessel, int platform) {
    // Ids are known solely from the recorded set-up, so tests fetch them before ClearTrace.
    // Anything but three creations throws, which is clearer than an index past the end.
    std::vector<json> anims = s.Calls(vessel, "CreateAnimation");
    if (anims.size() != 3) throw std::runtime_error("set-up not in the trace");
    // Platforms count from 0 here, so PLATFORM1 is index 0 and PLATFORM3 index 2.
    return anims[platform]["ret"];
}

// A finite position beyond the travel is shown as read, and the platform
// moving towards that end is declared at it on the first step.
TEST(PlatformDrive, ALoadedPositionBeyondTheTravelIsShownAsReadAndSettles) {
    Session s;
    s.Load(Tower("Pad1", "  PLATFORM2 2 -0.5\n  PLATFORM3 3 1.5\n"));
    unsigned a2 = AnimOf(s, "Pad1", 1), a3 = AnimOf(s, "Pad1", 2);
    // The last setting is the one made after the scenario lines, so it shows what was loaded and
    // not the default.
    EXPECT_EQ(Positions(s, "Pad1", a2).back(), -0.5);
    EXPECT_EQ(Positions(s, "Pad1", a3).back(), 1.5);
    s.ClearTrace();
    s.Step(1.0);
    // The state goes from 2 to 0, and for platform 3 from 3 to 1, but the number is left as it was
    // read. Pulling it to 0 or 1 would make the platform jump.
    EXPECT_EQ(s.Line("Pad1", "PLATFORM2"), "0 -0.5000");
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "1 1.5000");
    EXPECT_EQ(Positions(s, "Pad1", a2), std::vector<double>{-0.5});
    EXPECT_EQ(Positions(s, "Pad1", a3), std::vector<double>{1.5});
}

OverShip *Family(Session &s, const std::string &name) {
    OverShip *f = FamilyInterfaceOf(s.Handle(name));
    // A check that ends the test is not possible here, since gtest allows those just in functions
    // that return nothing. This one records the failure under the tower's name.
    EXPECT_NE(f, nullptr) << name;
    return f;
}

TEST(PlatformDrive, FamilyOpenRunsPlatform1FastAndDeclaresItOpenOnTheFourthStep) {
    Session s;
    s.Load(Tower("Pad1"));
    unsigned a1 = AnimOf(s, "Pad1", 0);
    // Through the family interface code 8 opens platform 1 at 0.9 per second instead of its usual
    // 0.075.
    Family(s, "Pad1")->Command(8);
    s.ClearTrace();
    s.Step(0.5, 3);
    // Half a second moves the platform by 0.45: 0.45, 0.9, then 1.35 held at 1. Reaching the end
    // and being declared open are separate steps, so after the third the state is still 3.
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "3 1.0000 0.9000");
    s.Step(0.5);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "1 1.0000 0.9000");
    std::vector<double> p = Positions(s, "Pad1", a1);
    ASSERT_EQ(p.size(), 4u) << "the animation is set on the step that declares it open too";
    EXPECT_NEAR(p[0], 0.45, 1e-12);
    EXPECT_NEAR(p[1], 0.9, 1e-12);
    EXPECT_EQ(p[2], 1.0);
    EXPECT_EQ(p[3], 1.0);
    s.ClearTrace();
    s.Step(0.5, 3);
    EXPECT_TRUE(s.Calls("Pad1", "SetAnimation").empty()) << "an open platform makes no call";
}

struct FamilyCase {
    // The codes are sent one after another, so a case can show how a later one changes what an
    // earlier one did.
    std::vector<int> codes;
    // The expected saved line of platform 1 with state, position and rate. The one for platform 2
    // has no rate.
    const char *p1;
    const char *p2;
};

class FamilyCommand : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyCommand, SetsStatesAndRatesOnly) {
    const FamilyCase &c = GetParam();
    Session s;
    // Both platforms start at half their travel with state 0. From there an opening and a closing
    // command each change the state visibly, and a position that moved too early would no longer
    // read 0.5.
    s.Load(Tower("Pad1", "  PLATFORM1 0 0.5 0.075\n  PLATFORM2 0 0.5\n"));
    s.ClearTrace();
    for (int code : c.codes) Family(s, "Pad1")->Command(code);
    EXPECT_TRUE(s.Calls("Pad1", "SetAnimation").empty()) << "positions wait for the next step";
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), c.p1);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM2"), c.p2);
    // Platform 3 does not answer to the codes tried here, including 19 and 20, which do move it as
    // internal commands.
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "0 0.0000");
}

// Codes 0 and 1 close platforms 2 and 1, 7 and 8 open them. The pair 8, 1 shows that closing puts
// the rate back from 0.9 to 0.075, so the fast rate does not outlast the opening. The last case
// must leave everything as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, FamilyCommand,
    ::testing::Values(FamilyCase{{0}, "0 0.5000 0.0750", "2 0.5000"},
                      FamilyCase{{1}, "2 0.5000 0.0750", "0 0.5000"},
                      FamilyCase{{7}, "0 0.5000 0.0750", "3 0.5000"},
                      FamilyCase{{8}, "3 0.5000 0.9000", "0 0.5000"},
                      FamilyCase{{8, 1}, "2 0.5000 0.0750", "0 0.5000"},
                      FamilyCase{{17, 18, 21, 19, 20, -1, 2, 9, 15}, "0 0.5000 0.0750", "0 0.5000"}),
    [](const ::testing::TestParamInfo<FamilyCase> &i) {
        // All codes go into the name because gtest needs a different name for each case, and {8}
        // and {8, 1} begin alike.
        std::string name = "Codes";
        for (int code : i.param.codes) name += "_" + testsupport::NumberName(code);
        return name;
    });

TEST(PlatformDrive, InternalCommandsSetTheirOwnPlatforms) {
    Session s;
    s.Load(Tower("Pad1", "  PLATFORM3 3 0.4\n"));
    // Sets the rate to 0.9 first, so that the next command has something to put back.
    Family(s, "Pad1")->Command(8);
    s.PlatformCommand("Pad1", 7, false);  // platform 1 opens at its own rate again
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "3 0.0000 0.0750");
    // The two numberings overlap but differ: 8 opens platform 1 when sent through the family and
    // platform 2 when sent as an internal command. Mixing them up would move the wrong platform
    // without any error.
    s.PlatformCommand("Pad1", 8, false);  // internal 8 is platform 2
    EXPECT_EQ(s.Line("Pad1", "PLATFORM2"), "3 0.0000");
    unsigned a3 = AnimOf(s, "Pad1", 2);
    s.ClearTrace();
    // With true as the last argument the platform skips the travel. State, position and animation
    // are set within the call, without waiting for a step.
    s.PlatformCommand("Pad1", 19, true);  // platform 3 closed at once
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "0 0.0000");
    EXPECT_EQ(Positions(s, "Pad1", a3), std::vector<double>{0.0});
    s.PlatformCommand("Pad1", 20, true);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "1 1.0000");
    s.PlatformCommand("Pad1", 1, true);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM2"), "0 0.0000");
    s.PlatformCommand("Pad1", 3, true);  // no such command
    s.ClearTrace();
    s.Step(1.0);
    // States 0 and 1 are at rest, so the step has nothing to show for a platform that was sent
    // straight to its end.
    EXPECT_EQ(Positions(s, "Pad1", a3), std::vector<double>{}) << "an instant end makes no later call";
}

TEST(PlatformDrive, Platform3OpensInFortyStepsOfOneSecond) {
    Session s;
    s.Load(Tower("Pad1", "  PLATFORM3 3 0\n"));
    unsigned a3 = AnimOf(s, "Pad1", 2);
    s.ClearTrace();
    // Platform 3 moves by 0.025 per second, so it is at 0.975 after 39 steps and at 1 after 40.
    s.Step(1.0, 40);
    std::vector<double> p = Positions(s, "Pad1", a3);
    ASSERT_EQ(p.size(), 40u);
    EXPECT_NEAR(p[0], 0.025, 1e-12);
    EXPECT_LT(p[38], 1.0);
    EXPECT_EQ(p[39], 1.0);
    // As with platform 1, the end is reached while the state is still 3, and it takes one more
    // step to declare it open.
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "3 1.0000");
    s.Step(1.0);
    EXPECT_EQ(s.Line("Pad1", "PLATFORM3"), "1 1.0000");
}

TEST(PlatformDrive, APlatformSavedHalfOpenGoesOnOpeningAfterAReload) {
    Session s;
    s.Load(Tower("Pad1"));
    Family(s, "Pad1")->Command(8);
    s.Step(0.5);
    // The first step gave 0.5 x 0.9 = 0.45, so this one is as long as the missing 0.05 takes at
    // 0.9 per second.
    s.Step(0.05 / 0.9);  // 0.5 of the travel
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "3 0.5000 0.9000");
    s.Reload();
    // The id is looked up after the reload, when the trace holds the set-up of the reloaded tower.
    unsigned a1 = AnimOf(s, "Pad1", 0);
    s.ClearTrace();
    s.Step(0.5);
    // The saved line held 0.5000 and 0.9000, so the position starts again from a clean 0.5 and
    // half a second adds 0.45. Had the rate been lost, the result would be 0.5375.
    EXPECT_EQ(Positions(s, "Pad1", a1), std::vector<double>{0.95});
}

TEST(PlatformDrive, APausedStepStillShowsMovingPlatforms) {
    Session s;
    // Platform 3 has a state outside 0 to 3. It is not at rest, so it is shown on each step, but
    // it has no direction and keeps its position.
    s.Load(Tower("Pad1", "  PLATFORM2 2 0.6\n  PLATFORM3 5 0.2\n"));
    unsigned a[3] = {AnimOf(s, "Pad1", 0), AnimOf(s, "Pad1", 1), AnimOf(s, "Pad1", 2)};
    s.ClearTrace();
    // A step of length zero moves nothing, yet the animation is still set for platforms that are
    // not at rest. Platform 1 is closed and gets no call.
    s.Step(0.0);
    EXPECT_EQ(Positions(s, "Pad1", a[1]), std::vector<double>{0.6});
    EXPECT_EQ(Positions(s, "Pad1", a[2]), std::vector<double>{0.2});
    EXPECT_TRUE(Positions(s, "Pad1", a[0]).empty());
}

// --- Two towers ------------------------------------------------------------

TEST(TwoTowers, KeepTheirOwnElevationsPlatformsAndLights) {
    Session s;
    // The towers differ in each value checked below, so a member shared between them would show up
    // in one of the two.
    s.Load(Tower("Pad1", "  G_ELEVATION 12\n  PLATFORM1 3 0.5 0.9\n  LIGHTS 0\n") +
               Tower("Pad2", "  PLATFORM3 2 1.0\n"),
           towertest::DUSK_MJD + 0.02);  // the Sun below the horizon
    s.ClearTrace();
    // One second in all. Platform 1 of Pad1 would go from 0.5 to 1.4 and is held at 1, still in
    // state 3. Platform 3 of Pad2 closes by 0.025, from 1 to 0.975.
    s.Step(0.5, 2);
    s.SetGroundElevation("Pad2", 20.0);
    EXPECT_EQ(s.Line("Pad1", "G_ELEVATION"), "12.0");
    EXPECT_EQ(s.Line("Pad2", "G_ELEVATION"), "20.0");
    EXPECT_EQ(s.Line("Pad1", "PLATFORM1"), "3 1.0000 0.9000");
    EXPECT_EQ(s.Line("Pad2", "PLATFORM1"), "0 0.0000 0.0750");
    EXPECT_EQ(s.Line("Pad2", "PLATFORM3"), "2 0.9750");
    EXPECT_EQ(s.Line("Pad1", "LIGHTS"), "0");
    // The night switched on only the lights of the tower whose switch is on.
    EXPECT_TRUE(s.Calls("Pad1", "LightEmitter::Activate").empty());
    // Two steps were made but each light was switched once, since a lamp that already burns is not
    // switched again.
    EXPECT_EQ(s.Calls("Pad2", "LightEmitter::Activate").size(), 6u);
    // Each hands the host its own ground points from the one shared table.
    std::vector<json> td = s.Calls("Pad2", "SetTouchdownPoints");
    ASSERT_EQ(td.size(), 1u);
    EXPECT_EQ(PointHeights(td[0])[0], -20.0);
    // Pad2 has just put -20 into the points. Setting Pad1 to the value it already has must hand
    // over -12, so the heights have to be filled in afresh before each call.
    s.SetGroundElevation("Pad1", 12.0);
    EXPECT_EQ(PointHeights(s.Calls("Pad1", "SetTouchdownPoints").back())[0], -12.0);
}

// --- Night lights ----------------------------------------------------------

// Steps of dt from a scenario and returns the time of the step at which the
// tower's lights were switched on (all six together), or -1.
double LightsOnAt(Session &s, const std::string &tower, double dt, int steps, double *elevBefore,
                  double *elevAt) {
    // The elevation before the first step, needed in case the lights come on at once.
    double before = s.host().SunElevationDeg(s.Handle(tower));
    for (int i = 0; i < steps; ++i) {
        // Cleared before each step, so that a call found afterwards can be tied to that step.
        s.ClearTrace();
        s.Step(dt);
        std::vector<json> on = s.Calls(tower, "LightEmitter::Activate");
        double now = s.host().SunElevationDeg(s.Handle(tower));
        // The lights have to change together, hence six calls, each one switching on. The two
        // elevations are written here alone. When the lights never come on, the caller's variables
        // keep their values.
        if (!on.empty()) {
            EXPECT_EQ(on.size(), 6u);
            for (const json &c : on) EXPECT_EQ(c["args"][0], true);
            *elevBefore = before;
            *elevAt = now;
            return s.host().SimTime();
        }
        // The elevation after this step is the one before the next, so on success the two values
        // enclose the moment of switching.
        before = now;
    }
    return -1;
}

// The values of the tower's light switch calls since the last ClearTrace,
// in order.
std::vector<bool> Switched(const Session &s, const std::string &tower) {
    // One entry for each light and call, so switching the whole tower once gives six equal values
    // and a repeated switch would give twelve.
    std::vector<bool> out;
    for (const json &c : s.Calls(tower, "LightEmitter::Activate")) out.push_back(c["args"][0].get<bool>());
    return out;
}

// A system whose star is not called "Sun": the sun counts as low, so the
// lights burn whenever the switch is on, by day too, and go off with it.
TEST(NightLights, WithoutASunTheyBurnWhileTheSwitchIsOn) {
    Session s;
    char date[64];
    // Ten decimals of a day are about 9 microseconds, so the text form does not shift the Sun
    // noticeably.
    snprintf(date, sizeof date, "%.10f", towertest::NOON_MJD);  // when Sol's Sun is high
    s.LoadText("BEGIN_ENVIRONMENT\n  System Alpha\n  Date MJD " + std::string(date) +
               "\nEND_ENVIRONMENT\n\nBEGIN_SHIPS\n" + Tower("Pad1") + Tower("Pad2", "  LIGHTS 0\n") +
               "END_SHIPS\n");
    s.ClearTrace();
    // Three steps, so that a tower which switched on again at each one would show 18 calls instead
    // of six.
    s.Step(1.0, 3);
    std::vector<json> lookups = s.Calls("Pad1", "oapiGetObjectByName");
    // The star is looked up anew on each step, also after a search that found nothing.
    ASSERT_EQ(lookups.size(), 3u);
    EXPECT_TRUE(lookups[0]["ret"].is_null()) << "no body is called Sun";
    EXPECT_EQ(Switched(s, "Pad1"), std::vector<bool>(6, true)) << "on at the first step, once";
    EXPECT_TRUE(Switched(s, "Pad2").empty());
    s.ClearTrace();
    s.EnableLights("Pad1", 0);
    // Six values cover the call and the step together: the switch turned the lights off and the
    // step did not repeat it.
    s.Step(1.0);
    EXPECT_EQ(Switched(s, "Pad1"), std::vector<bool>(6, false));
}

TEST(NightLights, TheBundledDemoSwitchesThemOnAtTheStepTheSunSinksBelowThreeDegrees) {
    Session s;
    s.LoadNamed("Zelmar/Demo");
    double before = 0, at = 0;
    // Steps of one second place the switching to the second, and 900 of them allow a quarter of an
    // hour for it.
    double t = LightsOnAt(s, "Pad39A", 1.0, 900, &before, &at);
    // A result of -1 means that the lights stayed off, and then the elevations compared below were
    // not filled in.
    ASSERT_GT(t, 0) << "the lights never came on";
    // The limit is 3 degrees: at or above it after the previous step, below it after this one. The
    // comparison is therefore strict on the lower side.
    EXPECT_GE(before, 3.0);
    EXPECT_LT(at, 3.0);
    // Going from 4.8 to 3 degrees is 1.8 degrees. The sky turns by a quarter of a degree a minute
    // at most, so this takes at least 432 s, which lies inside the two bounds.
    EXPECT_GT(t, 300.0);  // the Sun starts 4.8 deg high
    EXPECT_LT(t, 600.0);
    s.ClearTrace();
    s.Step(1.0, 30);
    EXPECT_TRUE(s.Calls("Pad39A", "LightEmitter::Activate").empty()) << "switched only on a change";
}

TEST(NightLights, StayOffByDayAndWithTheSwitchOff) {
    Session s;
    // Day keeps the default switch, on, and is held dark by the high Sun. Off has neither reason
    // to burn.
    s.Load(Tower("Day") + Tower("Off", "  LIGHTS 0\n"), towertest::NOON_MJD);
    // The set-up switches each light off once, and those calls must not be counted as changes.
    s.ClearTrace();
    s.Step(1.0, 20);
    EXPECT_TRUE(s.Calls("Day", "LightEmitter::Activate").empty());
    EXPECT_TRUE(s.Calls("Off", "LightEmitter::Activate").empty());
}

TEST(NightLights, SwitchAtNightFollowsTheLastSunTest) {
    Session s;
    s.Load(Tower("Pad1", "  LIGHTS 7\n") + Tower("Pad2", "  LIGHTS 0\n"), towertest::DUSK_MJD + 0.02);
    // A new tower at night shows its lights off until its first step.
    std::vector<json> setUp = s.Calls("Pad1", "LightEmitter::Activate");
    // Set-up does not test the sun, so even with the switch on the lights are handed over dark.
    // The first step is what turns them on.
    ASSERT_EQ(setUp.size(), 6u);
    for (const json &c : setUp) EXPECT_EQ(c["args"][0], false);
    s.ClearTrace();
    s.Step(1.0);
    EXPECT_EQ(Switched(s, "Pad1"), std::vector<bool>(6, true)) << "7 counts as on";
    EXPECT_TRUE(s.Calls("Pad2", "LightEmitter::Activate").empty());

    s.ClearTrace();
    s.EnableLights("Pad1", 0);
    // No step is made in between, so the switch acts on the lights itself.
    EXPECT_EQ(Switched(s, "Pad1"), std::vector<bool>(6, false));
    EXPECT_EQ(s.Line("Pad1", "LIGHTS"), "0");
    s.ClearTrace();
    s.EnableLights("Pad1", 5);
    EXPECT_EQ(Switched(s, "Pad1"), std::vector<bool>(6, true)) << "on at once: the sun was low";
    // EnableLights stores 1 for a value other than 0, so 5 is saved as 1. A number read from a
    // scenario is kept as it is, which is why a loaded 7 is saved as 7.
    EXPECT_EQ(s.Line("Pad1", "LIGHTS"), "1");

    // Pad2 never tested the sun: turning it on waits for the next step.
    // The switch applies the last test (not low) to all six at once.
    s.ClearTrace();
    // While the switch was off the steps left the sun untested, so the tower still holds its
    // starting answer, not low.
    s.EnableLights("Pad2", 1);
    std::vector<json> stillOff = s.Calls("Pad2", "LightEmitter::Activate");
    ASSERT_EQ(stillOff.size(), 6u);
    for (const json &c : stillOff) EXPECT_EQ(c["args"][0], false);
    s.ClearTrace();
    // Now that the switch is on, this step tests the sun, finds it low and lights all six.
    s.Step(1.0);
    std::vector<json> on = s.Calls("Pad2", "LightEmitter::Activate");
    ASSERT_EQ(on.size(), 6u);
    for (const json &c : on) EXPECT_EQ(c["args"][0], true);
}

// --- What the host shows ---------------------------------------------------

// The turn of every animated group of the tower [deg], by group number.
std::map<int, double> GroupAngles(Session &s, const std::string &tower) {
    // Keyed by group number, so tests can ask for a single group. The animated groups all have to
    // turn about the vertical axis, or the angle alone would not describe their pose.
    std::map<int, double> out;
    json pose = s.host().Pose(tower);
    for (const json &g : pose["groups"]) {
        EXPECT_EQ(g["axis"], json::parse("[0, 1, 0]"));
        out[g["group"]] = g["angle_deg"];
    }
    return out;
}

// The pose is read straight after loading, without a step, so this also shows that the loaded
// positions reach the mesh. The turn follows the position evenly: half of 92.5 degrees is 46.25.
TEST(MainTowerPose, OpenPlatformsTurnThroughTheirFullAngles) {
    struct Case {
        const char *lines;
        double p1, p2, p3;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"  PLATFORM1 1 1\n  PLATFORM2 1 1\n  PLATFORM3 1 1\n", 92.5, 92.5, 128},
        {"  PLATFORM1 3 0.5\n  PLATFORM2 2 0.5\n", 46.25, 46.25, 0},
    };
    for (const Case &c : cases) {
        Session s;
        s.Load(Tower("Pad1", c.lines));
        std::map<int, double> angles = GroupAngles(s, "Pad1");
        int seen = 0;
        for (const auto &[group, angle] : angles) {
            // Groups outside the platforms' range are not judged here.
            if (group < 821 || group > 952) continue;
            ++seen;
            // Groups 821 to 868 belong to platform 1, 869 to 919 to platform 2 and 920 to 952 to
            // platform 3: 48 + 51 + 33 = 132. The count below fails if one of them is not
            // animated, which the angle check could not notice.
            double expected = group <= 868 ? c.p1 : group <= 919 ? c.p2 : c.p3;
            EXPECT_NEAR(angle, expected, 1e-4) << "group " << group << " of " << c.lines;
        }
        EXPECT_EQ(seen, 132) << "every platform group is animated";
    }
}

TEST(MainTowerPose, PlatformsOpenedThroughTheFamilyStandOpen) {
    Session s;
    // Platform 3 is set opening by its scenario line, as the family codes used below do not reach
    // it.
    s.Load(Tower("Pad1", "  PLATFORM3 3 0\n"));
    OverShip *tower = FamilyInterfaceOf(s.Handle("Pad1"));
    ASSERT_NE(tower, nullptr);
    tower->Command(TWC_PLATFORM1_OPEN);
    tower->Command(TWC_PLATFORM2_OPEN);
    // Platform 3 needs 40 seconds to arrive and one more step to be declared open.
    s.Step(1.0, 41);
    std::map<int, double> angles = GroupAngles(s, "Pad1");
    // The groups asked for are at the edges of the platforms' ranges. A group missing from the map
    // would read as 0 degrees and fail the check.
    EXPECT_NEAR(angles[821], 92.5, 1e-4);
    EXPECT_NEAR(angles[919], 92.5, 1e-4);
    EXPECT_NEAR(angles[952], 128.0, 1e-4);
}

TEST(MainTowerPrint, ShowsTheSetUpOfLoadedAndCreatedTowers) {
    Session s;
    s.Load(Tower("Pad1"));
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    // As with every status request of this version, the number has to be set before the call.
    status.version = 2;
    s.host().Interface(s.Handle("Pad1"))->GetStatusEx(&status);
    ASSERT_TRUE(s.host().CreateVessel("Pad2", "Zelmar\\ZelmarGRVKtower1", status));
    for (const char *name : {"Pad1", "Pad2"}) {
        json d = s.host().Describe(name);
        EXPECT_EQ(d["size"], 50.0) << name;
        EXPECT_EQ(d["empty_mass"], 1.0e6);
        EXPECT_EQ(d["friction"], json::parse("[1000000.0, 1000000.0]"));
        EXPECT_EQ(d["status"], "landed");
        // The height is that of the frame's origin, which equals the elevation. The ground points
        // at y -6 then touch the ground.
        EXPECT_NEAR(d["position"]["height"].get<double>(), 6.0, 1e-6) << "frame 6 m above the ground";
        ASSERT_EQ(d["touchdown"].size(), 8u);
        EXPECT_EQ(d["touchdown"][0]["pos"], json::parse("[-20, -6, -20]"));
        ASSERT_EQ(d["meshes"].size(), 1u);
        EXPECT_EQ(d["meshes"][0]["name"], "Zelmar\\ZelmarGRVK_tower_1");
        EXPECT_EQ(d["meshes"][0]["visibility"], 3);
        ASSERT_EQ(d["animations"].size(), 3u);
        ASSERT_EQ(d["lights"].size(), 6u);
        // No step has been made yet, so the lights are still off as the set-up left them.
        for (const json &l : d["lights"]) EXPECT_EQ(l["active"], false);
        ASSERT_EQ(d["attachments"].size(), 1u);
        EXPECT_EQ(d["attachments"][0]["id"], "TWR2");
        EXPECT_EQ(d["attachments"][0]["toparent"], false);
        // The tower is the parent of this attachment. The name of what hangs on it is built from
        // the tower's own, so two towers side by side each hold their own.
        EXPECT_EQ(d["attachments"][0]["attached"], std::string(name) + "_t2");
    }
}

TEST(MainTowerPrint, ANewElevationStandsTheTowerThereWhereItStood) {
    Session s;
    s.Load(Tower("Pad1"));
    s.Step(0.1);
    // Taken before the change as a copy, to compare with the position after the tower was stood up
    // anew.
    json before = s.host().Describe("Pad1")["position"];
    ASSERT_TRUE(s.SetGroundElevation("Pad1", 12.0));
    json after = s.host().Describe("Pad1")["position"];
    // The height follows the elevation from 6 to 12. Longitude, latitude and heading must come
    // through unchanged, because the status is read from the host and handed back rather than
    // built from nothing.
    EXPECT_NEAR(after["height"].get<double>(), 12.0, 1e-6);
    EXPECT_NEAR(after["longitude"].get<double>(), before["longitude"].get<double>(), 1e-9);
    EXPECT_NEAR(after["latitude"].get<double>(), before["latitude"].get<double>(), 1e-9);
    EXPECT_NEAR(after["heading"].get<double>(), before["heading"].get<double>(), 1e-9);
    EXPECT_EQ(s.host().Describe("Pad1")["status"], "landed");
}

}  // namespace
