// Two pads of one scenario, each with its mobile tower on the way, when one
// mobile tower is deleted in the middle of its drive: the other pad goes on
// untouched, the pad that lost its tower goes on without it, and the saved
// result, loaded again, gives that pad a new mobile tower and the other pad
// its own one back.
#include "ScenarioText.h"
#include "TowerSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace integration {
namespace {

struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/integration-two-pads-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(TwoPads, OneMobileTowerDeletedMidMoveTheOtherArrivesAndAReloadMakesANewOne) {
    TempDir dir;
    const std::string savedPath = dir.path + "/after.scn";
    const ScnText fixture = ParseScenario(ReadFile(FixturePath("two_pads_evening.scn")));
    const double targetB = SavedRail(*fixture.Ship("Pad39B_t2")).target;  // 110 m
    ASSERT_EQ(SavedRail(*fixture.Ship("Pad39A_t2")).target, 410.0);

    {
        TowerSession s;
        s.Load(FixturePath("two_pads_evening.scn"));
        s.Trace(false);
        s.Step(0.02, 500);
        const double zA = s.Attachment("Pad39A", "TWR2")["position"][2];
        ASSERT_GT(zA, 40.0);
        ASSERT_LT(zA, 410.0);
        ASSERT_LT(s.Attachment("Pad39B", "TWR2")["position"][2].get<double>(), targetB);

        ASSERT_TRUE(s.host().DeleteVessel("Pad39A_t2"));
        s.Step(0.02, 15000);  // 300 s: Pad39B's tower arrives long before

        EXPECT_EQ(s.host().VesselNames(), (std::vector<std::string>{"Pad39A", "Pad39B", "Pad39B_t2"}));
        json twr2A = s.Attachment("Pad39A", "TWR2");
        EXPECT_EQ(twr2A["attached"], nullptr);
        EXPECT_EQ(twr2A["position"], json::array({0.0, 0.0, zA})) << "left where its last report put it";
        EXPECT_EQ(s.Describe("Pad39A")["animations"][0]["state"], 0.0) << "platform 1 closed on";

        EXPECT_EQ(s.Attachment("Pad39B", "TWR2")["position"], json::array({0.0, 0.0, targetB}));
        EXPECT_NEAR(s.InFrameOf("Pad39B", "Pad39B_t2").z, targetB, 1e-3);
        EXPECT_EQ(s.Describe("Pad39B_t2")["animations"][0]["state"], 0.0) << "its platforms closed on";
        s.host().SaveScenario(savedPath);
    }

    const ScnText after = ParseScenario(ReadFile(savedPath));
    EXPECT_EQ(after.ShipNames(), (std::vector<std::string>{"Pad39A", "Pad39B", "Pad39B_t2"}));
    {
        TowerSession s;
        s.Load(savedPath);
        // Pad39A finds no "Pad39A_t2" and makes one at its own place; Pad39B
        // finds its own.
        std::vector<json> made = s.Calls("oapiCreateVesselEx");
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]["vessel"], "Pad39A");
        EXPECT_EQ(made[0]["args"][0], "Pad39A_t2");
        EXPECT_EQ(s.host().VesselNames(), (std::vector<std::string>{"Pad39A", "Pad39B", "Pad39B_t2", "Pad39A_t2"}));
        s.Step(0.0);
        EXPECT_EQ(s.Attachment("Pad39A", "TWR2")["attached"], "Pad39A_t2");
        EXPECT_EQ(s.Attachment("Pad39A", "TWR2")["position"], json::array({0.0, 0.0, 0.0}));
        EXPECT_NEAR(s.InFrameOf("Pad39A", "Pad39A_t2").z, 0.0, 1e-3);
        EXPECT_EQ(s.Attachment("Pad39B", "TWR2")["position"], json::array({0.0, 0.0, targetB}));
        EXPECT_NEAR(s.InFrameOf("Pad39B", "Pad39B_t2").z, targetB, 1e-3);
    }
}

}  // namespace
}  // namespace integration
