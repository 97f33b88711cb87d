// The mobile tower module run by the stand-in host: set-up, the rail drive's
// worked moves as its parent hears them, placements, the platforms and the
// scenario lines through save and load, the rig's stages, and parents that go
// away or are of another kind.
//
// The parent is a recording family vessel (RecordingParent.cpp) that logs
// every family call it gets; a foreign parent (ForeignParent.cpp) is a vessel
// of another kind. Both live in a test install tree beside the real modules.
#include "Host.h"
#include "session/context.h"

#include "frame/FamilyCodes.h"
#include "frame/OverShip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

const char PAD[] = "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\n";

std::string Ship(const std::string &name, const std::string &cls, const std::string &lines = "") {
    return name + ":" + cls + "\n" + PAD + lines + "END\n";
}
std::string Mobile(const std::string &name, const std::string &lines = "") {
    return Ship(name, "Zelmar\\ZelmarGRVKtower2", lines);
}
std::string Recorder(const std::string &name) { return Ship(name, "RecordingParent"); }

// A family call that reached a recording parent.
struct Notice {
    std::string parent;
    double t;
    std::string op;  // "Command" or "CommandValue"
    int code;
    double value;
};

class MobileSession {
public:
    MobileSession() {
        char pattern[] = "/tmp/zelmar-mobile-tower-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
        dir = pattern;
        const std::string root = ZELMAR_ROOT, modules = MOBILE_TEST_MODULES;
        Run("mkdir -p '" + dir + "/Modules' '" + dir + "/Config' '" + dir + "/Scenarios'");
        Run("ln -s '" + root + "/Modules/ZelmarGRVKtower2.so' '" + root + "/Modules/ZelmarGRVKtower.so' '" +
            modules + "/RecordingParent.so' '" + modules + "/ForeignParent.so' '" + dir + "/Modules/'");
        Run("ln -s '" + root + "/Config/Vessels' '" + dir + "/Config/Vessels'");
        Run("ln -s '" + root + "/Meshes' '" + dir + "/Meshes'");
        std::ofstream(dir + "/Config/RecordingParent.cfg") << "ClassName = RecordingParent\nModule = RecordingParent\n";
        std::ofstream(dir + "/Config/ForeignParent.cfg") << "ClassName = ForeignParent\nModule = ForeignParent\n";
        host.reset(new hostsim::Host(dir));
        host->SetTraceStream(&trace);
    }
    ~MobileSession() {
        host->SetTraceStream(nullptr);
        host.reset();
        Run("rm -rf '" + dir + "'");
    }

    void Load(const std::string &ships) {
        std::string path = dir + "/Scenarios/case" + std::to_string(++count) + ".scn";
        std::ofstream(path) << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.7083333333\nEND_ENVIRONMENT\n\n"
                               "BEGIN_SHIPS\n"
                            << ships << "END_SHIPS\n";
        host->LoadScenario(path);
    }

    // Saves, then loads the saved file in a new session of the same tree.
    void SaveAndReload() {
        std::string path = dir + "/Scenarios/saved" + std::to_string(++count) + ".scn";
        host->SaveScenario(path);
        host->SetTraceStream(nullptr);
        host.reset();  // one host at a time
        host.reset(new hostsim::Host(dir));
        host->SetTraceStream(&trace);
        logMark = 0;
        host->LoadScenario(path);
    }

    hostsim::Host &Host() { return *host; }
    void Step(double dt, int n = 1) {
        for (int i = 0; i < n; ++i) host->Step(dt);
    }

    // Family calls made as another vessel of the family would make them.
    void Command(const std::string &vessel, int code) {
        OBJHANDLE h = host->FindVessel(vessel);
        host::VesselScope scope(h);
        OverShip *v = FamilyInterfaceOf(h);
        ASSERT_NE(v, nullptr) << vessel;
        v->Command(code);
    }
    void CommandEx(const std::string &vessel, int smooth, unsigned code) {
        OBJHANDLE h = host->FindVessel(vessel);
        host::VesselScope scope(h);
        OverShip *v = FamilyInterfaceOf(h);
        ASSERT_NE(v, nullptr) << vessel;
        v->CommandEx(smooth, code);
    }

    // The family calls the recording parents got since the last Mark.
    std::vector<Notice> Notices(const std::string &parent = "") const {
        std::vector<Notice> out;
        const std::vector<std::string> &lines = host->LogLines();
        for (size_t i = logMark; i < lines.size(); ++i) {
            size_t at = lines[i].find("parent ");
            if (at == std::string::npos) continue;
            std::istringstream in(lines[i].substr(at + 7));
            Notice n{};
            std::string t;
            in >> n.parent >> t >> n.op >> n.code;
            n.t = std::atof(t.c_str() + 2);
            if (n.op == "CommandValue") in >> n.value;
            if (parent.empty() || n.parent == parent) out.push_back(n);
        }
        return out;
    }
    void Mark() {
        logMark = host->LogLines().size();
        trace.str("");
        trace.clear();
    }

    // Trace records of one vessel's code since the last Mark.
    std::vector<json> Calls(const std::string &vessel) const {
        std::vector<json> out;
        std::istringstream in(trace.str());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            json r = json::parse(line);
            if (r["vessel"].is_string() && r["vessel"] == vessel) out.push_back(r);
        }
        return out;
    }

    // The value text of a saved line of a vessel's block.
    std::string SavedLine(const std::string &vessel, const std::string &keyword) {
        std::istringstream in(host->ScenarioText());
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!inside) {
                inside = line.compare(0, vessel.size() + 1, vessel + ":") == 0;
                continue;
            }
            if (line == "END") break;
            size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos && line.compare(start, keyword.size() + 1, keyword + " ") == 0)
                return line.substr(start + keyword.size() + 1);
        }
        return "";
    }

private:
    static void Run(const std::string &cmd) {
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("failed: " + cmd);
    }

    std::string dir;
    std::unique_ptr<hostsim::Host> host;
    std::ostringstream trace;
    size_t logMark = 0;
    int count = 0;
};

// ---------------------------------------------------------------------------
// Set-up

TEST(MobileTowerSetUp, TwoTowersShareTheTableAndHaveTheirOwnPointsAndRigs) {
    MobileSession s;
    s.Load(Mobile("A_t2") + Mobile("B_t2"));
    for (const char *name : {"A_t2", "B_t2"}) {
        SCOPED_TRACE(name);
        json d = s.Host().Describe(name);
        EXPECT_EQ(d["size"], 50.0);
        EXPECT_EQ(d["empty_mass"], 1.0e6);
        EXPECT_EQ(d["enable_focus"], false);
        EXPECT_EQ(d["friction"], json::array({1.0e6, 1.0e6}));
        const double td[8][3] = {{20, -20, -6}, {-20, -20, -6}, {0, 20, -6},  {20, 20, -6},
                                 {20, -20, 30}, {-20, -20, 30}, {-20, 20, 30}, {20, 20, 30}};
        ASSERT_EQ(d["touchdown"].size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const json &p = d["touchdown"][i];
            EXPECT_EQ(p["pos"], json::array({td[i][0], td[i][1], td[i][2]})) << i;
            EXPECT_EQ(p["stiffness"], 1.0e9);
            EXPECT_EQ(p["damping"], 1.0e7);
            EXPECT_EQ(p["mu"], 3.0);
            EXPECT_EQ(p["mu_lng"], 0.0);
        }
        ASSERT_EQ(d["attachments"].size(), 1u);
        const json &a = d["attachments"][0];
        EXPECT_EQ(a["id"], "TWR1");
        EXPECT_EQ(a["toparent"], true);
        EXPECT_EQ(a["position"], json::array({0.0, 0.0, 0.0}));
        EXPECT_EQ(a["direction"], json::array({0.0, 0.0, 1.0}));
        EXPECT_EQ(a["rotation"], json::array({0.0, 1.0, 0.0}));
        ASSERT_EQ(d["meshes"].size(), 1u);
        EXPECT_EQ(d["meshes"][0]["name"], "Zelmar\\ZelmarGRVK_tower_2");
        ASSERT_EQ(d["animations"].size(), 1u);
        EXPECT_EQ(d["animations"][0]["components"], 46);
        EXPECT_EQ(d["animations"][0]["state"], 0.0);
    }
}

// ---------------------------------------------------------------------------
// Rail drive as the parent hears it

// The positions a parent was told, one per step, and the milestones of the
// move read from them (speeds are position changes per step).
struct HeardMove {
    std::vector<double> positions;
    double cruiseAt = -1, cruisePos = 0, slowAt = -1, slowPos = 0, approachAt = -1, approachPos = 0;
    std::vector<double> stops;  // times of TWC_RAIL_STOPPED
    bool oneReportPerStep = true;
    double lastBeforeStop = 0;
};

HeardMove Hear(const std::vector<Notice> &notices, double t0, double dt) {
    HeardMove m;
    double prevPos = NAN, prevSpeed = 0, prevT = t0;
    for (const Notice &n : notices) {
        if (n.op == "Command" && n.code == TWC_RAIL_STOPPED) {
            m.stops.push_back(n.t - t0);
            continue;
        }
        if (n.op != "CommandValue" || n.code != TWV_RAIL_POSITION) continue;
        if (!std::isnan(prevPos)) {
            if (std::fabs(n.t - prevT - dt) > dt / 10) m.oneReportPerStep = false;
            const double speed = std::fabs(n.value - prevPos) / dt;
            const double t = n.t - t0;
            if (m.stops.empty()) m.lastBeforeStop = prevPos;
            if (m.cruiseAt < 0 && std::fabs(speed - 1.75) < 1e-6) {
                m.cruiseAt = t;
                m.cruisePos = n.value;
            } else if (m.cruiseAt >= 0 && m.slowAt < 0 && speed < prevSpeed - 1e-6) {
                m.slowAt = t;
                m.slowPos = n.value;
            } else if (m.slowAt >= 0 && m.approachAt < 0 && std::fabs(speed - 0.1) < 1e-6) {
                m.approachAt = t;
                m.approachPos = n.value;
            }
            prevSpeed = speed;
        }
        prevPos = n.value;
        prevT = n.t;
        m.positions.push_back(n.value);
    }
    return m;
}

struct HostMove {
    const char *name;
    const char *start;  // CURSTATE of the loaded tower
    unsigned code;
    double target;
    double cruiseAt, cruisePos, slowAt, slowPos, approachAt, approachPos, stopAt;
};

class WorkedMovesThroughTheHost : public ::testing::TestWithParam<HostMove> {};

TEST_P(WorkedMovesThroughTheHost, ParentHearsEveryPositionAndOneStop) {
    const HostMove &w = GetParam();
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2", std::string("  CURSTATE ") + w.start + "\n"));
    s.Step(0.02);
    // Found on the first step, the parent is told the position at once.
    std::vector<Notice> first = s.Notices("P");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].op, "CommandValue");
    EXPECT_EQ(first[0].code, TWV_RAIL_POSITION);
    EXPECT_EQ(first[0].value, w.target == 300 ? 0.0 : 300.0);

    s.Mark();
    const double t0 = s.Host().SimTime();
    s.CommandEx("P_t2", 1, w.code);
    s.Step(0.02, 12000);
    HeardMove m = Hear(s.Notices("P"), t0, 0.02);
    EXPECT_NEAR(m.cruiseAt, w.cruiseAt, 0.05);
    EXPECT_NEAR(m.cruisePos, w.cruisePos, 0.05);
    EXPECT_NEAR(m.slowAt, w.slowAt, 0.05);
    EXPECT_NEAR(m.slowPos, w.slowPos, 0.1);
    EXPECT_NEAR(m.approachAt, w.approachAt, 0.05);
    EXPECT_NEAR(m.approachPos, w.approachPos, 0.05);
    ASSERT_EQ(m.stops.size(), 1u);
    EXPECT_NEAR(m.stops[0], w.stopAt, 0.05);
    EXPECT_TRUE(m.oneReportPerStep);
    ASSERT_FALSE(m.positions.empty());
    EXPECT_EQ(m.positions.back(), w.target);
    // The parent has moved its point there, and carries the tower.
    json p = s.Host().Describe("P");
    EXPECT_EQ(p["attachments"][0]["position"], json::array({0.0, 0.0, w.target}));
    EXPECT_EQ(p["attachments"][0]["attached"], "P_t2");
}

INSTANTIATE_TEST_SUITE_P(
    MobileTower, WorkedMovesThroughTheHost,
    ::testing::Values(HostMove{"ServiceToLaunch", "0 0 0 0", TWC_RAIL_LAUNCH, 300, 17.5, 15.3, 169.9, 282.0, 186.4,
                               297.3, 213.6},
                      HostMove{"LaunchToFarthest", "300 300 300 0", TWC_RAIL_FARTHEST, 410, 17.5, 315.3, 61.3, 392.0,
                               77.8, 407.3, 105.1}),
    [](const ::testing::TestParamInfo<HostMove> &i) { return std::string(i.param.name); });

TEST(MobileTowerRail, ReversalAt100mArrivesBackAtServiceStation125_7sLater) {
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2"));
    s.CommandEx("P_t2", 1, TWC_RAIL_LAUNCH);
    double pos = 0;
    for (int i = 0; i < 10000 && pos < 100.0; ++i) {
        s.Mark();
        s.Step(0.02);
        for (const Notice &n : s.Notices("P"))
            if (n.op == "CommandValue") pos = n.value;
    }
    ASSERT_GE(pos, 100.0);
    s.Mark();
    const double t0 = s.Host().SimTime();
    s.Command("P_t2", TWC_RAIL_SERVICE);
    s.Step(0.02, 8000);
    HeardMove m = Hear(s.Notices("P"), t0, 0.02);
    ASSERT_EQ(m.stops.size(), 1u);  // none at the turn
    EXPECT_NEAR(m.stops[0], 125.7, 0.05);
    EXPECT_EQ(m.positions.back(), 0.0);
    double farthest = 0;
    for (double p : m.positions) farthest = std::max(farthest, p);
    EXPECT_NEAR(farthest, 115.3, 0.1);
}

TEST(MobileTowerRail, OneSecondStepsEndAfter212sByPassingTheTarget) {
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2"));
    s.Step(1.0);
    s.Mark();
    const double t0 = s.Host().SimTime();
    s.CommandEx("P_t2", 1, TWC_RAIL_LAUNCH);
    s.Step(1.0, 300);
    HeardMove m = Hear(s.Notices("P"), t0, 1.0);
    ASSERT_EQ(m.stops.size(), 1u);
    EXPECT_NEAR(m.stops[0], 212.0, 1e-6);
    EXPECT_EQ(m.positions.back(), 300.0);
    // The step before the end was still more than the tolerance short.
    EXPECT_LT(m.lastBeforeStop, 300.0 - 0.01);
}

TEST(MobileTowerRail, PlacementTellsTheParentBeforeTheCallReturnsAndNothingAfter) {
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2"));
    s.Step(0.02);
    s.Mark();
    s.CommandEx("P_t2", 0, TWC_RAIL_LAUNCH);
    std::vector<Notice> n = s.Notices("P");
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].op, "CommandValue");
    EXPECT_EQ(n[0].code, TWV_RAIL_POSITION);
    EXPECT_EQ(n[0].value, 300.0);
    EXPECT_EQ(n[1].op, "Command");
    EXPECT_EQ(n[1].code, TWC_RAIL_STOPPED);
    s.Mark();
    s.Step(0.02, 50);
    EXPECT_TRUE(s.Notices("P").empty());
    // An unknown code at once places the tower at its target again, and says so.
    s.CommandEx("P_t2", 0, 99);
    n = s.Notices("P");
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].value, 300.0);
    // ... but smooth, it does nothing.
    s.Mark();
    s.CommandEx("P_t2", 1, 99);
    s.Step(0.02, 10);
    EXPECT_TRUE(s.Notices("P").empty());
}

// ---------------------------------------------------------------------------
// Platforms and scenario state

TEST(MobileTowerPlatforms, CommandsAndTheEndOfAMotion) {
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2"));
    s.Step(0.02);
    s.Mark();
    s.Command("P_t2", TWC_MT_PLATFORMS_OPEN);
    s.Step(0.02, 1000);
    EXPECT_EQ(s.Host().Describe("P_t2")["animations"][0]["state"], 1.0);
    EXPECT_TRUE(s.Notices("P").empty());
    s.Step(0.02);
    std::vector<Notice> n = s.Notices("P");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].code, TWC_MT_PLATFORMS_OPENED);

    // At once, no notice; the animation follows at once.
    s.Mark();
    s.Command("P_t2", TWC_MT_PLATFORMS_CLOSED);
    EXPECT_EQ(s.Host().Describe("P_t2")["animations"][0]["state"], 0.0);
    s.Command("P_t2", TWC_MT_PLATFORMS_OPENED);
    EXPECT_EQ(s.Host().Describe("P_t2")["animations"][0]["state"], 1.0);
    s.Step(0.02, 10);
    EXPECT_TRUE(s.Notices("P").empty());
}

// The two towers of the worked example: saved, the lines they write; loaded
// again, the moving one goes on along the rails and closes its platforms.
TEST(MobileTowerScenario, WorkedExamplesRoundTripAndGoOn) {
    MobileSession s;
    s.Load(Recorder("P1") + Mobile("P1_t2", "  PLATFORMS 1 1.0\n  CURSTATE 300 300 300 0\n") + Recorder("P2") +
           Mobile("P2_t2", "  platforms 2 0.5\n  curstate 410 350.123 350.123 1.75\n"));
    EXPECT_EQ(s.SavedLine("P1_t2", "PLATFORMS"), "1 1.0000");
    EXPECT_EQ(s.SavedLine("P1_t2", "CURSTATE"), "300.00 300.00 300.00 0.00");
    EXPECT_EQ(s.SavedLine("P2_t2", "PLATFORMS"), "2 0.5000");
    EXPECT_EQ(s.SavedLine("P2_t2", "CURSTATE"), "410.00 350.12 350.12 1.75");
    // The host's own lines stay.
    EXPECT_EQ(s.SavedLine("P2_t2", "STATUS"), "Landed Earth");

    s.SaveAndReload();
    EXPECT_EQ(s.Host().Describe("P1_t2")["animations"][0]["state"], 1.0);
    EXPECT_EQ(s.Host().Describe("P2_t2")["animations"][0]["state"], 0.5);
    const double t0 = s.Host().SimTime();
    s.Step(0.02, 520);

    std::vector<Notice> resting = s.Notices("P1");
    ASSERT_EQ(resting.size(), 1u);  // only the position, when found
    EXPECT_EQ(resting[0].value, 300.0);

    std::vector<Notice> moving = s.Notices("P2");
    ASSERT_GE(moving.size(), 3u);
    EXPECT_EQ(moving[0].value, 350.12);  // found: told where it stands
    EXPECT_NEAR(moving[1].value, 350.12 + 1.75 * 0.02, 1e-9);  // on at cruise speed
    int closed = 0;
    for (const Notice &n : moving) {
        if (n.op == "Command" && n.code == TWC_MT_PLATFORMS_CLOSED) {
            ++closed;
            EXPECT_NEAR(n.t - t0, 10.02, 1e-6);  // closed at 10 s, told on the following step
        }
        EXPECT_NE(n.code, TWC_RAIL_STOPPED);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(s.Host().Describe("P2_t2")["animations"][0]["state"], 0.0);
}

// A rail position that is not a number is corrupt: the tower keeps its own
// (0 m) and drives from there to the loaded target, telling real positions.
TEST(MobileTowerScenario, ACorruptRailPositionIsIgnoredAndTheTowerMovesOn) {
    MobileSession s;
    s.Load(Recorder("P1") + Mobile("P1_t2", "  CURSTATE 300 nan 0 0\n"));
    EXPECT_EQ(s.SavedLine("P1_t2", "CURSTATE"), "300.00 0.00 0.00 0.00");
    s.Step(1.0, 130);
    std::vector<Notice> told = s.Notices("P1");
    ASSERT_GE(told.size(), 100u);
    for (const Notice &n : told) ASSERT_TRUE(std::isfinite(n.value));
    EXPECT_GT(told.back().value, 150.0);
    EXPECT_LT(told.back().value, 300.0);
}

// A loaded position beyond the rails, with the position last reported at
// the end that the first step cuts it back to: the parent heard the loaded
// position when the tower found it, and must hear the end too, or its point
// stays where no save puts it back.
TEST(MobileTowerScenario, APositionBeyondTheRailsIsToldBackToTheirEnd) {
    const struct {
        const char *curstate;
        double end;
    } cases[] = {{"0 -1e304 0 0", 0.0}, {"410 1e304 410 0", 410.0}, {"300 -5 0 0", 0.0}};
    for (const auto &c : cases) {
        MobileSession s;
        s.Load(Recorder("P") + Mobile("P_t2", std::string("  CURSTATE ") + c.curstate + "\n"));
        s.Step(0.02);
        std::vector<double> told;
        for (const Notice &n : s.Notices("P"))
            if (n.op == "CommandValue" && n.code == TWV_RAIL_POSITION) told.push_back(n.value);
        ASSERT_FALSE(told.empty()) << c.curstate;
        EXPECT_EQ(told.back(), c.end) << c.curstate;
        EXPECT_EQ(s.SavedLine("P_t2", "CURSTATE").substr(0, 11), c.end == 0 ? "0.00 0.00 0" : "410.00 410.") << c.curstate;
    }
}

// ---------------------------------------------------------------------------
// The rig's stages, as the host poses the mesh groups

// The rig as its parts are described: hinged rows (group, x, z, angle) in
// left/right pairs; chains by level with their groups.
struct Hinged {
    unsigned group;
    double x, z, angle;
};
const Hinged HINGED[] = {{46, -2.18, 57.177, 90},  {179, 2.18, 57.177, 90}, {57, -5.229, 52.154, 55},
                         {190, 5.229, 52.154, 55}, {56, -5.228, 46.185, 90}, {189, 5.228, 46.185, 90},
                         {133, -6.937, 40.222, 90}, {266, 6.937, 40.222, 90}, {96, -7.92, 37.236, 85},
                         {229, 7.92, 37.236, 85}};
struct Level {
    double z, zSecond, rootX, angle;
    unsigned left[3], right[3];  // root, second, third
};
const Level LEVELS[] = {{31.277, 31.203, 9.044, 180, {338, 337, 336}, {458, 457, 456}},
                        {25.306, 25.231, 9.044, 180, {326, 325, 324}, {443, 442, 441}},
                        {19.352, 19.28, 9.044, 177, {329, 328, 327}, {446, 445, 444}},
                        {14.834, 14.762, 9.544, 178, {274, 273, 272}, {449, 448, 447}},
                        {10.394, 10.323, 9.544, 178, {332, 331, 330}, {452, 451, 450}},
                        {7.416, 7.344, 9.544, 178, {335, 334, 333}, {455, 454, 453}}};

// p -> M p + t
struct Affine {
    MATRIX3 M;
    VECTOR3 t;
};
Affine Turn(const VECTOR3 &ref, const VECTOR3 &axis, double deg, double fraction) {
    Affine a;
    a.M = rotm(axis, deg * RAD * fraction);
    a.t = ref - mul(a.M, ref);
    return a;
}
Affine Then(const Affine &parent, const Affine &own) {
    return Affine{mul(parent.M, own.M), mul(parent.M, own.t) + parent.t};
}
double Fraction(double s, double s0, double s1) { return s <= s0 ? 0 : s >= s1 ? 1 : (s - s0) / (s1 - s0); }

// Expected full transform of every rig group at animation state s.
std::vector<std::pair<unsigned, Affine>> ExpectedRig(double s) {
    std::vector<std::pair<unsigned, Affine>> out;
    for (const Hinged &h : HINGED)
        out.push_back({h.group, Turn(_V(h.x, 0, h.z), _V(0, h.x < 0 ? -1 : 1, 0), h.angle, Fraction(s, 0, 1))});
    for (const Level &l : LEVELS) {
        for (int side = -1; side <= 1; side += 2) {
            const unsigned *g = side < 0 ? l.left : l.right;
            Affine root = Turn(_V(side * l.rootX, 0, l.z), _V(0, side, 0), 90, Fraction(s, 0.75, 1));
            Affine second =
                Then(root, Turn(_V(side * 5.618, 0, l.zSecond), _V(0, -side, 0), l.angle, Fraction(s, 0.5, 1)));
            Affine third = Then(second, Turn(_V(0, -5.677, l.z), _V(1, 0, 0), l.angle, Fraction(s, 0, 0.5)));
            out.push_back({g[0], root});
            out.push_back({g[1], second});
            out.push_back({g[2], third});
        }
    }
    return out;
}

VECTOR3 Vec(const json &j) { return _V(j[0], j[1], j[2]); }

class RigStages : public ::testing::TestWithParam<double> {};

TEST_P(RigStages, EveryGroupWhereItsChainPutsIt) {
    const double state = GetParam();
    MobileSession s;
    char line[64];
    std::snprintf(line, sizeof line, "  PLATFORMS 0 %.4f\n", state);
    s.Load(Mobile("T_t2", line));
    json pose = s.Host().Pose("T_t2");
    std::vector<std::pair<unsigned, Affine>> expected = ExpectedRig(state);
    ASSERT_EQ(pose["groups"].size(), expected.size());
    for (const auto &e : expected) {
        SCOPED_TRACE("group " + std::to_string(e.first));
        const json *entry = nullptr;
        for (const json &g : pose["groups"])
            if (g["group"] == e.first) entry = &g;
        ASSERT_NE(entry, nullptr);
        const Affine got = Turn(Vec((*entry)["ref"]), Vec((*entry)["axis"]), (*entry)["angle_deg"], 1.0);
        // The pose moves ref to ref_moved: its translation is that of the chain.
        const VECTOR3 moved = Vec((*entry)["ref_moved"]);
        const VECTOR3 wantMoved = mul(e.second.M, Vec((*entry)["ref"])) + e.second.t;
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(got.M.data[k], e.second.M.data[k], 1e-5) << k;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved.data[k], wantMoved.data[k], 1e-4) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(MobileTower, RigStages, ::testing::Values(0.0, 0.5, 0.75, 1.0),
                         [](const ::testing::TestParamInfo<double> &i) {
                             return "State" + std::to_string(static_cast<int>(i.param * 100));
                         });

// The stages in words: at 0.5 only the third rows have finished (and the
// hinged rows are half-way); at 0.75 the second rows are half-way and the
// roots still; at 1 every part has made its full turn.
TEST(MobileTowerRig, StagesOfTheChains) {
    MobileSession s;
    s.Load(Mobile("T_t2", "  PLATFORMS 0 0.5\n") + Mobile("U_t2", "  PLATFORMS 0 0.75\n"));
    auto angleOf = [&](const char *v, unsigned group) {
        const json pose = s.Host().Pose(v);
        for (const json &g : pose["groups"])
            if (g["group"] == group) return g["angle_deg"].get<double>();
        return -1.0;
    };
    for (const Level &l : LEVELS) {
        EXPECT_NEAR(angleOf("T_t2", l.left[2]), l.angle, 1e-3);  // third rows done
        EXPECT_NEAR(angleOf("T_t2", l.left[1]), 0.0, 1e-6);
        EXPECT_NEAR(angleOf("T_t2", l.right[0]), 0.0, 1e-6);
        EXPECT_NEAR(angleOf("U_t2", l.right[1]), l.angle / 2, 1e-3);  // second rows half-way
        EXPECT_NEAR(angleOf("U_t2", l.left[0]), 0.0, 1e-6);          // roots not yet
    }
    for (const Hinged &h : HINGED) EXPECT_NEAR(angleOf("T_t2", h.group), h.angle / 2, 1e-3);
}

// ---------------------------------------------------------------------------
// Parents that go away, leave, or are of another kind

TEST(MobileTowerParent, DeletedParentMidMoveGetsNothingAndTheTowerGoesOn) {
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2"));
    s.CommandEx("P_t2", 1, TWC_RAIL_LAUNCH);
    s.Step(0.02, 2000);
    ASSERT_TRUE(s.Host().DeleteVessel("P"));
    s.Mark();
    s.Step(0.02, 10000);
    EXPECT_TRUE(s.Notices().empty());
    // Nothing was sent to anyone: the tower no longer even asks for a parent's interface.
    for (const json &c : s.Calls("P_t2")) {
        EXPECT_NE(c["call"], "oapiGetVesselInterface") << c.dump();
        EXPECT_NE(c["call"], "oapiIsVessel") << c.dump();
    }
    EXPECT_TRUE(s.Host().Describe("P_t2")["parent"].is_null());
}

TEST(MobileTowerParent, DetachedTowerTellsItsOldParentNothingUntilAttachedAgain) {
    MobileSession s;
    s.Load(Recorder("P") + Mobile("P_t2"));
    s.CommandEx("P_t2", 1, TWC_RAIL_LAUNCH);
    s.Step(0.02, 2000);
    s.Command("P", 99);  // the parent lets the tower go
    s.Mark();
    s.Step(0.02, 200);
    s.CommandEx("P_t2", 0, TWC_RAIL_FARTHEST);
    EXPECT_TRUE(s.Notices("P").empty());

    s.Command("P", 98);  // and takes it again
    s.Mark();
    s.Step(0.02);
    std::vector<Notice> n = s.Notices("P");
    ASSERT_EQ(n.size(), 1u);  // told where the tower stands now, at once
    EXPECT_EQ(n[0].op, "CommandValue");
    EXPECT_EQ(n[0].value, 410.0);
}

TEST(MobileTowerParent, ParentOfAnotherKindGetsNoFamilyCalls) {
    MobileSession s;
    s.Load(Ship("F", "ForeignParent") + Mobile("F_t2"));
    ASSERT_EQ(s.Host().Describe("F_t2")["parent"], "F");
    s.CommandEx("F_t2", 1, TWC_RAIL_ROCKET_SETTING);
    s.Step(0.5, 400);
    s.CommandEx("F_t2", 0, TWC_RAIL_LAUNCH);
    s.Command("F_t2", TWC_MT_PLATFORMS_OPEN);
    s.Step(0.5, 50);
    // It got there and stayed attached; a family call into F would have run
    // off its callback table.
    EXPECT_EQ(s.Host().Describe("F_t2")["parent"], "F");
    EXPECT_EQ(s.Host().Describe("F_t2")["animations"][0]["state"], 1.0);
}

// ---------------------------------------------------------------------------
// With the main tower

TEST(MobileTowerWithMainTower, TwoPadsEachMoveOnlyTheirOwnTower) {
    MobileSession s;
    s.Load(Ship("Pad1", "Zelmar\\ZelmarGRVKtower1") +
           "Pad2:Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS -80.6000000 28.6000000\n  HEADING 0.00\nEND\n");
    ASSERT_NE(s.Host().FindVessel("Pad1_t2"), nullptr);
    ASSERT_NE(s.Host().FindVessel("Pad2_t2"), nullptr);
    s.Step(0.02);
    s.CommandEx("Pad1_t2", 0, TWC_RAIL_LAUNCH);
    s.CommandEx("Pad2_t2", 1, TWC_RAIL_FARTHEST);
    s.Step(0.02, 50);
    auto alongZ = [&](const char *pad, const char *mobile) {
        json p = s.Host().Describe(pad), m = s.Host().Describe(mobile);
        VECTOR3 d = Vec(m["global"]["position"]) - Vec(p["global"]["position"]);
        VECTOR3 z = _V(p["global"]["rotation"][0][2], p["global"]["rotation"][1][2], p["global"]["rotation"][2][2]);
        return dotp(d, z);
    };
    EXPECT_NEAR(alongZ("Pad1", "Pad1_t2"), 300.0, 1e-3);
    const double pad2 = alongZ("Pad2", "Pad2_t2");
    EXPECT_GT(pad2, 0.0);
    EXPECT_LT(pad2, 2.0);  // 1 s into its own smooth move
}

class DeletedMidMove : public ::testing::TestWithParam<const char *> {};

// Either tower deleted while the mobile tower drives: the other runs on, and
// no call of its code names the deleted one any more.
TEST_P(DeletedMidMove, TheOtherTowerRunsOnAndLeavesItAlone) {
    const std::string gone = GetParam();
    const std::string other = gone == "Pad1" ? "Pad1_t2" : "Pad1";
    MobileSession s;
    s.Load(Ship("Pad1", "Zelmar\\ZelmarGRVKtower1"));
    s.Step(0.02);
    s.CommandEx("Pad1_t2", 1, TWC_RAIL_LAUNCH);
    s.Step(0.02, 2500);
    ASSERT_TRUE(s.Host().DeleteVessel(gone));
    s.Mark();
    s.Step(0.02, 12000);
    if (other == "Pad1_t2") s.CommandEx("Pad1_t2", 0, TWC_RAIL_FARTHEST);
    for (const json &c : s.Calls(other)) {
        EXPECT_EQ(c.dump().find(gone + "\""), std::string::npos) << c.dump();
        EXPECT_NE(c["call"], "SetAttachmentParams") << c.dump();  // no report reached a main tower
    }
    EXPECT_FALSE(s.Host().Describe(other).is_null());
}

INSTANTIATE_TEST_SUITE_P(MobileTowerWithMainTower, DeletedMidMove, ::testing::Values("Pad1", "Pad1_t2"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param) == "Pad1" ? "MainTower" : "MobileTower";
                         });

}  // namespace
