// The platform drive, the rig table and the sun test as pure values.
#include "main_tower/NightLights.h"
#include "main_tower/PlatformDrive.h"
#include "main_tower/PlatformRigs.h"

#include "tests/support/CaseName.h"
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One reading taken after a step. Position and state are kept together because they change on
// different steps: the position reaches its end one step before the state says so.
struct Sample {
    double pos;
    int state;
};

// Runs steps of dt and records position and state after each one.
std::vector<Sample> Drive(PlatformDrive p, double dt, int steps) {
    // The drive is passed by value, so the caller's own drive stays at its starting point and only
    // the returned samples show the motion. Sample i is the result of step i + 1.
    std::vector<Sample> out;
    for (int i = 0; i < steps; ++i) {
        p.Advance(dt);
        out.push_back({p.pos, p.state});
    }
    return out;
}

TEST(PlatformDrive, FastOpeningOfPlatform1ReachesTheEndThenIsDeclaredOpen) {
    // Family code 8: opening at 0.9 of the travel per second, steps of 0.5 s.
    PlatformDrive p{PLATFORM_CLOSED, 0.0, PLATFORM1_FAST_RATE};
    // A closed drive rests, so without this command the steps would leave it at 0.
    p.Start(true);
    std::vector<Sample> s = Drive(p, 0.5, 4);
    // Each step adds 0.9 * 0.5 = 0.45. The third would give 1.35 and is held at 1.0 with the state
    // still opening; the fourth finds the platform at its end and only changes the state.
    const Sample expected[] = {{0.45, PLATFORM_OPENING}, {0.9, PLATFORM_OPENING},
                               {1.0, PLATFORM_OPENING}, {1.0, PLATFORM_OPEN}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s[i].pos, expected[i].pos, 1e-12) << "step " << i + 1;
        EXPECT_EQ(s[i].state, expected[i].state) << "step " << i + 1;
    }
}

TEST(PlatformDrive, Platform3OpensInFortyStepsAndIsOpenOnTheFortyFirst) {
    PlatformDrive p{PLATFORM_CLOSED, 0.0, PLATFORM3_RATE};
    p.Start(true);
    std::vector<Sample> s = Drive(p, 1.0, 41);
    for (int i = 0; i < 39; ++i) {
        EXPECT_LT(s[i].pos, 1.0) << "step " << i + 1;
        EXPECT_EQ(s[i].state, PLATFORM_OPENING);
    }
    // Compared exactly, unlike a summed position: the end value is set to 1.0, so no rounding
    // error of forty additions is left in it.
    EXPECT_EQ(s[39].pos, 1.0);
    EXPECT_EQ(s[39].state, PLATFORM_OPENING);
    EXPECT_EQ(s[40].pos, 1.0);
    EXPECT_EQ(s[40].state, PLATFORM_OPEN);
}

TEST(PlatformDrive, ClosingStopsAtZeroAndIsDeclaredClosedOnTheNextStep) {
    PlatformDrive p{PLATFORM_OPEN, 1.0, 0.075};
    p.Start(false);
    // From 1.0 the positions are 0.625 and 0.25; the third step would give -0.125 and is held at
    // 0.0. The state follows on the fourth.
    std::vector<Sample> s = Drive(p, 5.0, 4);  // 0.375 per step
    EXPECT_NEAR(s[0].pos, 0.625, 1e-12);
    EXPECT_NEAR(s[1].pos, 0.25, 1e-12);
    EXPECT_EQ(s[2].pos, 0.0);
    EXPECT_EQ(s[2].state, PLATFORM_CLOSING);
    EXPECT_EQ(s[3].pos, 0.0);
    EXPECT_EQ(s[3].state, PLATFORM_CLOSED);
}

TEST(PlatformDrive, ReversalMovesBackFromWhereThePlatformStands) {
    PlatformDrive p{PLATFORM_CLOSED, 0.0, 0.1};
    p.Start(true);
    p.Advance(3.0);
    p.Advance(3.0);
    // Two steps of 0.1 * 3.0 = 0.3 each; the reversal must begin part way, away from both ends, to
    // show anything.
    ASSERT_NEAR(p.pos, 0.6, 1e-12);
    p.Start(false);
    EXPECT_NEAR(p.pos, 0.6, 1e-12) << "a command never makes the position jump";
    p.Advance(1.0);
    EXPECT_NEAR(p.pos, 0.5, 1e-12);
    EXPECT_EQ(p.state, PLATFORM_CLOSING);
}

// States a scenario may load: below 2 rests, above 3 opens; positions out
// of range settle on the next step.
struct LoadedCase {
    const char *what;
    // A plain int, so that values outside the four named states, such as 5 and -1, can be tried.
    int state;
    double pos;
    // What Advance returns: true for a moving state, even on the step that merely settles it, and
    // false for one at rest.
    bool moves;
    int stateAfter;
    double posAfter;
};

class LoadedState : public ::testing::TestWithParam<LoadedCase> {};

TEST_P(LoadedState, StepTreatsItAsTheDriveSays) {
    const LoadedCase &c = GetParam();
    PlatformDrive p{c.state, c.pos, 0.1};
    EXPECT_EQ(p.Advance(1.0), c.moves) << c.what;
    EXPECT_EQ(p.state, c.stateAfter);
    EXPECT_NEAR(p.pos, c.posAfter, 1e-12);
}

// The end is tested before the platform is moved. At 1.5 an opening platform becomes open and
// keeps 1.5, whereas 0.05 closing at 0.1 per second is moved, held at 0.0 and still closing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedState,
    ::testing::Values(LoadedCase{"above 3 opens", 5, 0.0, true, 5, 0.1},
                      LoadedCase{"below 2 rests", -1, 0.3, false, -1, 0.3},
                      LoadedCase{"open but shown closed", 1, 0.0, false, 1, 0.0},
                      LoadedCase{"closed but shown part open", 0, 0.7, false, 0, 0.7},
                      LoadedCase{"closing before the closed end", PLATFORM_CLOSING, -0.5, true, PLATFORM_CLOSED, -0.5},
                      LoadedCase{"opening past the open end", PLATFORM_OPENING, 1.5, true, PLATFORM_OPEN, 1.5},
                      LoadedCase{"closing reaches the end", PLATFORM_CLOSING, 0.05, true, PLATFORM_CLOSING, 0.0}),
    testsupport::ByWhat());

TEST(PlatformDrive, PausedStepKeepsAMovingPlatformWhereItIs) {
    PlatformDrive p{PLATFORM_OPENING, 0.4, 0.9};
    EXPECT_TRUE(p.Advance(0.0)) << "still shown";
    EXPECT_EQ(p.pos, 0.4);
    EXPECT_EQ(p.state, PLATFORM_OPENING);
}

TEST(PlatformRigs, GroupListsCover821To952WithoutGapOrOverlap) {
    // Runs on across the rigs, so the table's order counts as well as each list's: 821 to 868, 869
    // to 919, then 920 to 952.
    UINT next = 821;
    for (const PlatformRig &rig : PLATFORM_RIGS)
        for (UINT i = 0; i < rig.groupCount; ++i) EXPECT_EQ(rig.groups[i], next++);
    EXPECT_EQ(next, 953u);
    EXPECT_EQ(PLATFORM_RIGS[0].groupCount, 48u);
    EXPECT_EQ(PLATFORM_RIGS[1].groupCount, 51u);
    EXPECT_EQ(PLATFORM_RIGS[2].groupCount, 33u);
}

TEST(PlatformRigs, RotationAnglesAreTheDegreesInSinglePrecision) {
    const double expectedDeg[] = {92.5, 92.5, 128.0};
    for (int i = 0; i < PLATFORM_COUNT; ++i) {
        PlatformRotation *r = NewPlatformRotation(PLATFORM_RIGS[i]);
        // The product is formed in double and rounded to float once; the exact comparison depends
        // on that order.
        EXPECT_EQ(r->angle, static_cast<float>(expectedDeg[i] * 0.017453292519943295));
        EXPECT_EQ(r->mesh, 0u);
        // Pointers are compared, so the rig's group list must outlive every rotation made from it.
        EXPECT_EQ(r->grp, PLATFORM_RIGS[i].groups) << "the list is shared, not copied";
        EXPECT_EQ(r->axis.y, 1.0);
        // The caller owns the rotation that NewPlatformRotation returns.
        delete r;
    }
}

// The sun at elevation e [deg] and azimuth a [deg] in the tower's frame.
VECTOR3 SunAt(double elevationDeg, double azimuthDeg, double distance = 1.0) {
    // The y axis points up; azimuth 0 lies along +z and 90 along +x. The vector's length equals
    // the distance, so the elevation is the same at any distance.
    double e = elevationDeg * PI / 180.0, a = azimuthDeg * PI / 180.0;
    return _V(distance * std::cos(e) * std::sin(a), distance * std::sin(e),
              distance * std::cos(e) * std::cos(a));
}

struct SunCase {
    const char *what;
    VECTOR3 sun;
    bool low;
};

class SunTest : public ::testing::TestWithParam<SunCase> {};

TEST_P(SunTest, LowBelowThreeDegrees) {
    EXPECT_EQ(SunLowAt(GetParam().sun), GetParam().low) << GetParam().what;
}

// The cases at 2.9999 and 3.0001 deg close in on the limit from both sides, at different azimuths,
// so that the answer must come from elevation alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SunTest,
    ::testing::Values(SunCase{"in the horizontal plane", _V(1, 0, 0), true},
                      SunCase{"below the plane", _V(0.3, -0.01, 0.2), true},
                      // Far below: its elevation's size alone (45, 90 deg) is high.
                      SunCase{"far below the plane", SunAt(-45, 130), true},
                      SunCase{"straight below", _V(0, -1, 0), true},
                      SunCase{"straight overhead", _V(0, 1, 0), false},
                      SunCase{"just below 3 deg", SunAt(2.9999, 40), true},
                      SunCase{"just above 3 deg", SunAt(3.0001, 220), false},
                      SunCase{"high", SunAt(45, 100, 1.5e11), false},
                      SunCase{"low, at an AU", SunAt(1.0, 300, 1.0), true}),
    testsupport::ByWhat());

}  // namespace
