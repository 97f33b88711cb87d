// Scenarios saved by earlier builds (tests/integration/fixtures, made with
// hostsim as its README says) loaded by the modules of this build: the state
// they hold is what the host shows, a save gives the same file back, and the
// motions they were saved in go on to their ends. Everything expected is read
// from the fixture's own lines, so each check holds for every fixture; the
// table only says what each fixture was made to capture.
#include "ScenarioText.h"
#include "TowerSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace integration {
namespace {

struct Fixture {
    const char *file;
    int mainTowers, mobileTowers;
    int motions;                // platforms, rigs and rail drives moving when saved
    bool lightsOnAtFirstStep;   // the Sun below 3 degrees over the pads
};

void PrintTo(const Fixture &f, std::ostream *os) { *os << f.file; }

const Fixture kFixtures[] = {
    {"demo_first_save.scn", 1, 1, 0, false},
    {"demo_end_of_run.scn", 1, 1, 0, true},
    {"pad_with_towers_mid_motion.scn", 1, 1, 4, false},
    {"two_pads_evening.scn", 2, 2, 4, true},
};

const char *kMainPlatforms[] = {"PLATFORM1", "PLATFORM2", "PLATFORM3"};

// The main tower a mobile tower hangs from, from its "ATTACHED 0:0,NAME" line.
std::string SavedParent(const ScnVessel &v) {
    std::vector<std::string> a = v.Values("ATTACHED");
    return a.size() == 3 ? a[2] : "";
}

bool Moving(Platform p) { return p.state >= 2; }

class SavedScenario : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        saved = ParseScenario(ReadFile(FixturePath(GetParam().file)));
        ASSERT_FALSE(saved.ships.empty()) << "no fixture " << GetParam().file;
        s.Load(FixturePath(GetParam().file));
    }

    // The main towers and mobile towers of the file, in file order.
    void Towers(std::vector<const ScnVessel *> &mains, std::vector<const ScnVessel *> &mobiles) const {
        for (const ScnVessel &v : saved.ships) {
            if (IsMainTower(v)) mains.push_back(&v);
            if (IsMobileTower(v)) mobiles.push_back(&v);
        }
    }

    // The lights of a main tower as the sun test and the switch decide them
    // now; -1 when the Sun stands too near the threshold to tell.
    int LightsShouldBeOn(const ScnVessel &tower) const {
        double sun = s.SunElevationDeg(tower.name);
        if (std::fabs(sun - 3.0) < 0.01) return -1;
        return tower.Numbers("LIGHTS").at(0) != 0 && sun < 3.0;
    }

    // on: 1 all six lit, 0 all dark, -1 not to be told.
    void ExpectLights(const ScnVessel &tower, int on) const {
        if (on < 0) return;
        json lights = s.Describe(tower.name)["lights"];
        ASSERT_EQ(lights.size(), 6u) << tower.name;
        for (const json &l : lights) EXPECT_EQ(l["active"], on == 1) << tower.name;
    }

    ScnText saved;
    TowerSession s;
};

TEST_P(SavedScenario, HoldsWhatItWasMadeToCapture) {
    std::vector<const ScnVessel *> mains, mobiles;
    Towers(mains, mobiles);
    EXPECT_EQ(static_cast<int>(mains.size()), GetParam().mainTowers);
    EXPECT_EQ(static_cast<int>(mobiles.size()), GetParam().mobileTowers);
    int motions = 0;
    for (const ScnVessel *m : mains)
        for (const char *k : kMainPlatforms) motions += Moving(SavedPlatform(*m, k));
    for (const ScnVessel *t : mobiles) {
        motions += Moving(SavedPlatform(*t, "PLATFORMS"));
        Rail r = SavedRail(*t);
        motions += r.target != r.pos;
    }
    EXPECT_EQ(motions, GetParam().motions);
    for (const ScnVessel *m : mains) EXPECT_EQ(LightsShouldBeOn(*m), GetParam().lightsOnAtFirstStep) << m->name;
}

// Loading makes no vessel (every mobile tower of the file is found, none is
// made again) and shows the saved state; the lights wait for the first step.
TEST_P(SavedScenario, LoadsTheSavedState) {
    EXPECT_EQ(s.host().VesselNames(), saved.ShipNames());
    EXPECT_TRUE(s.Calls("oapiCreateVesselEx").empty());

    std::vector<const ScnVessel *> mains, mobiles;
    Towers(mains, mobiles);
    for (const ScnVessel *m : mains) {
        json d = s.Describe(m->name);
        ASSERT_FALSE(d.is_null()) << m->name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d["animations"][i]["state"], SavedPlatform(*m, kMainPlatforms[i]).pos) << m->name << " " << i;
        EXPECT_NEAR(d["position"]["height"].get<double>(), m->Numbers("G_ELEVATION").at(0), 1e-6) << m->name;
        ExpectLights(*m, 0);
    }
    for (const ScnVessel *t : mobiles) {
        json d = s.Describe(t->name);
        ASSERT_FALSE(d.is_null()) << t->name;
        EXPECT_EQ(d["animations"][0]["state"], SavedPlatform(*t, "PLATFORMS").pos) << t->name;
        const std::string parent = SavedParent(*t);
        EXPECT_EQ(d["parent"], parent) << t->name;
        EXPECT_EQ(s.Attachment(parent, "TWR2")["attached"], t->name);
    }

    // A paused step: every mobile tower finds its parent and tells it where
    // it stands; "TWR2" goes there, and the lights follow the Sun.
    s.Step(0.0);
    for (const ScnVessel *t : mobiles) {
        const std::string parent = SavedParent(*t);
        const double railPos = SavedRail(*t).pos;
        json twr2 = s.Attachment(parent, "TWR2")["position"];
        EXPECT_EQ(twr2, json::array({0.0, 0.0, railPos})) << parent;
        VECTOR3 at = s.InFrameOf(parent, t->name);
        EXPECT_NEAR(at.x, 0.0, 1e-3) << t->name;
        EXPECT_NEAR(at.y, 0.0, 1e-3) << t->name;
        EXPECT_NEAR(at.z, railPos, 1e-3) << t->name;
    }
    for (const ScnVessel *m : mains) ExpectLights(*m, LightsShouldBeOn(*m));
}

// Saved again after the paused step, every block and every vessel line is as
// in the file: same words, same numbers. A mobile tower's place is the
// host's to write from the point it hangs at (ATTACHED decides where it
// stands when loaded), so its position is compared to within what its
// two-decimal rail position can move it; its heading is left out, since its
// z axis stands vertical at "TWR2" and leaves the heading undefined.
TEST_P(SavedScenario, SavesAgainAsItWasSaved) {
    s.Step(0.0);
    ScnText again = s.Saved();

    ASSERT_EQ(again.blocks.size(), saved.blocks.size());
    for (size_t b = 0; b < saved.blocks.size(); ++b) {
        const ScnBlock &x = saved.blocks[b], &y = again.blocks[b];
        EXPECT_EQ(y.name, x.name);
        ASSERT_EQ(y.lines.size(), x.lines.size()) << x.name;
        for (size_t i = 0; i < x.lines.size(); ++i)
            EXPECT_EQ(CompareLines(x.lines[i], y.lines[i], 1e-9), "") << x.name << ": " << x.lines[i];
    }

    ASSERT_EQ(again.ShipNames(), saved.ShipNames());
    for (const ScnVessel &x : saved.ships) {
        const ScnVessel &y = *again.Ship(x.name);
        EXPECT_EQ(y.className, x.className);
        ASSERT_EQ(y.lines.size(), x.lines.size()) << x.name;
        const bool hung = x.Has("ATTACHED");
        for (size_t i = 0; i < x.lines.size(); ++i) {
            const std::string keyword = Words(x.lines[i]).at(0);
            EXPECT_EQ(Words(y.lines[i]).at(0), keyword) << x.name << " line " << i;
            if (hung && keyword == "HEADING") continue;
            double tolerance = 1e-9;
            if (hung && keyword == "POS") tolerance = 2e-7;  // degrees written with 7 decimals
            if (hung && (keyword == "ALT" || keyword == "AROT")) tolerance = 1e-3;
            EXPECT_EQ(CompareLines(x.lines[i], y.lines[i], tolerance), "") << x.name << ": " << x.lines[i];
        }
    }
}

// One step after the load every saved motion goes on from where it was saved,
// at its own rate: nothing starts again from the beginning or jumps.
TEST_P(SavedScenario, MovesOnFromWhereItWasSaved) {
    const double dt = 0.02;
    s.Step(0.0);
    s.Step(dt);
    std::vector<const ScnVessel *> mains, mobiles;
    Towers(mains, mobiles);
    // A platform moving at rate [1/s] from its saved place.
    auto expected = [&](Platform p, double rate) {
        if (p.state < 2) return p.pos;
        return p.state == 2 ? std::max(0.0, p.pos - rate * dt) : std::min(1.0, p.pos + rate * dt);
    };
    for (const ScnVessel *m : mains) {
        json anims = s.Describe(m->name)["animations"];
        const double rates[] = {m->Numbers("PLATFORM1").at(2), 0.075, 0.025};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(anims[i]["state"].get<double>(), expected(SavedPlatform(*m, kMainPlatforms[i]), rates[i]), 1e-12)
                << m->name << " " << kMainPlatforms[i];
    }
    for (const ScnVessel *t : mobiles) {
        EXPECT_NEAR(s.Describe(t->name)["animations"][0]["state"].get<double>(),
                    expected(SavedPlatform(*t, "PLATFORMS"), 0.05), 1e-12)
            << t->name;
        const Rail saved = SavedRail(*t);
        const double z = s.Attachment(SavedParent(*t), "TWR2")["position"][2];
        if (saved.target == saved.pos) {
            EXPECT_EQ(z, saved.pos) << t->name;
        } else {
            // On towards the target, by about one step at the saved speed.
            const double moved = (z - saved.pos) * (saved.target > saved.pos ? 1 : -1);
            EXPECT_GT(moved, 0.5 * saved.speed * dt) << t->name;
            EXPECT_LT(moved, 1.5 * saved.speed * dt) << t->name;
        }
    }
}

// Run on, every saved motion ends where the drives say: platforms and rigs
// open or closed, every mobile tower at its saved target with "TWR2" there;
// nothing else changes and no vessel appears or goes.
TEST_P(SavedScenario, SavedMotionsGoOnToTheirEnds) {
    s.Trace(false);
    s.Step(0.02, 25000);  // 500 s: the longest move, 0 to 410 m, takes 260 s

    EXPECT_EQ(s.host().VesselNames(), saved.ShipNames());
    ScnText now = s.Saved();
    std::vector<const ScnVessel *> mains, mobiles;
    Towers(mains, mobiles);
    for (const ScnVessel *m : mains) {
        const ScnVessel &after = *now.Ship(m->name);
        json d = s.Describe(m->name);
        for (int i = 0; i < 3; ++i) {
            const Platform end = AtRest(SavedPlatform(*m, kMainPlatforms[i]));
            const Platform got = SavedPlatform(after, kMainPlatforms[i]);
            EXPECT_EQ(got.state, end.state) << m->name << " " << kMainPlatforms[i];
            EXPECT_EQ(got.pos, end.pos) << m->name << " " << kMainPlatforms[i];
            EXPECT_EQ(d["animations"][i]["state"], end.pos) << m->name << " " << i;
        }
        EXPECT_EQ(after.Numbers("PLATFORM1").at(2), m->Numbers("PLATFORM1").at(2)) << "rate of " << m->name;
        EXPECT_EQ(after.Values("G_ELEVATION"), m->Values("G_ELEVATION"));
        EXPECT_NEAR(d["position"]["height"].get<double>(), m->Numbers("G_ELEVATION").at(0), 1e-6) << m->name;
        EXPECT_EQ(after.Values("LIGHTS"), m->Values("LIGHTS"));
        ExpectLights(*m, LightsShouldBeOn(*m));
    }
    for (const ScnVessel *t : mobiles) {
        const ScnVessel &after = *now.Ship(t->name);
        const Platform end = AtRest(SavedPlatform(*t, "PLATFORMS"));
        const Platform got = SavedPlatform(after, "PLATFORMS");
        EXPECT_EQ(got.state, end.state) << t->name;
        EXPECT_EQ(got.pos, end.pos) << t->name;
        EXPECT_EQ(s.Describe(t->name)["animations"][0]["state"], end.pos) << t->name;

        const double target = SavedRail(*t).target;
        const Rail rail = SavedRail(after);
        EXPECT_EQ(rail.target, target) << t->name;
        EXPECT_EQ(rail.pos, target) << t->name;
        EXPECT_EQ(rail.reported, target) << t->name;
        EXPECT_EQ(rail.speed, 0.0) << t->name;

        const std::string parent = SavedParent(*t);
        EXPECT_EQ(SavedParent(after), parent);
        EXPECT_EQ(s.Attachment(parent, "TWR2")["position"], json::array({0.0, 0.0, target})) << parent;
        EXPECT_NEAR(s.InFrameOf(parent, t->name).z, target, 1e-3) << t->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SavedScenario, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture> &i) {
                             std::string name = i.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace integration
