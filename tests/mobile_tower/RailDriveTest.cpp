// The rail drive's motion law, checked against the worked moves it must
// reproduce, and its edge cases.
#include "mobile_tower/RailDrive.h"

#include "frame/FamilyCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The milestones of one move, timed from its start: the first step at cruise
// speed, the first step slower than cruise after it, the first step at
// approach speed after that, and the step of the stop notice.
struct Milestones {
    double cruiseAt = -1, cruisePos = 0;
    double slowAt = -1, slowPos = 0;
    double approachAt = -1, approachPos = 0;
    double stopAt = -1;
    int stops = 0;
    int reports = 0;
    int steps = 0;
    bool endedByPassing = false;  // the last step began 0.01 m or more away
    bool reportsFollowed = true;  // a report on every step that moved the tower, and only then
};

Milestones RunMove(RailDrive &d, double dt, double maxTime = 1000.0) {
    Milestones m;
    for (double t = dt; t <= maxTime + dt / 2; t += dt) {
        const double before = d.railPos;
        const double distBefore = std::fabs(d.railTarget - d.railPos);
        RailNotices n = d.Step(dt);
        ++m.steps;
        if (n.report != (d.railPos != before)) m.reportsFollowed = false;
        if (n.report) ++m.reports;
        if (d.reportedPos != d.railPos) m.reportsFollowed = false;
        const double speed = std::fabs(d.railSpeed);
        if (m.cruiseAt < 0 && speed == RailDrive::CRUISE_SPEED) {
            m.cruiseAt = t;
            m.cruisePos = d.railPos;
        } else if (m.cruiseAt >= 0 && m.slowAt < 0 && speed < RailDrive::CRUISE_SPEED) {
            m.slowAt = t;
            m.slowPos = d.railPos;
        } else if (m.slowAt >= 0 && m.approachAt < 0 && speed == RailDrive::APPROACH_SPEED) {
            m.approachAt = t;
            m.approachPos = d.railPos;
        }
        if (n.stops) {
            m.stops += n.stops;
            m.stopAt = t;
            m.endedByPassing = distBefore >= RailDrive::ARRIVAL_TOLERANCE;
            break;
        }
    }
    return m;
}

struct WorkedMove {
    const char *name;
    double from;
    unsigned code;
    double target;
    double cruiseAt, cruisePos, slowAt, slowPos, approachAt, approachPos, stopAt;
};

class WorkedMoves : public ::testing::TestWithParam<WorkedMove> {};

// Times and places as given to a tenth: a step of 0.02 s lands within 0.05 s.
TEST_P(WorkedMoves, ReachTheMilestonesOnTimeAndStopOnceOnTheTarget) {
    const WorkedMove &w = GetParam();
    RailDrive d;
    d.railPos = d.reportedPos = d.railTarget = w.from;
    ASSERT_TRUE(d.SetStation(w.code));
    ASSERT_EQ(d.railTarget, w.target);

    Milestones m = RunMove(d, 0.02);
    EXPECT_NEAR(m.cruiseAt, w.cruiseAt, 0.05);
    EXPECT_NEAR(m.cruisePos, w.cruisePos, 0.05);
    EXPECT_NEAR(m.slowAt, w.slowAt, 0.05);
    EXPECT_NEAR(m.slowPos, w.slowPos, 0.1);  // "about"
    EXPECT_NEAR(m.approachAt, w.approachAt, 0.05);
    EXPECT_NEAR(m.approachPos, w.approachPos, 0.05);
    EXPECT_NEAR(m.stopAt, w.stopAt, 0.05);
    EXPECT_EQ(m.stops, 1);
    EXPECT_FALSE(m.endedByPassing);
    EXPECT_TRUE(m.reportsFollowed);
    EXPECT_EQ(d.railPos, w.target);
    EXPECT_EQ(d.railSpeed, 0.0);

    // At rest: later steps tell nothing.
    for (int i = 0; i < 100; ++i) {
        RailNotices n = d.Step(0.02);
        ASSERT_EQ(n.stops, 0);
        ASSERT_FALSE(n.report);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RailDrive, WorkedMoves,
    ::testing::Values(WorkedMove{"ServiceToLaunch", 0, TWC_RAIL_LAUNCH, 300, 17.5, 15.3, 169.9, 282.0, 186.4, 297.3, 213.6},
                      WorkedMove{"LaunchToFarthest", 300, TWC_RAIL_FARTHEST, 410, 17.5, 315.3, 61.3, 392.0, 77.8, 407.3,
                                 105.1}),
    [](const ::testing::TestParamInfo<WorkedMove> &i) { return std::string(i.param.name); });

TEST(RailDrive, ReversalAt100mComesBackToServiceStationWithOneStop) {
    RailDrive d;
    d.SetStation(TWC_RAIL_LAUNCH);
    const double dt = 0.02;
    int guard = 0;
    while (d.railPos < 100.0 && ++guard < 100000) ASSERT_EQ(d.Step(dt).stops, 0);
    ASSERT_EQ(d.railSpeed, RailDrive::CRUISE_SPEED);

    d.SetStation(TWC_RAIL_SERVICE);
    const double commandPos = d.railPos;
    double zeroAt = -1, zeroPos = 0, cruiseAt = -1, cruisePos = 0, stopAt = -1, maxPos = 0;
    int stops = 0;
    for (int k = 1; k < 20000 && stopAt < 0; ++k) {
        const double t = k * dt;
        RailNotices n = d.Step(dt);
        maxPos = std::max(maxPos, d.railPos);
        if (zeroAt < 0 && d.railSpeed <= 0) {
            zeroAt = t;
            zeroPos = d.railPos;
        }
        if (cruiseAt < 0 && d.railSpeed == -RailDrive::CRUISE_SPEED) {
            cruiseAt = t;
            cruisePos = d.railPos;
        }
        stops += n.stops;
        if (n.stops) stopAt = t;
    }
    EXPECT_NEAR(zeroAt, 17.5, 0.05);
    EXPECT_NEAR(zeroPos, commandPos + 15.3, 0.05);
    EXPECT_NEAR(maxPos, 115.3, 0.1);
    EXPECT_NEAR(cruiseAt, 35.0, 0.05);
    EXPECT_NEAR(cruisePos, 100.0, 0.1);
    EXPECT_NEAR(stopAt, 125.7, 0.05);
    EXPECT_EQ(stops, 1);  // none at the turn
    EXPECT_EQ(d.railPos, 0.0);
}

TEST(RailDrive, OneSecondStepsEndTheMoveAfter212sByPassingTheTarget) {
    RailDrive d;
    d.SetStation(TWC_RAIL_LAUNCH);
    Milestones m = RunMove(d, 1.0);
    EXPECT_EQ(m.steps, 212);
    EXPECT_TRUE(m.endedByPassing);
    EXPECT_EQ(m.stops, 1);
    EXPECT_EQ(d.railPos, 300.0);
    EXPECT_EQ(d.railSpeed, 0.0);
}

TEST(RailDrive, StationsOfTheRailCodes) {
    struct {
        unsigned code;
        bool known;
        double station;
    } cases[] = {{TWC_RAIL_ROCKET_SETTING, true, 110},
                 {TWC_RAIL_SERVICE, true, 0},
                 {TWC_RAIL_LAUNCH, true, 300},
                 {TWC_RAIL_FARTHEST, true, 410},
                 {10, false, 55},
                 {15, false, 55},
                 {static_cast<unsigned>(-1), false, 55}};
    for (const auto &c : cases) {
        RailDrive d;
        d.railTarget = 55;
        EXPECT_EQ(d.SetStation(c.code), c.known) << c.code;
        EXPECT_EQ(d.railTarget, c.station) << c.code;
    }
}

TEST(RailDrive, PlacementIsAlreadyReportedAndStepsAfterItSendNothing) {
    RailDrive d;
    d.railPos = d.reportedPos = 42.0;
    d.railSpeed = 1.2;
    d.SetStation(TWC_RAIL_LAUNCH);
    d.Place();
    EXPECT_EQ(d.railPos, 300.0);
    EXPECT_EQ(d.reportedPos, 300.0);
    EXPECT_EQ(d.railSpeed, 0.0);
    for (int i = 0; i < 10; ++i) {
        RailNotices n = d.Step(0.02);
        EXPECT_EQ(n.stops, 0);
        EXPECT_FALSE(n.report);
    }
}

// One step from a given state: what speed the law picks and what it says.
struct StepCase {
    const char *name;
    double pos, speed, target, dt;
    double wantPos, wantSpeed, wantTarget;
    int wantStops;
    bool wantReport;
};

class OneStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(OneStep, FollowsTheLaw) {
    const StepCase &c = GetParam();
    RailDrive d;
    d.railPos = d.reportedPos = c.pos;
    d.railSpeed = c.speed;
    d.railTarget = c.target;
    RailNotices n = d.Step(c.dt);
    EXPECT_NEAR(d.railPos, c.wantPos, 1e-9);
    EXPECT_NEAR(d.railSpeed, c.wantSpeed, 1e-12);
    EXPECT_EQ(d.railTarget, c.wantTarget);
    EXPECT_EQ(n.stops, c.wantStops);
    EXPECT_EQ(n.report, c.wantReport);
}

INSTANTIATE_TEST_SUITE_P(
    RailDrive, OneStep,
    ::testing::Values(
        // At the station already (within 0.01 m): snapped on, nothing said.
        StepCase{"RestingAtStation", 300, 0, 300, 0.02, 300, 0, 300, 0, false},
        StepCase{"WithinToleranceAtRest", 299.995, 0, 300, 0.02, 300, 0, 300, 0, true},
        // Arrival of a moving tower: one stop notice.
        StepCase{"ArrivalWhileMoving", 299.995, 0.1, 300, 0.02, 300, 0, 300, 1, true},
        // Exactly 18 m away is still far: cruise holds.
        StepCase{"Exactly18mCruises", 0, 1.75, 18, 0.02, 0.035, 1.75, 18, 0, true},
        StepCase{"Under18mSlows", 0.001, 1.75, 18, 0.02, 0.001 + 1.748 * 0.02, 1.748, 18, 0, true},
        // Within the speed tolerance the desired speed is taken as it is.
        StepCase{"SpeedTolerance", 0, 1.746, 300, 0.02, 0.035, 1.75, 300, 0, true},
        // A long step does not overshoot the desired speed or the target.
        StepCase{"LongStepLandsOnTarget", 0, 0, 300, 1000, 300, 0, 300, 1, true},
        // Targets beyond the rails (from a scenario) stop at the limit.
        StepCase{"BeyondFarEnd", 409.99, 1.75, 420, 0.02, 410, 0, 410, 1, true},
        StepCase{"BeyondNearEnd", 0.01, -1.75, -5, 0.02, 0, 0, 0, 1, true},
        // A far step over both the target and the limit: two stops.
        StepCase{"PassesTargetAndLimit", 0.02, -1.75, -5, 100, 0, 0, 0, 2, true},
        // At rest outside the rails: limits apply only while moving.
        StepCase{"RestingOutsideRails", 500, 0, 500, 0.02, 500, 0, 500, 0, false}),
    [](const ::testing::TestParamInfo<StepCase> &i) { return std::string(i.param.name); });

TEST(RailDrive, NewTargetTheOtherWayBrakesThroughZeroWithoutStopping) {
    RailDrive d;
    d.railPos = d.reportedPos = 200;
    d.railSpeed = 1.75;
    d.railTarget = 300;
    d.SetStation(TWC_RAIL_SERVICE);
    double prev = d.railSpeed;
    for (int i = 0; i < 900; ++i) {
        RailNotices n = d.Step(0.02);
        ASSERT_EQ(n.stops, 0);
        ASSERT_NEAR(prev - d.railSpeed, 0.002, 1e-9);  // 0.1 m/s^2
        prev = d.railSpeed;
    }
    EXPECT_LT(d.railSpeed, 0.0);
    EXPECT_GT(d.railPos, 200.0);  // it kept moving away while braking
}

}  // namespace
