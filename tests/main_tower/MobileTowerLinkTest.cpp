// The main tower and its mobile tower, both modules run by the stand-in
// host: found or created, attached at "TWR2", carried along the rails, sent
// the relayed commands; and never a call to a vessel that is gone or of
// another kind.
#include "TowerHarness.h"

#include "frame/FamilyCodes.h"
#include "frame/OverShip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using nlohmann::json;
using towertest::Session;
using towertest::Tower;

json Attachment(Session &s, const std::string &vessel, const std::string &id) {
    json d = s.host().Describe(vessel);
    for (const json &a : d["attachments"])
        if (a["id"] == id) return a;
    return json();
}

// The mobile tower's global position in the main tower's frame [m].
VECTOR3 InTowerFrame(Session &s, const std::string &tower, const std::string &mobile) {
    VECTOR3 g, local;
    s.host().Interface(s.Handle(mobile))->GetGlobalPos(g);
    s.host().Interface(s.Handle(tower))->Global2Local(g, local);
    return local;
}

bool Has(const std::vector<std::string> &names, const std::string &name) {
    for (const std::string &n : names)
        if (n == name) return true;
    return false;
}

TEST(MobileTowerLink, ATowerWithoutOneCreatesItAttachedAtItsOwnPlace) {
    Session s;
    s.Load(Tower("Pad1"));
    ASSERT_TRUE(Has(s.host().VesselNames(), "Pad1_t2"));
    std::vector<json> made = s.Calls("Pad1", "oapiCreateVesselEx");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]["args"][0], "Pad1_t2");
    EXPECT_EQ(made[0]["args"][1], "\\Zelmar\\ZelmarGRVKtower2");

    json mobile = s.host().Describe("Pad1_t2");
    EXPECT_EQ(mobile["class"], "\\Zelmar\\ZelmarGRVKtower2");
    EXPECT_EQ(mobile["parent"], "Pad1");
    json twr2 = Attachment(s, "Pad1", "TWR2");
    EXPECT_EQ(twr2["attached"], "Pad1_t2");
    EXPECT_EQ(twr2["position"], json::parse("[0, 0, 0]"));
    VECTOR3 at = InTowerFrame(s, "Pad1", "Pad1_t2");
    EXPECT_NEAR(at.x, 0.0, 1e-3);
    EXPECT_NEAR(at.z, 0.0, 1e-3);

    // Saved and loaded again: the tower finds it and makes no second one.
    s.Reload();
    std::vector<std::string> names = s.host().VesselNames();
    EXPECT_EQ(names.size(), 2u);
    EXPECT_TRUE(s.Calls("Pad1", "oapiCreateVesselEx").empty());
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["attached"], "Pad1_t2");
}

TEST(MobileTowerLink, AnInstantStationIsReachedBeforeTheRelayReturns) {
    Session s;
    s.Load(Tower("Pad1"));
    s.Step(0.02);  // the mobile tower finds its parent
    s.RelayRailStation("Pad1", TWC_RAIL_LAUNCH, true);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 300]"));
    VECTOR3 at = InTowerFrame(s, "Pad1", "Pad1_t2");
    EXPECT_NEAR(at.z, 300.0, 1e-3) << "carried 300 m along the main tower's z axis";
    EXPECT_NEAR(at.x, 0.0, 1e-3);

    s.RelayRailStation("Pad1", TWC_RAIL_SERVICE, true);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 0]"));
}

TEST(MobileTowerLink, ASmoothStationIsDrivenTo) {
    Session s;
    s.Load(Tower("Pad1"));
    s.Step(0.02);
    s.RelayRailStation("Pad1", TWC_RAIL_ROCKET_SETTING, false);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 0]")) << "not at once";
    s.Step(1.0, 30);
    double z = Attachment(s, "Pad1", "TWR2")["position"][2];
    EXPECT_GT(z, 10.0);
    EXPECT_LT(z, 110.0);
}

TEST(MobileTowerLink, PositionReportsMoveTWR2AlongZOnly) {
    Session s;
    s.Load(Tower("Pad1"));
    OverShip *tower = FamilyInterfaceOf(s.Handle("Pad1"));
    ASSERT_NE(tower, nullptr);
    tower->CommandValue(TWV_RAIL_POSITION, 300.0);
    json twr2 = Attachment(s, "Pad1", "TWR2");
    EXPECT_EQ(twr2["position"], json::parse("[0, 0, 300]"));
    EXPECT_EQ(twr2["direction"], json::parse("[0, -1, 0]"));
    EXPECT_EQ(twr2["rotation"], json::parse("[0, 0, 1]"));
    tower->CommandValue(11, 120.0);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 300]"));
    tower->CommandValue(TWV_RAIL_POSITION, 0.0);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 0]"));
}

TEST(MobileTowerLink, PlatformCommandsAreRelayed) {
    struct Case {
        bool open, instant;
        const char *platformsAfterStep;  // the mobile tower's saved platform state
    };
    // Smooth commands start a motion (state 3 opening, 2 closing), instant
    // ones set the end (1 open, 0 closed). Each starts at the other end, so
    // a command that is not passed on leaves another state.
    const Case cases[] = {{true, true, "1 "}, {false, true, "0 "}, {true, false, "3 "}, {false, false, "2 "}};
    for (const Case &c : cases) {
        Session s;
        s.Load(Tower("Pad1"));
        s.Step(0.02);
        if (!c.open) {
            s.RelayMobilePlatforms("Pad1", true, true);
            s.Step(0.02);
            ASSERT_EQ(s.Line("Pad1_t2", "PLATFORMS").compare(0, 2, "1 "), 0) << "open before the close";
        }
        s.RelayMobilePlatforms("Pad1", c.open, c.instant);
        s.Step(0.02);
        std::string line = s.Line("Pad1_t2", "PLATFORMS");
        EXPECT_EQ(line.compare(0, 2, c.platformsAfterStep), 0)
            << "open " << c.open << " instant " << c.instant << ": " << line;
    }
}

TEST(MobileTowerLink, ADeletedMobileTowerGetsNoCall) {
    Session s;
    s.Load(Tower("Pad1"));
    s.Step(0.02);
    s.RelayRailStation("Pad1", TWC_RAIL_LAUNCH, false);
    s.Step(0.5, 10);  // in the middle of the move
    ASSERT_TRUE(s.host().DeleteVessel("Pad1_t2"));
    s.ClearTrace();
    s.RelayRailStation("Pad1", TWC_RAIL_FARTHEST, true);
    s.RelayMobilePlatforms("Pad1", true, false);
    // Only the liveness test of the first relay; the handle is then
    // forgotten.
    std::vector<json> calls = s.Calls();
    ASSERT_EQ(calls.size(), 1u) << calls.size();
    EXPECT_EQ(calls[0]["call"], "oapiIsVessel");
    s.Step(0.5, 4);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["attached"], nullptr);
    EXPECT_NE(Attachment(s, "Pad1", "TWR2")["position"][2], 410.0);
    EXPECT_FALSE(s.Line("Pad1", "PLATFORM1").empty()) << "the main tower works on";
}

TEST(MobileTowerLink, ADetachedMobileTowerIsStillCommanded) {
    // Detached, the mobile tower is still alive and still the main tower's:
    // the relays reach it; carried again at "TWR2", it is moved there.
    Session s;
    s.Load(Tower("Pad1"));
    s.Step(0.02);
    VESSEL *tower = s.host().Interface(s.Handle("Pad1"));
    ATTACHMENTHANDLE twr2 = tower->GetAttachmentHandle(false, 0);
    ASSERT_TRUE(tower->DetachChild(twr2));
    s.RelayRailStation("Pad1", TWC_RAIL_LAUNCH, true);
    s.RelayMobilePlatforms("Pad1", true, true);
    EXPECT_EQ(s.Line("Pad1_t2", "PLATFORMS").compare(0, 2, "1 "), 0);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["attached"], nullptr);

    VESSEL *mobile = s.host().Interface(s.Handle("Pad1_t2"));
    ASSERT_TRUE(tower->AttachChild(s.Handle("Pad1_t2"), twr2, mobile->GetAttachmentHandle(true, 0)));
    s.Step(0.02);
    s.RelayRailStation("Pad1", TWC_RAIL_FARTHEST, true);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 410]"));
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["attached"], "Pad1_t2");
}

TEST(MobileTowerLink, AVesselOfAnotherKindUnderTheNameGetsNoFamilyCall) {
    // A plain vessel: its class has no module.
    Session s;
    s.Load(Tower("Pad1") + "Pad1_t2:NoSuchClass\n  STATUS Landed Earth\n  POS -80.6 28.6\nEND\n");
    EXPECT_TRUE(s.Calls("Pad1", "oapiCreateVesselEx").empty()) << "found by name, whatever its class";
    EXPECT_TRUE(s.Calls("Pad1", "AttachChild").empty()) << "it has no point towards a parent";
    s.ClearTrace();
    s.RelayRailStation("Pad1", TWC_RAIL_LAUNCH, true);
    s.RelayMobilePlatforms("Pad1", true, true);
    // The relays may ask for its interface; the host has none to give, so
    // nothing is sent.
    for (const json &c : s.Calls()) {
        if (c["call"] == "oapiGetVesselInterface") {
            EXPECT_EQ(c["ret"], nullptr) << c.dump();
        }
    }
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 0]"));
}

TEST(MobileTowerLink, ANameTooLongForTheBufferMeansNoMobileTower) {
    Session s;
    s.Load(Tower("Pad1"));
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    status.version = 2;
    s.host().Interface(s.Handle("Pad1"))->GetStatusEx(&status);
    // 253 characters and the suffix need 257 bytes; 252 fit exactly.
    const std::string fits(252, 'L'), tooLong(253, 'T');
    ASSERT_TRUE(s.host().CreateVessel(fits, "Zelmar\\ZelmarGRVKtower1", status));
    ASSERT_TRUE(s.host().CreateVessel(tooLong, "Zelmar\\ZelmarGRVKtower1", status));
    EXPECT_TRUE(s.Handle(fits + "_t2")) << "the longest name that fits still gets its mobile tower";
    EXPECT_FALSE(s.Handle(tooLong.substr(0, 252) + "_t2"));
    EXPECT_FALSE(s.Handle(tooLong + "_t2"));
    EXPECT_TRUE(s.Calls(tooLong, "oapiGetVesselByName").empty());
    s.Step(0.1, 3);
    s.RelayRailStation(tooLong, TWC_RAIL_LAUNCH, true);
}

TEST(MobileTowerLink, TwoPadsRunSideBySide) {
    Session s;
    s.Load(Tower("Pad1") + Tower("Pad2"));
    s.Step(0.02);
    s.RelayRailStation("Pad1", TWC_RAIL_FARTHEST, true);
    s.RelayRailStation("Pad2", TWC_RAIL_ROCKET_SETTING, false);
    s.Step(1.0, 10);
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["attached"], "Pad1_t2");
    EXPECT_EQ(Attachment(s, "Pad2", "TWR2")["attached"], "Pad2_t2");
    EXPECT_EQ(Attachment(s, "Pad1", "TWR2")["position"], json::parse("[0, 0, 410]"));
    double z2 = Attachment(s, "Pad2", "TWR2")["position"][2];
    EXPECT_GT(z2, 0.0);
    EXPECT_LT(z2, 110.0);
}

}  // namespace
