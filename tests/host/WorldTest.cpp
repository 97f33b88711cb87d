// The world as module code sees it: landed vessels on their touchdown points,
// the status record, attachments carrying children, the Sun, meshes,
// animations, lights, and the refusal of values that are not finite.
#include "Host.h"
#include "session/context.h"
#include "world/Frames.h"
#include "world/Mesh.h"
#include "world/Sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iomanip>
#include <unistd.h>
#include <limits>
#include <sstream>

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Writes a scenario file under the test tree with the given vessel blocks.
std::string WriteScenario(double mjd, const std::string &ships) {
    static int n = 0;
    std::string path = std::string(HOST_TEST_ROOT) + "/Scenarios/HostTest/world_" + std::to_string(getpid()) + "_" +
                       std::to_string(n++) + ".scn";
    std::ofstream(path) << "BEGIN_ENVIRONMENT\n  Date MJD " << std::setprecision(12) << mjd
                        << "\nEND_ENVIRONMENT\nBEGIN_SHIPS\n"
                        << ships << "END_SHIPS\n";
    return path;
}

std::string Probe(const char *name, double lng, double lat, double hdg) {
    std::ostringstream s;
    s << name << ":HostTest\\Probe\n  STATUS Landed Earth\n  POS " << std::setprecision(10) << lng << " " << lat
      << "\n  HEADING " << hdg << "\nEND\n";
    return s.str();
}

class World : public ::testing::Test {
protected:
    World() : h(HOST_TEST_ROOT) {}
    ~World() override {
        if (!path.empty()) std::remove(path.c_str());
    }
    void Load(double mjd, const std::string &ships) {
        path = WriteScenario(mjd, ships);
        h.LoadScenario(path);
    }
    VESSEL *V(const char *name) { return h.Interface(h.FindVessel(name)); }
    hostsim::Host h;
    std::string path;
};

void ExpectNear(const VECTOR3 &a, const VECTOR3 &b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(World, LandedVesselStandsOnItsTouchdownPoints) {
    Load(60000, Probe("A", -80.6, 28.6, 45));
    VESSEL *a = V("A");
    ASSERT_NE(a, nullptr);
    auto d = h.Describe("A");
    EXPECT_EQ(d["status"], "landed");
    EXPECT_NEAR(d["position"]["height"].get<double>(), 2.0, 1e-9);  // touchdown points at y = -2
    EXPECT_NEAR(d["position"]["heading"].get<double>(), 45.0, 1e-9);
    EXPECT_TRUE(a->GroundContact());
    // The vessel's y axis points away from the Earth's centre, its origin 2 m above the sphere.
    VECTOR3 earth;
    oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("earth")), &earth);
    VECTOR3 p;
    MATRIX3 R;
    a->GetGlobalPos(p);
    a->GetRotationMatrix(R);
    ExpectNear(mul(R, _V(0, 1, 0)), unit(p - earth), 1e-9);
    EXPECT_NEAR(length(p - earth), host::world::kEarthRadius + 2.0, 1e-3);

    // New touchdown points: the vessel settles on them where it stands, heading kept.
    TOUCHDOWNVTX td[3] = {{{{-1, -12, -1}}, 1e6, 1e5, 3, 3}, {{{1, -12, -1}}, 1e6, 1e5, 3, 3},
                          {{{0, -12, 1}}, 1e6, 1e5, 3, 3}};
    a->SetTouchdownPoints(td, 3);
    d = h.Describe("A");
    EXPECT_NEAR(d["position"]["height"].get<double>(), 12.0, 1e-9);
    EXPECT_NEAR(d["position"]["longitude"].get<double>(), -80.6, 1e-9);
    EXPECT_NEAR(d["position"]["heading"].get<double>(), 45.0, 1e-9);
}

// The stock Quadcopter file's place and heading give, for a level vessel, the
// Euler angles the simulator's own landed convention gives (its saved AROT
// differs by the touchdown tilt only).
TEST_F(World, LandedOrientationFollowsTheSimulatorsConvention) {
    Load(60597.76395, Probe("QC", -80.6451872, 28.5818434, 304.28));
    std::string text = h.ScenarioText();
    EXPECT_NE(text.find("  AROT 75.104 59.216 16.194\n"), std::string::npos) << text;
}

TEST_F(World, StatusRecordRoundTrip) {
    Load(60000, Probe("A", 10.5, -33.25, 300));
    VESSEL *a = V("A");
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    st.flag = 4;
    a->GetStatusEx(&st);
    EXPECT_EQ(st.status, 1);
    EXPECT_EQ(st.rbody, oapiGetObjectByName(const_cast<char *>("Earth")));
    EXPECT_NEAR(st.surf_lng, 10.5 * RAD, 1e-12);
    EXPECT_NEAR(st.surf_lat, -33.25 * RAD, 1e-12);
    EXPECT_NEAR(st.surf_hdg, 300 * RAD, 1e-12);
    EXPECT_NEAR(st.vrot.x, 2.0, 1e-9);
    EXPECT_LE(st.arot.x, 4.0);  // a real orientation: vessel -> planet Euler angles
    MATRIX3 level = host::world::LevelRotation(st.surf_lng, st.surf_lat, st.surf_hdg);
    MATRIX3 given = host::world::MatrixFromEuler(st.arot);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(given.data[i], level.data[i], 1e-9);

    VECTOR3 before, after;
    a->GetGlobalPos(before);
    a->DefSetStateEx(&st);  // orientation given: placed exactly so
    a->GetGlobalPos(after);
    ExpectNear(after, before, 1e-6);
    st.arot.x = 10;  // "put it down"
    st.surf_hdg = 90 * RAD;
    a->DefSetStateEx(&st);
    EXPECT_NEAR(h.Describe("A")["position"]["heading"].get<double>(), 90.0, 1e-9);
    // A version the host does not know changes nothing.
    st.version = 1;
    st.surf_lng = 0;
    a->DefSetStateEx(&st);
    EXPECT_NEAR(h.Describe("A")["position"]["longitude"].get<double>(), 10.5, 1e-9);

    // A vessel made from the record stands where the first one stands.
    st.version = 2;
    a->GetStatusEx(&st);
    OBJHANDLE b = oapiCreateVesselEx("B", "HostTest\\Probe", &st);
    ASSERT_NE(b, nullptr);
    VECTOR3 pb;
    oapiGetGlobalPos(b, &pb);
    a->GetGlobalPos(after);
    ExpectNear(pb, after, 1e-6);
}

TEST_F(World, ChildrenFollowTheirParents) {
    Load(60000, Probe("P", -80.6, 28.6, 90) + Probe("C", 0, 0, 0) + Probe("G", 0, 0, 0) + Probe("Q", 20, 20, 0));
    VESSEL *p = V("P"), *c = V("C"), *g = V("G"), *q = V("Q");
    ATTACHMENTHANDLE down = p->GetAttachmentHandle(false, 0), up = c->GetAttachmentHandle(true, 0);
    ASSERT_TRUE(p->AttachChild(c->GetHandle(), down, up));
    ASSERT_TRUE(c->AttachChild(g->GetHandle(), c->GetAttachmentHandle(false, 0), g->GetAttachmentHandle(true, 0)));
    EXPECT_EQ(p->GetAttachmentStatus(down), c->GetHandle());
    EXPECT_STREQ(p->GetAttachmentId(down), "DOWN");
    EXPECT_EQ(p->GetAttachmentIndex(down), 0u);
    EXPECT_EQ(p->AttachmentCount(false), 1u);
    // Hostile: a loop, a point of the wrong side, a handle of another vessel.
    EXPECT_FALSE(g->AttachChild(p->GetHandle(), g->GetAttachmentHandle(false, 0), p->GetAttachmentHandle(true, 0)));
    EXPECT_FALSE(p->AttachChild(q->GetHandle(), up, q->GetAttachmentHandle(true, 0)));

    // Moved from inside a vessel's own call (as a family call in a step would), the
    // child is at once 300 m along the parent's z axis, and its own child with it.
    {
        host::VesselScope scope(p->GetHandle());
        p->SetAttachmentParams(down, _V(0, 0, 300), _V(0, -1, 0), _V(0, 0, 1));
        VECTOR3 want, cpos;
        p->Local2Global(_V(0, 0, 300), want);
        c->GetGlobalPos(cpos);
        ExpectNear(cpos, want, 1e-6);
    }
    // The child's direction is opposite to the parent's, the rotations aligned:
    // child z (its point's direction) = parent up, child y (its rotation) = parent z.
    MATRIX3 rp, rc;
    VECTOR3 c0, gpos;
    p->GetRotationMatrix(rp);
    c->GetRotationMatrix(rc);
    c->GetGlobalPos(c0);
    ExpectNear(mul(rc, _V(0, 0, 1)), mul(rp, _V(0, 1, 0)), 1e-12);
    ExpectNear(mul(rc, _V(0, 1, 0)), mul(rp, _V(0, 0, 1)), 1e-12);
    g->GetGlobalPos(gpos);
    ExpectNear(gpos, c0, 1e-6);
    EXPECT_FALSE(c->GroundContact());

    // Re-attaching to another parent breaks the old link.
    ASSERT_TRUE(q->AttachChild(c->GetHandle(), q->GetAttachmentHandle(false, 0), up));
    EXPECT_EQ(p->GetAttachmentStatus(down), nullptr);
    EXPECT_EQ(h.Describe("C")["parent"], "Q");
    EXPECT_EQ(h.ParentName("c"), "Q");
    EXPECT_EQ(h.ParentName("Q"), "");
    EXPECT_EQ(h.ParentName("NoSuchVessel"), "");
    // Deleting a parent leaves the child where it was, on its own.
    VECTOR3 before, after;
    c->GetGlobalPos(before);
    ASSERT_TRUE(h.DeleteVessel("Q"));
    c->GetGlobalPos(after);
    EXPECT_EQ(h.Describe("C")["parent"], nullptr);
    ExpectNear(after, before, 1e-3);
    EXPECT_TRUE(c->DetachChild(c->GetAttachmentHandle(false, 0)));
    EXPECT_FALSE(c->DetachChild(c->GetAttachmentHandle(false, 0)));
}

TEST_F(World, LoosePointKeepsTheChildsOrientation) {
    Load(60000, Probe("P", -80.6, 28.6, 90) + Probe("C", -80.6, 28.6, 10));
    VESSEL *p = V("P"), *c = V("C");
    ATTACHMENTHANDLE loose = p->CreateAttachment(false, _V(0, 10, 0), _V(0, 1, 0), _V(0, 0, 1), "LOOSE", true);
    MATRIX3 before, after;
    c->GetRotationMatrix(before);
    ASSERT_TRUE(p->AttachChild(c->GetHandle(), loose, c->GetAttachmentHandle(true, 0)));
    c->GetRotationMatrix(after);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(after.data[i], before.data[i], 1e-12);
    VECTOR3 want, got;
    p->Local2Global(_V(0, 10, 0), want);
    c->GetGlobalPos(got);  // the child's point (its origin) on the parent's point
    ExpectNear(got, want, 1e-6);
}

TEST_F(World, PlainVesselGetsTheClassFilePointsAndKeys) {
    Load(60000, Probe("P", -80.6, 28.6, 90) +
                    "Carina:Carina\n  STATUS Orbiting Earth\n  RPOS 0 0 0\n  ATTACHED 0:0,P\nEND\n");
    auto d = h.Describe("Carina");
    EXPECT_EQ(d["size"], 5.0);
    EXPECT_EQ(d["empty_mass"], 5000.0);  // "Mass = 5000; empty mass [kg]"
    ASSERT_EQ(d["attachments"].size(), 2u);
    EXPECT_EQ(d["attachments"][0]["id"], "XS");
    EXPECT_EQ(d["attachments"][0]["toparent"], true);
    EXPECT_EQ(d["attachments"][1]["id"], "GS");
    EXPECT_EQ(d["parent"], "P");
    EXPECT_EQ(d["meshes"][0]["name"], "carina");
    EXPECT_EQ(d["meshes"][0]["loaded"], false);
    EXPECT_NE(h.ScenarioText().find("Carina:Carina\n  STATUS Orbiting Earth\n  RPOS 0 0 0\n  ATTACHED 0:0,P\nEND\n"),
              std::string::npos);
}

TEST(WorldSun, ElevationIsTheSimulatorsSky) {
    // The simulator's sky: the true sky's formula with the DeltaT that turns
    // its Earth as the simulator's (within the formula's accuracy and the
    // aberration); the NREL SPA worked example's published true elevation
    // (39.872046 deg) within the 0.1 deg by which the two skies differ there.
    struct Case {
        double mjd, lng, lat, published;
    } cases[] = {
        {52929.813622, -105.1786, 39.742476, 39.872046},
        {51983.47725, -80.6209, 28.6271, kNan},
        {57462.49139, -80.6209, 28.6271, kNan},
        {60597.76395, -80.6451872, 28.5818434, kNan},
        {55000.25, 139.69, 35.69, kNan},
        {58000.9, 151.2, -33.87, kNan},
    };
    for (const Case &c : cases) {
        hostsim::Host h(HOST_TEST_ROOT);
        std::string path = WriteScenario(c.mjd, Probe("S", c.lng, c.lat, 0));
        h.LoadScenario(path);
        std::remove(path.c_str());
        double e = h.SunElevationDeg(h.FindVessel("S"));
        double ref = host::world::ReferenceSunElevation(c.mjd, c.lng * RAD, c.lat * RAD,
                                                        host::world::SimulatorDeltaT(c.mjd)) /
                     RAD;
        EXPECT_NEAR(e, ref, 0.02) << c.mjd;
        if (c.published == c.published) EXPECT_NEAR(e, c.published, 0.1) << c.mjd;
        EXPECT_NEAR(h.Describe("S")["sun_elevation"].get<double>(), e, 1e-12);
        // What a module computes: the Sun's global position in the vessel's frame.
        VECTOR3 sun, local;
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("SUN")), &sun);
        h.Interface(h.FindVessel("S"))->Global2Local(sun, local);
        EXPECT_NEAR(std::asin(local.y / length(local)) / RAD, e, 1e-9);
        // The same through the Earth's place and rotation as the host hands
        // them out: the vessel's place on the planet turned into global axes.
        VECTOR3 earth, vessel;
        MATRIX3 R;
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Earth")), &earth);
        oapiGetRotationMatrix(oapiGetObjectByName(const_cast<char *>("Earth")), &R);
        oapiGetGlobalPos(h.FindVessel("S"), &vessel);
        VECTOR3 up = mul(R, host::world::SurfaceUp(c.lng * RAD, c.lat * RAD));
        EXPECT_NEAR(dotp(unit(vessel - earth), up), 1.0, 1e-12);
        EXPECT_NEAR(std::asin(dotp(unit(sun - vessel), up)) / RAD, e, 1e-6);
    }
}

TEST_F(World, MeshesAnimationsAndPose) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSEL *a = V("A");
    MESHHANDLE m = oapiLoadMeshGlobal("HostTest\\Hinge");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(oapiLoadMeshGlobal("HostTest\\Hinge"), m);  // cached by name
    // A leading separator stays inside Meshes/ (a plain join); ".." does not.
    MESHHANDLE rooted = oapiLoadMeshGlobal("\\HostTest\\Hinge");
    ASSERT_NE(rooted, nullptr);
    EXPECT_NE(rooted, m) << "the cache is by the name as spelt";
    EXPECT_EQ(oapiMeshGroupCount(rooted), 2u);
    EXPECT_EQ(oapiLoadMeshGlobal("..\\Meshes\\HostTest\\Hinge"), nullptr);
    EXPECT_EQ(oapiMeshGroupCount(m), 2u);
    EXPECT_EQ(oapiLoadMeshGlobal("HostTest\\NoMesh"), nullptr);
    bool logged = false;
    for (const std::string &l : h.LogLines()) logged |= l == "Mesh not found: HostTest\\NoMesh";
    EXPECT_TRUE(logged);
    EXPECT_EQ(a->AddMesh(m), 0u);
    VECTOR3 ofs = _V(0, 5, 0);
    EXPECT_EQ(a->AddMesh(m, &ofs), 1u);
    a->SetMeshVisibilityMode(0, MESHVIS_ALWAYS);
    EXPECT_EQ(a->GetMeshVisibilityMode(0), MESHVIS_ALWAYS);

    UINT anim = a->CreateAnimation(0.0);
    EXPECT_EQ(anim, 0u);
    EXPECT_EQ(a->CreateAnimation(0.0), 1u);
    UINT arm[] = {1}, base[] = {0}, missing[] = {7};
    MGROUP_ROTATE parent(0, arm, 1, _V(0, 1, 0), _V(1, 0, 0), (float)(90 * RAD));
    MGROUP_ROTATE child(0, base, 1, _V(0, 1, 1), _V(1, 0, 0), (float)(90 * RAD));
    MGROUP_ROTATE ghost(0, missing, 1, _V(0, 0, 0), _V(0, 1, 0), 1.0f);
    ANIMATIONCOMPONENT_HANDLE hp = a->AddAnimationComponent(anim, 0, 1, &parent);
    ASSERT_NE(hp, nullptr);
    ASSERT_NE(a->AddAnimationComponent(anim, 0.5, 1, &child, hp), nullptr);
    EXPECT_NE(a->AddAnimationComponent(anim, 0, 1, &ghost), nullptr);  // logged, kept, harmless
    EXPECT_EQ(a->AddAnimationComponent(9, 0, 1, &parent), nullptr);
    bool ghostLogged = false;
    for (const std::string &l : h.LogLines()) ghostLogged |= l.find("group 7") != std::string::npos;
    EXPECT_TRUE(ghostLogged);

    auto angles = [&](double state) {
        EXPECT_TRUE(a->SetAnimation(anim, state));
        std::pair<double, double> r{0, 0};
        nlohmann::json pose = h.Pose("A");
        for (auto &g : pose["groups"]) {
            if (g["group"] == 1) r.first = g["angle_deg"].get<double>();
            if (g["group"] == 0) r.second = g["angle_deg"].get<double>();
        }
        return r;
    };
    auto [p0, c0] = angles(0.0);
    EXPECT_NEAR(p0, 0, 1e-6);
    EXPECT_NEAR(c0, 0, 1e-6);
    auto [p5, c5] = angles(0.5);
    EXPECT_NEAR(p5, 45, 1e-4);  // half its turn
    EXPECT_NEAR(c5, 45, 1e-4);  // still at rest on its own, carried by its parent
    auto [p1, c1] = angles(1.0);
    EXPECT_NEAR(p1, 90, 1e-4);
    EXPECT_NEAR(c1, 180, 1e-4);  // its own 90 on top of the parent's 90 (same axis)
    auto [pb, cb] = angles(-0.5);  // below the range: no turn; above: the full turn
    EXPECT_NEAR(pb, 0, 1e-6);
    auto [pa, ca] = angles(7.0);
    EXPECT_NEAR(pa, 90, 1e-4);
    (void)c0; (void)cb; (void)ca;
    // The child's hinge rides on the parent: its reference point has turned about (0,1,0).
    a->SetAnimation(anim, 1.0);
    nlohmann::json pose = h.Pose("A");
    for (auto &g : pose["groups"])
        if (g["group"] == 0) {
            // (0,1,1) turned 90 degrees about the x axis through (0,1,0) lands on (0,0,0).
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(g["ref_moved"][i].get<double>(), 0.0, 1e-6) << i;
            EXPECT_EQ(g["ref"], nlohmann::json::array({0.0, 1.0, 1.0}));
        }
    EXPECT_FALSE(a->SetAnimation(5, 0.5));
}

// Meshes kept between sessions are read again as soon as the file is
// another (size, file, time), and a mesh that did not read says so again.
TEST(WorldMeshes, KeptMeshesFollowTheirFiles) {
    const std::string name = "HostTest\\kept_" + std::to_string(getpid());
    const std::string file = std::string(HOST_TEST_ROOT) + "/Meshes/HostTest/kept_" + std::to_string(getpid()) + ".msh";
    auto group = [](const char *label) {
        return std::string("LABEL ") + label + "\nGEOM 3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n";
    };
    const struct {
        std::string text;
        int groups;  // -1: the mesh does not load
    } cases[] = {
        {"MSHX1\nGROUPS 2\n" + group("A") + group("B") + "MATERIALS 0\n", 2},
        {"MSHX1\nGROUPS 1\n" + group("Only") + "MATERIALS 0\n", 1},
        {"MSHX1\nGROUPS 1\nGEOM 3 1\n0 0\n", -1},
        {"MSHX1\nGROUPS 3\n" + group("A") + group("B") + group("C") + "MATERIALS 0\n", 3},
    };
    hostsim::Host::KeepParsedMeshes(true);
    for (const auto &c : cases) {
        std::ofstream(file, std::ios::binary) << c.text;
        std::vector<std::string> logs;
        for (int session = 0; session < 2; ++session) {
            hostsim::Host h(HOST_TEST_ROOT);
            MESHHANDLE m = oapiLoadMeshGlobal(name.c_str());
            if (c.groups < 0) {
                EXPECT_EQ(m, nullptr) << c.text;
            } else {
                ASSERT_NE(m, nullptr) << c.text;
                EXPECT_EQ(oapiMeshGroupCount(m), (DWORD)c.groups) << c.text;
            }
            logs.push_back("");
            for (const std::string &l : h.LogLines()) logs.back() += l + "\n";
        }
        EXPECT_EQ(logs[0], logs[1]) << "a kept mesh is loaded as the file was: " << c.text;
        if (c.groups < 0) EXPECT_NE(logs[1].find("Mesh not found"), std::string::npos) << logs[1];
    }
    hostsim::Host::KeepParsedMeshes(false);
    std::remove(file.c_str());
}

TEST_F(World, ParentComponentMustBeOfTheSameVesselAndAnimation) {
    Load(60000, Probe("A", 0, 0, 0) + Probe("B", 1, 0, 0));
    VESSEL *a = V("A"), *b = V("B");
    MESHHANDLE m = oapiLoadMeshGlobal("HostTest\\Hinge");
    ASSERT_NE(m, nullptr);
    a->AddMesh(m);
    b->AddMesh(m);
    UINT grp[] = {0};
    MGROUP_ROTATE rot(0, grp, 1, _V(0, 0, 0), _V(1, 0, 0), (float)(90 * RAD));
    UINT aAnim = a->CreateAnimation(0), aOther = a->CreateAnimation(0), bAnim = b->CreateAnimation(0);
    ANIMATIONCOMPONENT_HANDLE ha = a->AddAnimationComponent(aAnim, 0, 1, &rot);
    ASSERT_NE(ha, nullptr);
    auto before = h.Describe("B");
    size_t logBefore = h.LogLines().size();
    EXPECT_EQ(b->AddAnimationComponent(bAnim, 0, 1, &rot, ha), nullptr);   // another vessel's
    EXPECT_EQ(a->AddAnimationComponent(aOther, 0, 1, &rot, ha), nullptr);  // another animation's
    EXPECT_EQ(h.LogLines().size() - logBefore, 2u);
    EXPECT_EQ(h.Describe("B"), before);
    EXPECT_EQ(h.Describe("A")["animations"][aOther]["components"], 0);
    EXPECT_NE(a->AddAnimationComponent(aAnim, 0, 1, &rot, ha), nullptr);  // its own: accepted

    // Once A is gone, B's pose has nothing of A's to follow.
    EXPECT_TRUE(oapiDeleteVessel(h.FindVessel("A")));
    EXPECT_EQ(h.FindVessel("A"), nullptr);
    EXPECT_TRUE(b->SetAnimation(bAnim, 1.0));
    EXPECT_EQ(h.Pose("B")["groups"].size(), 0u);
    EXPECT_EQ(b->AddAnimationComponent(bAnim, 0, 1, &rot, ha), nullptr);  // stale handle
}

// A tool draws the meshes the host loaded: each slot gives the very mesh it
// holds (two slots of one file, the same parse), and nothing for a slot
// without one.
TEST_F(World, MeshOfGivesEachSlotsLoadedMesh) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSEL *a = V("A");
    MESHHANDLE hinge = oapiLoadMeshGlobal("HostTest\\Hinge");
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(a->AddMesh(hinge), 0u);
    EXPECT_EQ(a->AddMesh("HostTest\\NoSuchMesh"), 1u);  // not loaded
    EXPECT_EQ(a->InsertMesh(hinge, 3), 3u);               // slot 2 stays empty
    const OBJHANDLE ha = a->GetHandle();
    const auto meshes = h.Describe("A")["meshes"];
    ASSERT_EQ(meshes.size(), 4u);
    const auto first = h.MeshOf(ha, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->groups.size(), meshes[0]["groups"].get<std::size_t>());
    EXPECT_EQ(h.MeshOf(ha, 3), first);  // the same file, parsed once
    const struct {
        OBJHANDLE vessel;
        UINT index;
    } none[] = {{ha, 1}, {ha, 2}, {ha, 4}, {ha, (UINT)-1}, {nullptr, 0}, {h.FindVessel("nobody"), 0}};
    for (const auto &c : none) EXPECT_EQ(h.MeshOf(c.vessel, c.index), nullptr) << c.index;
    EXPECT_TRUE(a->DelMesh(0));
    EXPECT_EQ(h.MeshOf(ha, 0), nullptr);  // the slot is empty now
    EXPECT_EQ(h.MeshOf(ha, 3), first);
}

TEST_F(World, DeletedMeshesAndComponentsLeaveNoHandleBehind) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSEL *a = V("A");
    MESHHANDLE m = oapiLoadMeshGlobal("HostTest\\Hinge");
    ASSERT_NE(m, nullptr);
    VECTOR3 up = _V(0, 5, 0);
    EXPECT_EQ(a->AddMesh(m), 0u);
    EXPECT_EQ(a->InsertMesh(m, 3, &up), 3u);  // past the end: slots 1 and 2 stay empty
    EXPECT_EQ(a->InsertMesh(m, 1), 1u);
    auto meshes = h.Describe("A")["meshes"];
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_EQ(meshes[2]["empty"], true);
    EXPECT_EQ(meshes[3]["offset"], nlohmann::json::array({0.0, 5.0, 0.0}));
    EXPECT_TRUE(a->ShiftMesh(3, _V(1, 0, 0)));
    EXPECT_EQ(h.Describe("A")["meshes"][3]["offset"], nlohmann::json::array({1.0, 5.0, 0.0}));
    EXPECT_FALSE(a->ShiftMesh(2, _V(1, 0, 0)));     // empty slot
    EXPECT_FALSE(a->ShiftMesh(3, _V(kNan, 0, 0)));  // refused, unchanged
    EXPECT_EQ(a->InsertMesh(m, 0, &up), 0u);  // replaces
    VECTOR3 bad = _V(0, kInf, 0);
    EXPECT_EQ(a->InsertMesh(m, 0, &bad), (UINT)-1);

    // A chain root -> mid -> tip on mesh 0, and one component on mesh 3.
    UINT g0[] = {0}, g1[] = {1};
    MGROUP_ROTATE root(0, g1, 1, _V(0, 1, 0), _V(1, 0, 0), (float)(90 * RAD));
    MGROUP_ROTATE mid(0, g0, 1, _V(0, 1, 1), _V(1, 0, 0), (float)(90 * RAD));
    MGROUP_ROTATE tip(0, g0, 1, _V(0, 1, 1), _V(1, 0, 0), (float)(90 * RAD));
    MGROUP_ROTATE other(3, g0, 1, _V(0, 0, 0), _V(0, 1, 0), 1.0f);
    UINT anim = a->CreateAnimation(0), second = a->CreateAnimation(0);
    ANIMATIONCOMPONENT_HANDLE hr = a->AddAnimationComponent(anim, 0, 1, &root);
    ANIMATIONCOMPONENT_HANDLE hm = a->AddAnimationComponent(anim, 0, 1, &mid, hr);
    ANIMATIONCOMPONENT_HANDLE ht = a->AddAnimationComponent(anim, 0, 1, &tip, hm);
    ANIMATIONCOMPONENT_HANDLE ho = a->AddAnimationComponent(second, 0, 1, &other);
    ASSERT_TRUE(hr && hm && ht && ho);

    EXPECT_FALSE(a->DelAnimationComponent(second, hm));  // not of that animation
    EXPECT_TRUE(a->DelAnimationComponent(anim, hm));
    EXPECT_FALSE(a->DelAnimationComponent(anim, hm));  // its handle is dead, never followed
    EXPECT_EQ(a->AddAnimationComponent(anim, 0, 1, &tip, hm), nullptr);
    // The tip now hangs from the root: at state 1 it turns by both, 180 degrees.
    a->SetAnimation(anim, 1.0);
    std::vector<double> tipAngles;
    nlohmann::json pose = h.Pose("A");
    for (auto &g : pose["groups"])
        if (g["group"].get<int>() == 0 && g["mesh"].get<int>() == 0) tipAngles.push_back(g["angle_deg"].get<double>());
    ASSERT_EQ(tipAngles.size(), 1u);
    EXPECT_NEAR(tipAngles[0], 180, 1e-4);

    // Deleting mesh 3 takes the component that moves it; retaining keeps the others.
    EXPECT_TRUE(a->DelMesh(3));
    EXPECT_FALSE(a->DelMesh(3));
    EXPECT_EQ(h.Describe("A")["animations"][second]["components"], 0);
    EXPECT_FALSE(a->DelAnimationComponent(second, ho));
    EXPECT_TRUE(a->DelMesh(0, true));
    EXPECT_EQ(h.Describe("A")["animations"][anim]["components"], 2);
    h.Pose("A");  // components of an empty slot are harmless

    EXPECT_TRUE(a->DelAnimation(anim));
    EXPECT_FALSE(a->DelAnimation(anim));
    EXPECT_FALSE(a->SetAnimation(anim, 0.5));
    EXPECT_EQ(a->AddAnimationComponent(anim, 0, 1, &root), nullptr);
    EXPECT_FALSE(a->DelAnimationComponent(anim, ht));
    EXPECT_EQ(h.AnimationCount(a->GetHandle()), 2u);  // ids stay: the second is still the second
    EXPECT_EQ(a->CreateAnimation(0), 2u);
    EXPECT_TRUE(a->SetAnimation(second, 0.5));
    EXPECT_EQ(h.Pose("A")["groups"].size(), 0u);
}

TEST_F(World, LegacyCreationTakesTheSurfacePlace) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSELSTATUS vs;
    std::memset(&vs, 0, sizeof vs);
    vs.rbody = oapiGetObjectByName(const_cast<char *>("Earth"));
    vs.status = 1;
    vs.vdata[0] = _V(10 * RAD, 20 * RAD, 30 * RAD);
    std::stringstream trace;
    h.SetTraceStream(&trace);
    OBJHANDLE b = VESSEL::Create("B", "HostTest\\Probe", vs);
    h.SetTraceStream(nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(trace.str().find("\"VESSEL::Create\""), std::string::npos);
    auto pos = h.Describe("B")["position"];
    EXPECT_NEAR(pos["longitude"].get<double>(), 10, 1e-9);
    EXPECT_NEAR(pos["latitude"].get<double>(), 20, 1e-9);
    EXPECT_NEAR(pos["heading"].get<double>(), 30, 1e-9);
    EXPECT_EQ(h.Describe("B")["status"], "landed");
    vs.vdata[0].x = kNan;
    EXPECT_EQ(VESSEL::Create("C", "HostTest\\Probe", vs), nullptr);
    EXPECT_EQ(VESSEL::Create("A", "HostTest\\Probe", vs), nullptr);  // name taken
}

TEST_F(World, FirstBlockOfAKindCountsAndPlainVesselsKeepTheirComments) {
    path = std::string(HOST_TEST_ROOT) + "/Scenarios/HostTest/blocks_" + std::to_string(getpid()) + ".scn";
    std::ofstream(path) << "BEGIN_ENVIRONMENT\n  Help Index\n  Date MJD 60000.5\nEND_ENVIRONMENT\n"
                           "BEGIN_ENVIRONMENT\n  Date MJD 51000.25\nEND_ENVIRONMENT\n"
                           "BEGIN_FOCUS\n  Ship B\nEND_FOCUS\n"
                           "BEGIN_FOCUS\n  Ship A\nEND_FOCUS\n"
                           "BEGIN_SHIPS\n"
                        << Probe("A", 0, 0, 0) << Probe("B", 1, 0, 0)
                        << "Plain:HostTest\\Inert\n  STATUS Landed Earth\n; kept note\n    ; indented note\n\n"
                           "  POS 1 2 ; tail\nEND\nEND_SHIPS\n";
    h.LoadScenario(path);
    EXPECT_DOUBLE_EQ(h.Mjd(), 60000.5);
    EXPECT_EQ(h.FocusName(), "B");
    std::string saved = h.ScenarioText();
    // The second blocks are written as read; the first carry the session's state,
    // the environment as System (Sol when the file named none), Date, then the rest.
    EXPECT_EQ(saved.rfind("BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60000.5000000000\n  Help Index\n"
                          "END_ENVIRONMENT\n\nBEGIN_ENVIRONMENT\n  Date MJD 51000.25\nEND_ENVIRONMENT\n",
                          0),
              0u)
        << saved;
    EXPECT_NE(saved.find("BEGIN_FOCUS\n  Ship B\nEND_FOCUS\n\nBEGIN_FOCUS\n  Ship A\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Plain:HostTest\\Inert\n  STATUS Landed Earth\n  ; kept note\n    ; indented note\n"
                         "  POS 1 2 ; tail\nEND\n"),
              std::string::npos)
        << saved;
}

TEST_F(World, AMissingEndSwallowsTheNextVesselWithAWarning) {
    Load(60000, "A:HostTest\\Probe\n  STATUS Landed Earth\n  ATTACHED 0:0,B\nB:HostTest\\Probe\n  STATUS Landed Earth\nEND\n"
                "C:HostTest\\Probe\n  STATUS Landed Earth\nNotAHeader:HostTest\\Nothing\nEND\n");
    EXPECT_EQ(h.VesselNames(), (std::vector<std::string>{"A", "C"}));  // as the simulator reads it
    std::vector<std::string> warnings;
    for (const std::string &l : h.LogLines())
        if (l.find("looks like the header of a vessel") != std::string::npos) warnings.push_back(l);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path + ":8: \"B:HostTest\\Probe\" inside vessel A"), std::string::npos) << warnings[0];
}

TEST_F(World, LightsAreActiveWhenMadeAndTraceEveryActivate) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSEL *a = V("A");
    COLOUR4 w = {1, 0.9f, 0.8f, 0}, s = {1, 1, 1, 0}, amb = {0.1f, 0.1f, 0.1f, 0};
    std::stringstream trace;
    h.SetTraceStream(&trace);
    LightEmitter *le = a->AddSpotLight(_V(1, 2, 3), _V(0, -1, 0), 2000, 1e-3, 0, 2e-4, 0.5, 1.0, w, s, amb);
    ASSERT_NE(le, nullptr);
    EXPECT_TRUE(le->IsActive());
    le->Activate(true);
    le->Activate(false);
    le->Activate(false);
    auto *spot = static_cast<SpotLight *>(le);
    spot->SetRange(kNan);
    spot->SetAttenuation(1e-3, kInf, 2e-4);
    spot->SetAperture(kNan, 1.0);
    spot->SetRange(2000);
    spot->SetAttenuation(1e-3, 0, 2e-4);
    spot->SetAperture(0.5, 1.0);
    spot->SetVisibility(LightEmitter::VIS_ALWAYS);
    h.SetTraceStream(nullptr);
    std::vector<std::string> setters;
    for (std::string line; std::getline(trace, line);) {
        auto r = nlohmann::json::parse(line);
        if (r["call"].get<std::string>().find("::Set") != std::string::npos) setters.push_back(r["call"]);
    }
    EXPECT_EQ(setters.size(), 7u);
    EXPECT_EQ(spot->GetVisibility(), LightEmitter::VIS_ALWAYS);
    trace.clear();
    trace.seekg(0);
    std::vector<nlohmann::json> args;
    std::string line;
    while (std::getline(trace, line)) {
        auto r = nlohmann::json::parse(line);
        if (r["call"] == "LightEmitter::Activate") args.push_back(r["args"]);
    }
    EXPECT_EQ(args, (std::vector<nlohmann::json>{{true}, {false}, {false}}));
    auto l = h.Describe("A")["lights"][0];
    EXPECT_EQ(l["type"], "spot");
    EXPECT_EQ(l["range"], 2000.0);
    EXPECT_EQ(l["umbra"], 0.5);
    EXPECT_EQ(l["penumbra"], 1.0);
    EXPECT_EQ(l["attenuation"][2], 2e-4);
    EXPECT_EQ(l["active"], false);
    EXPECT_EQ(a->LightEmitterCount(), 1u);
}

// Position, direction and intensity are held behind pointers (the simulator's
// layout): what a setter takes is what the getters and the host's description
// read back, and a refused value changes neither.
TEST_F(World, LightSettersReachEveryReader) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSEL *a = V("A");
    COLOUR4 c = {1, 1, 1, 0};
    LightEmitter *le = a->AddSpotLight(_V(1, 2, 3), _V(0, -1, 0), 100, 1, 0, 0, 0.5, 1.0, c, c, c);
    ASSERT_NE(le, nullptr);
    struct Case {
        const char *what;
        VECTOR3 pos, dir;
        double intensity;
        VECTOR3 wantPos, wantDir;
        double wantIntensity;
    };
    const Case cases[] = {
        {"as made", _V(1, 2, 3), _V(0, -1, 0), 1.0, _V(1, 2, 3), _V(0, -1, 0), 1.0},
        {"all set", _V(-4, 5, 6), _V(1, 0, 0), 0.25, _V(-4, 5, 6), _V(1, 0, 0), 0.25},
        {"refused", _V(kNan, 0, 0), _V(0, kInf, 0), kNan, _V(-4, 5, 6), _V(1, 0, 0), 0.25},
    };
    for (const Case &k : cases) {
        le->SetPosition(k.pos);
        le->SetDirection(k.dir);
        le->SetIntensity(k.intensity);
        auto d = h.Describe("A")["lights"][0];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(le->GetPosition().data[i], k.wantPos.data[i]) << k.what;
            EXPECT_EQ(le->GetDirection().data[i], k.wantDir.data[i]) << k.what;
            EXPECT_EQ(d["position"][i].get<double>(), k.wantPos.data[i]) << k.what;
            EXPECT_EQ(d["direction"][i].get<double>(), k.wantDir.data[i]) << k.what;
        }
        EXPECT_EQ(le->GetIntensity(), k.wantIntensity) << k.what;
        EXPECT_EQ(d["intensity"].get<double>(), k.wantIntensity) << k.what;
    }
}

TEST_F(World, ValuesThatAreNotNumbersAreRefused) {
    Load(60000, Probe("A", 0, 0, 0));
    VESSEL *a = V("A");
    ATTACHMENTHANDLE down = a->GetAttachmentHandle(false, 0);
    auto before = h.Describe("A");
    size_t logBefore = h.LogLines().size();
    TOUCHDOWNVTX td[3] = {{{{kNan, -1, 0}}, 1, 1, 1, 1}, {{{1, -1, 0}}, 1, 1, 1, 1}, {{{0, -1, 1}}, 1, 1, 1, 1}};
    a->SetSize(kNan);
    a->SetEmptyMass(kInf);
    a->SetTouchdownPoints(td, 3);
    a->SetSurfaceFrictionCoeff(kNan, 1);
    a->SetCameraOffset(_V(0, kInf, 0));
    a->SetCameraDefaultDirection(_V(kNan, 0, 1));
    a->SetAttachmentParams(down, _V(0, 0, kNan), _V(0, -1, 0), _V(0, 0, 1));
    EXPECT_EQ(a->CreateAttachment(false, _V(kNan, 0, 0), _V(0, 1, 0), _V(0, 0, 1), "BAD"), nullptr);
    EXPECT_FALSE(a->SetAnimation(a->CreateAnimation(0), kNan));
    EXPECT_EQ(a->AddSpotLight(_V(0, 0, 0), _V(0, 0, 1), kNan, 1, 0, 0, 0.1, 0.2, {1, 1, 1, 0}, {1, 1, 1, 0},
                              {0, 0, 0, 0}),
              nullptr);
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    a->GetStatusEx(&st);
    VESSELSTATUS2 bad = st;
    bad.surf_lng = kNan;
    a->DefSetStateEx(&bad);
    EXPECT_EQ(oapiCreateVesselEx("B", "HostTest\\Probe", &bad), nullptr);
    VECTOR3 out = _V(1, 2, 3);
    a->Global2Local(_V(kNan, 0, 0), out);
    ExpectNear(out, _V(1, 2, 3), 0);

    auto after = h.Describe("A");
    after["animations"] = before["animations"];  // the one animation made above
    EXPECT_EQ(after, before);
    EXPECT_GE(h.LogLines().size() - logBefore, 10u);  // each refusal is logged
    EXPECT_EQ(h.FindVessel("B"), nullptr);
}

}  // namespace

// Poses are kept between calls: each way of moving a vessel must show at
// once, and a kept pose must be the one a fresh working-out gives, bit for bit.
TEST_F(World, KeptPosesFollowEveryWayOfMovingAVessel) {
    Load(60000, Probe("P", -80.6, 28.6, 90) + Probe("C", 0, 0, 0) + Probe("Q", 20, 20, 0) + Probe("R", 0, 0, 0));
    VESSEL *p = V("P"), *c = V("C"), *q = V("Q"), *r = V("R");
    ATTACHMENTHANDLE down = p->GetAttachmentHandle(false, 0), up = c->GetAttachmentHandle(true, 0);
    ATTACHMENTHANDLE spare = r->GetAttachmentHandle(false, 0);
    double k = 0;
    auto pos = [](VESSEL *v) {
        VECTOR3 x;
        v->GetGlobalPos(x);
        return x;
    };
    auto same = [](const VECTOR3 &a, const VECTOR3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    VESSELSTATUS2 moved{};
    moved.version = 2;
    const struct {
        const char *what;
        VESSEL *watched;
        std::function<void()> move;
    } movers[] = {
        {"attached", c, [&] { ASSERT_TRUE(p->AttachChild(c->GetHandle(), down, up)); }},
        {"its point moved", c, [&] { p->SetAttachmentParams(down, _V(0, 0, 300), _V(0, -1, 0), _V(0, 0, 1)); }},
        {"the parent's state set", c,
         [&] {
             p->GetStatusEx(&moved);
             moved.surf_lng += 0.001;
             p->DefSetStateEx(&moved);
         }},
        {"the parent's touchdown points", c,
         [&] {
             TOUCHDOWNVTX td[3] = {{_V(0, -9, 10), 1e7, 1e5, 1, 1}, {_V(-10, -9, -10), 1e7, 1e5, 1, 1},
                                   {_V(10, -9, -10), 1e7, 1e5, 1, 1}};
             p->SetTouchdownPoints(td, 3);
         }},
        {"time", c, [&] { h.Step(10.0); }},
        {"detached", c, [&] { ASSERT_TRUE(p->DetachChild(down)); }},
        {"its own state set", c,
         [&] {
             c->GetStatusEx(&moved);
             moved.surf_lat += 0.001;
             c->DefSetStateEx(&moved);
         }},
        {"attached again", c, [&] { ASSERT_TRUE(q->AttachChild(c->GetHandle(), q->GetAttachmentHandle(false, 0), up)); }},
        {"the parent deleted", c,
         [&] {
             q->SetAttachmentParams(q->GetAttachmentHandle(false, 0), _V(50, 0, 0), _V(0, -1, 0), _V(0, 0, 1));
             ASSERT_TRUE(h.DeleteVessel("Q"));
         }},
    };
    for (const auto &m : movers) {
        VECTOR3 before = pos(m.watched), again = pos(m.watched);
        EXPECT_TRUE(same(before, again)) << m.what;
        m.move();
        VECTOR3 after = pos(m.watched);
        EXPECT_FALSE(same(after, before) && std::string(m.what) != "the parent deleted") << m.what;
        // A point moved on a vessel that carries nothing makes every pose be
        // worked out afresh: the same numbers as the kept one.
        r->SetAttachmentParams(spare, _V(++k, 0, 0), _V(0, -1, 0), _V(0, 0, 1));
        EXPECT_TRUE(same(pos(m.watched), after)) << m.what;
    }
}

// What the host tells a watcher: only what changed since it last asked.
TEST_F(World, TakeChangesTellsWhatChangedAndNothingElse) {
    Load(60000, Probe("A", -80.6, 28.6, 90) + Probe("B", 0, 0, 0));
    hostsim::Host::Changes first = h.TakeChanges();
    EXPECT_EQ(first.created, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(h.TakeChanges().Empty());
    h.Step(1.0);
    EXPECT_TRUE(h.TakeChanges().Empty()) << "nothing watched changes at rest";

    VESSEL *a = V("A"), *b = V("B");
    UINT anim = b->CreateAnimation(0.0);
    LightEmitter *light = a->AddPointLight(_V(0, 0, 0), 10, 1, 0, 0, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 0});
    hostsim::Host::Changes c = h.TakeChanges();
    EXPECT_EQ(c.vessels, (std::vector<OBJHANDLE>{a->GetHandle(), b->GetHandle()})) << "in creation order";

    EXPECT_EQ(c.kinds, (std::vector<unsigned char>{hostsim::Host::Changes::kLights,
                                                   hostsim::Host::Changes::kAnimations}));

    using C = hostsim::Host::Changes;
    const struct {
        const char *what;
        std::function<void()> change;
        VESSEL *touched;
        unsigned char kinds;  // the parts a watcher must read again
    } changes[] = {
        {"an animation's state", [&] { b->SetAnimation(anim, 0.5); }, b, C::kAnimations},
        {"a light switched", [&] { light->Activate(false); }, a, C::kLights},
        {"a point moved", [&] { a->SetAttachmentParams(a->GetAttachmentHandle(false, 0), _V(1, 2, 3), _V(0, 1, 0), _V(0, 0, 1)); }, a, C::kAttachments},
        {"a point made", [&] { b->CreateAttachment(true, _V(0, 0, 0), _V(0, 1, 0), _V(0, 0, 1), "NEW"); }, b, C::kAttachments},
        {"a point deleted", [&] { b->DelAttachment(b->GetAttachmentHandle(true, b->AttachmentCount(true) - 1)); }, b, C::kAttachments},
        {"an animation deleted", [&] { b->DelAnimation(anim); }, b, C::kAnimations},
        {"the lights cleared", [&] { a->ClearLightEmitters(); }, a, C::kLights},
        {"a point moved and a light made",
         [&] {
             a->SetAttachmentParams(a->GetAttachmentHandle(false, 0), _V(3, 2, 1), _V(0, 1, 0), _V(0, 0, 1));
             a->AddPointLight(_V(0, 0, 0), 10, 1, 0, 0, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 0});
         },
         a, C::kAttachments | C::kLights},
    };
    for (const auto &ch : changes) {
        ch.change();
        hostsim::Host::Changes got = h.TakeChanges();
        EXPECT_EQ(got.vessels, (std::vector<OBJHANDLE>{ch.touched->GetHandle()})) << ch.what;
        EXPECT_EQ(got.kinds, (std::vector<unsigned char>{ch.kinds})) << ch.what;
        EXPECT_TRUE(got.created.empty() && got.deleted.empty()) << ch.what;
    }

    VESSELSTATUS2 st{};
    st.version = 2;
    a->GetStatusEx(&st);
    ASSERT_TRUE(h.CreateVessel("N", "HostTest\\Probe", st));
    ASSERT_TRUE(h.DeleteVessel("B"));
    ASSERT_TRUE(h.CreateVessel("M", "HostTest\\Probe", st));
    ASSERT_TRUE(h.DeleteVessel("M"));
    hostsim::Host::Changes list = h.TakeChanges();
    EXPECT_EQ(list.created, (std::vector<std::string>{"N", "M"}));
    EXPECT_EQ(list.deleted, (std::vector<std::string>{"B", "M"}));
    EXPECT_EQ(list.vessels, (std::vector<OBJHANDLE>{h.FindVessel("N")})) << "the live ones only";
}

// A landed vessel that hangs from nothing takes global points to its frame
// through the planet frame, not through its global pose: the two must agree
// but for the last bits, at any place, stance and date, and after each way
// of moving the vessel (its surface point is kept from call to call).
TEST_F(World, ALandedVesselsFrameAgreesWithItsGlobalPose) {
    Load(60000, Probe("P", -80.6, 28.6, 90) + Probe("Q", 170, -65, 300) + Probe("R", 0, 89.9, 0) + Probe("C", 0, 0, 0));
    VESSEL *c = V("C");
    ATTACHMENTHANDLE up = c->GetAttachmentHandle(true, 0);
    // local = rot^T (glob - pos) of the vessel's global pose, to within the
    // rounding of the global coordinates (the Earth is 1.5e11 m from the
    // Sun, the origin: 3e-5 m a unit in the last place).
    auto agrees = [&](VESSEL *v, const std::string &when) {
        VECTOR3 pos, earth, sun;
        MATRIX3 rot;
        v->GetGlobalPos(pos);
        v->GetRotationMatrix(rot);
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Earth")), &earth);
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Sun")), &sun);
        for (const VECTOR3 &g : {sun, earth, pos, pos + _V(120.0, -35.0, 7.5), earth + _V(0, 7e6, 0)}) {
            VECTOR3 local, expected = tmul(rot, g - pos);
            v->Global2Local(g, local);
            double tol = 1e-15 * (length(g) + length(pos));
            EXPECT_LE(length(local - expected), tol) << v->GetName() << " " << when;
        }
    };
    const struct {
        const char *what;
        const char *vessel;
        std::function<void()> move;
    } movers[] = {
        {"as loaded", "P", [] {}},
        {"time", "P", [&] { h.Step(3600.0); }},
        {"its state set", "Q",
         [&] {
             VESSELSTATUS2 st{};
             st.version = 2;
             V("Q")->GetStatusEx(&st);
             st.surf_lng -= 0.5;
             st.surf_lat += 0.25;
             V("Q")->DefSetStateEx(&st);
         }},
        {"its touchdown points", "R",
         [&] {
             TOUCHDOWNVTX td[3] = {{_V(0, -30, 10), 1e7, 1e5, 1, 1}, {_V(-10, -29, -10), 1e7, 1e5, 1, 1},
                                   {_V(10, -31, -10), 1e7, 1e5, 1, 1}};
             V("R")->SetTouchdownPoints(td, 3);
         }},
        {"hung from a parent", "C",
         [&] {
             ASSERT_TRUE(V("P")->AttachChild(c->GetHandle(), V("P")->GetAttachmentHandle(false, 0), up));
             V("P")->SetAttachmentParams(V("P")->GetAttachmentHandle(false, 0), _V(0, 40, 300), _V(0, -1, 0),
                                         _V(0, 0, 1));
         }},
        {"let go where it hung", "C", [&] { ASSERT_TRUE(V("P")->DetachChild(V("P")->GetAttachmentHandle(false, 0))); }},
        {"a day later", "C", [&] { h.Step(86400.0); }},
    };
    // The vessel's origin where its surface coordinates put it, in its own
    // frame: zero to within the rounding of the global coordinates.
    auto standsWhereItIs = [&](VESSEL *v, const std::string &when) {
        double lng, lat, radius;
        ASSERT_NE(v->GetEquPos(lng, lat, radius), nullptr);
        VECTOR3 earth, local;
        MATRIX3 re;
        oapiGetGlobalPos(oapiGetObjectByName(const_cast<char *>("Earth")), &earth);
        oapiGetRotationMatrix(oapiGetObjectByName(const_cast<char *>("Earth")), &re);
        VECTOR3 origin = earth + mul(re, host::world::SurfaceUp(lng, lat) * radius);
        v->Global2Local(origin, local);
        EXPECT_LE(length(local), 2e-15 * length(origin)) << v->GetName() << " " << when;
    };
    for (const auto &m : movers) {
        VESSEL *v = V(m.vessel);
        VECTOR3 before;
        v->Global2Local(_V(0, 0, 0), before);
        m.move();
        for (const char *name : {"P", "Q", "R", "C"}) {
            agrees(V(name), m.what);
            if (V(name)->GroundContact()) standsWhereItIs(V(name), m.what);
        }
        VECTOR3 after;
        v->Global2Local(_V(0, 0, 0), after);
        EXPECT_FALSE(after.x == before.x && after.y == before.y && after.z == before.z && std::string(m.what) != "as loaded")
            << m.vessel << " did not move when " << m.what;
    }
}

// A step holds the Earth for its length and keeps the last point it took to
// the planet frame: what module code is answered in a step, for any points
// in any order and from any vessel, is what the same call answers after it,
// bit for bit.
TEST_F(World, FramesInAStepAnswerAsTheSameCallsAfterIt) {
    std::string ships;
    const double places[][3] = {{-80.6, 28.6, 90}, {12.5, -40.25, 10}, {170, 65, 300}};
    for (int i = 0; i < 3; ++i) {
        std::string block = Probe(("F" + std::to_string(i)).c_str(), places[i][0], places[i][1], places[i][2]);
        ships += block.insert(block.rfind("END"), "  TESTKEY frames\n");
    }
    Load(60000.25, ships);
    std::stringstream trace;
    for (int step = 0; step < 3; ++step) {
        trace.str("");
        h.SetTraceStream(&trace);
        h.Step(1.0);
        h.SetTraceStream(nullptr);
        int seen = 0;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json r = nlohmann::json::parse(line);
            if (r["call"] != "Global2Local") continue;
            ++seen;
            const nlohmann::json &g = r["args"][0], &ret = r["ret"];
            VECTOR3 local;
            V(r["vessel"].get<std::string>().c_str())
                ->Global2Local(_V(g[0].get<double>(), g[1].get<double>(), g[2].get<double>()), local);
            EXPECT_EQ(local.x, ret[0].get<double>()) << line;
            EXPECT_EQ(local.y, ret[1].get<double>()) << line;
            EXPECT_EQ(local.z, ret[2].get<double>()) << line;
        }
        EXPECT_EQ(seen, 15) << "step " << step;
    }
}
