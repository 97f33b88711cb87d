// The scenarios the release ships with a rocket on the pad: what each was
// made to show holds in the host, and a save keeps every line of the rocket
// (a vessel of the simulator's own, which the stand-in host only carries)
// and of the towers as they were read.
#include "ScenarioText.h"
#include "TowerSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace integration {
namespace {

struct Shipped {
    const char *file;      // under the install tree's Scenarios/Zelmar/
    const char *rocket;    // the vessel standing at the launch point
    bool platformsOpen;    // all three main tower platforms
    double railPos;        // the mobile tower's station [m]
    bool lightsOn;         // the Sun below 3 degrees
};

void PrintTo(const Shipped &s, std::ostream *os) { *os << s.file; }

const Shipped kShipped[] = {
    {"Atlantis by day.scn", "Atlantis", false, 110.0, false},
    {"Atlantis at night.scn", "Atlantis", true, 300.0, true},
};

class ShippedScenario : public ::testing::TestWithParam<Shipped> {
protected:
    void SetUp() override {
        path = std::string(ZELMAR_ROOT) + "/Scenarios/Zelmar/" + GetParam().file;
        read = ParseScenario(ReadFile(path));
        ASSERT_FALSE(read.ships.empty()) << "no scenario " << path;
        s.Load(path);
        s.Step(0.0);
    }
    std::string path;
    ScnText read;
    TowerSession s;
};

TEST_P(ShippedScenario, ShowsThePadAsItsDescriptionTells) {
    const Shipped &c = GetParam();
    bool described = false;
    for (const ScnBlock &b : read.blocks) described |= b.name == "DESC" && !b.lines.empty();
    EXPECT_TRUE(described) << "no BEGIN_DESC";
    // The rocket stands at the launch point, where the platforms reach: on
    // the main tower's vertical axis (x = z = 0 in its frame).
    // (The rocket has no module in the stand-in host: its place comes from
    // the host's description, the tower's frame from its global rotation.)
    json d = s.Describe("Pad39A"), r = s.Describe(c.rocket);
    ASSERT_FALSE(r.is_null());
    double local[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            local[i] += d["global"]["rotation"][k][i].get<double>() *
                        (r["global"]["position"][k].get<double>() - d["global"]["position"][k].get<double>());
    EXPECT_NEAR(local[0], 0.0, 0.5);
    EXPECT_NEAR(local[2], 0.0, 0.5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d["animations"][i]["state"], c.platformsOpen ? 1.0 : 0.0) << i;
    EXPECT_EQ(s.Attachment("Pad39A", "TWR2")["position"], json::array({0.0, 0.0, c.railPos}));
    EXPECT_EQ(s.Attachment("Pad39A", "TWR2")["attached"], "Pad39A_t2");
    // Standing on the ground: the frame 6 m above it, where the pad's concrete is modelled.
    EXPECT_NEAR(d["position"]["height"].get<double>(), 6.0, 1e-9);
    EXPECT_EQ(c.lightsOn, s.SunElevationDeg("Pad39A") < 3.0);
    for (const json &l : d["lights"]) EXPECT_EQ(l["active"], c.lightsOn);
}

TEST_P(ShippedScenario, SavedAgainKeepsTheRocketAndTheTowersAsRead) {
    ScnText again = s.Saved();
    ASSERT_EQ(again.ShipNames(), read.ShipNames());
    for (const ScnVessel &x : read.ships) {
        const ScnVessel &y = *again.Ship(x.name);
        EXPECT_EQ(y.className, x.className) << x.name;
        if (x.name == GetParam().rocket) {
            // Every line, in its order, as read.
            ASSERT_EQ(y.lines.size(), x.lines.size()) << x.name;
            for (size_t i = 0; i < x.lines.size(); ++i)
                EXPECT_EQ(CompareLines(x.lines[i], y.lines[i], 1e-9), "") << x.name << ": " << x.lines[i];
            continue;
        }
        // The towers: every line they were given comes back (the host adds
        // its own ALT and AROT to a hand-written landed vessel).
        for (const std::string &line : x.lines) {
            const std::string keyword = Words(line).at(0);
            if (x.Has("ATTACHED") && (keyword == "POS" || keyword == "HEADING" || keyword == "ALT" || keyword == "AROT"))
                continue;  // where a hung tower stands is its parent's to say
            std::vector<std::string> values = y.Values(keyword);
            ASSERT_FALSE(values.empty() && !y.Has(keyword)) << x.name << " lost " << line;
            std::string got = keyword;
            for (const std::string &v : values) got += " " + v;
            EXPECT_EQ(CompareLines(line, got, 1e-9), "") << x.name;
        }
    }
    for (const ScnBlock &b : read.blocks) {
        bool kept = false;
        for (const ScnBlock &a : again.blocks) kept |= a.name == b.name && a.lines == b.lines;
        EXPECT_TRUE(kept) << "block " << b.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Release, ShippedScenario, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped> &i) {
                             return std::string(i.param.lightsOn ? "Night" : "Day");
                         });

}  // namespace
}  // namespace integration
