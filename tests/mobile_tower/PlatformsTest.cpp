// The platform drive: motions, their ends seen one step late, commands.
#include "mobile_tower/Platforms.h"

#include <gtest/gtest.h>

namespace {

// Steps a platform drive through opening, closing and rest, and checks its state, position,
// animate flag and notice after each step. A start command only sets the direction; Step then
// moves the position by dt / 20, so full travel takes 20 s. A step that begins at or beyond the
// end changes the state and gives the notice, which is why the end shows one step after the
// position reaches it.
TEST(Platforms, OpeningFrom0In1000StepsThenOpenWithNoticeOnThe1001st) {
    Platforms p;
    p.StartOpening();
    for (int i = 1; i <= 1000; ++i) {
        PlatformStep s = p.Step(0.02);
        ASSERT_TRUE(s.animate);
        ASSERT_EQ(s.notice, PlatformNotice::NONE) << "step " << i;
        ASSERT_EQ(p.platformState, PLATFORM_OPENING);
    }
    // Exact equality holds only if the 1000 additions of 0.001 reach at least 1 and the clamp cuts
    // off any rounding excess.
    EXPECT_EQ(p.platformPos, 1.0);
    PlatformStep s = p.Step(0.02);
    EXPECT_EQ(s.notice, PlatformNotice::OPENED);
    // The step that ends the motion still asks for animation, though the position no longer
    // changes.
    EXPECT_TRUE(s.animate);
    EXPECT_EQ(p.platformState, PLATFORM_OPEN);
    EXPECT_EQ(p.platformPos, 1.0);
    // At rest: the animation is left alone and nothing more is said.
    s = p.Step(0.02);
    EXPECT_FALSE(s.animate);
    EXPECT_EQ(s.notice, PlatformNotice::NONE);
}

// One step from a state and position: where it goes and what it says.
struct StepCase {
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    // A plain int, so that cases can use values outside the named states, such as 5 and -1.
    int state;
    double pos, dt;
    int wantState;
    double wantPos;
    bool wantAnimate;
    PlatformNotice wantNotice;
};

class PlatformStepCases : public ::testing::TestWithParam<StepCase> {};

TEST_P(PlatformStepCases, MoveAndEndAsTheStateSays) {
    const StepCase &c = GetParam();
    Platforms p;
    p.platformState = c.state;
    p.platformPos = c.pos;
    PlatformStep s = p.Step(c.dt);
    EXPECT_EQ(p.platformState, c.wantState);
    // Allows a few units of rounding, since results such as 0.5 - 2 / 20 need not equal the
    // literal 0.4 exactly.
    EXPECT_DOUBLE_EQ(p.platformPos, c.wantPos);
    EXPECT_EQ(s.animate, c.wantAnimate);
    EXPECT_EQ(s.notice, c.wantNotice);
}

// In the long steps 30 s would cover 1.5 of the travel, so the position is cut to the end, yet the
// state stays in motion until a further step.
INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformStepCases,
    ::testing::Values(
        StepCase{"LongStepClampsAt1", PLATFORM_OPENING, 0, 30, PLATFORM_OPENING, 1, true, PlatformNotice::NONE},
        StepCase{"LongStepClampsAt0", PLATFORM_CLOSING, 1, 30, PLATFORM_CLOSING, 0, true, PlatformNotice::NONE},
        StepCase{"ClosingMoves", PLATFORM_CLOSING, 0.5, 2, PLATFORM_CLOSING, 0.4, true, PlatformNotice::NONE},
        StepCase{"ClosedAtZero", PLATFORM_CLOSING, 0, 0.02, PLATFORM_CLOSED, 0, true, PlatformNotice::CLOSED},
        // A state above Opening opens; one below Closed rests.
        StepCase{"State5Opens", 5, 0.2, 2, 5, 0.3, true, PlatformNotice::NONE},
        StepCase{"StateMinus1Rests", -1, 0.2, 2, -1, 0.2, false, PlatformNotice::NONE},
        StepCase{"OpenRests", PLATFORM_OPEN, 1, 2, PLATFORM_OPEN, 1, false, PlatformNotice::NONE},
        StepCase{"ClosedRests", PLATFORM_CLOSED, 0, 2, PLATFORM_CLOSED, 0, false, PlatformNotice::NONE},
        // A position beyond the travel, from a scenario, ends the motion unclamped.
        StepCase{"OpeningBeyond1", PLATFORM_OPENING, 1.5, 0.02, PLATFORM_OPEN, 1.5, true, PlatformNotice::OPENED},
        StepCase{"ClosingBelow0", PLATFORM_CLOSING, -0.5, 0.02, PLATFORM_CLOSED, -0.5, true,
                 PlatformNotice::CLOSED}),
    [](const ::testing::TestParamInfo<StepCase> &i) { return std::string(i.param.name); });

TEST(Platforms, ClosingTheClosedEndsNextStepWithNotice) {
    Platforms p;
    // Accepted even at position 0: the command itself neither checks for the end nor gives a
    // notice.
    p.StartClosing();
    EXPECT_EQ(p.platformState, PLATFORM_CLOSING);
    EXPECT_EQ(p.Step(0.02).notice, PlatformNotice::CLOSED);
    EXPECT_EQ(p.platformState, PLATFORM_CLOSED);
}

TEST(Platforms, ReversalMidOpeningGoesBackFromWhereItIsWithoutNotice) {
    Platforms p;
    p.StartOpening();
    for (int i = 0; i < 200; ++i) p.Step(0.05);  // 10 s: half-way
    ASSERT_NEAR(p.platformPos, 0.5, 1e-9);
    p.StartClosing();
    // The command turns the motion round without moving the platform.
    EXPECT_NEAR(p.platformPos, 0.5, 1e-9);
    int steps = 0;
    PlatformStep s;
    do {
        s = p.Step(0.05);
        ++steps;
        // Stops at the first notice of either kind, so a stray OPENED would fail the check below;
        // the step limit keeps a missing notice from looping forever.
        if (s.notice != PlatformNotice::NONE) break;
    } while (steps < 1000);
    EXPECT_EQ(s.notice, PlatformNotice::CLOSED);
    EXPECT_EQ(steps, 201);  // 200 steps to 0, one to see the end
}

TEST(Platforms, SettingAtOnce) {
    Platforms p;
    p.platformState = PLATFORM_CLOSING;
    p.platformPos = 0.3;
    // Called in mid-motion to show that state and position are both overwritten, with no step
    // needed.
    p.SetOpen();
    EXPECT_EQ(p.platformState, PLATFORM_OPEN);
    EXPECT_EQ(p.platformPos, 1.0);
    p.platformState = PLATFORM_OPENING;
    p.SetClosed();
    EXPECT_EQ(p.platformState, PLATFORM_CLOSED);
    EXPECT_EQ(p.platformPos, 0.0);
    // The interrupted opening must not carry on after the setting.
    EXPECT_FALSE(p.Step(0.02).animate);
}

}  // namespace
