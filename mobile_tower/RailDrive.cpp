#include "RailDrive.h"

#include "frame/FamilyCodes.h"

#include <cmath>

bool RailDrive::StationOf(unsigned code, double &station) {
    switch (code) {
    case TWC_RAIL_ROCKET_SETTING: station = 110.0; return true;
    case TWC_RAIL_SERVICE: station = RAIL_START; return true;
    case TWC_RAIL_LAUNCH: station = 300.0; return true;
    case TWC_RAIL_FARTHEST: station = RAIL_END; return true;
    default: return false;
    }
}

bool RailDrive::SetStation(unsigned code) {
    return StationOf(code, railTarget);
}

void RailDrive::Place() {
    railPos = railTarget;
    railSpeed = 0.0;
    reportedPos = railTarget;
}

RailNotices RailDrive::Step(double dt) {
    RailNotices notices = {0, false};
    // Both are taken before the move and used unchanged: the passed-target
    // test compares the side of the target before and after this step.
    const double diff = railTarget - railPos;
    const double dist = std::fabs(diff);

    if (dist < ARRIVAL_TOLERANCE) {
        // A tower placed at once has been told already; only a moving one stops now.
        if (railSpeed != 0.0) ++notices.stops;
        railPos = railTarget;
        railSpeed = 0.0;
    } else {
        double desired = dist >= SLOWDOWN_DISTANCE ? CRUISE_SPEED : APPROACH_SPEED;
        if (diff < 0.0) desired = -desired;
        const double change = desired - railSpeed;
        if (std::fabs(change) < SPEED_TOLERANCE) {
            railSpeed = desired;
        } else {
            railSpeed += change > 0.0 ? ACCELERATION * dt : -ACCELERATION * dt;
            if ((desired - railSpeed) * change < 0.0) railSpeed = desired;
        }
        railPos += railSpeed * dt;

        if ((railTarget - railPos) * diff < 0.0) {
            railPos = railTarget;
            railSpeed = 0.0;
            ++notices.stops;
        }
        // On the position after the passed-target test: a target beyond a
        // limit (only a scenario can give one) ends at the limit.
        if (railPos < RAIL_START) {
            railPos = railSpeed = railTarget = RAIL_START;
            ++notices.stops;
        } else if (railPos > RAIL_END) {
            railPos = railTarget = RAIL_END;
            railSpeed = 0.0;
            ++notices.stops;
        }
    }

    if (railPos != reportedPos) {
        notices.report = true;
        reportedPos = railPos;
    }
    return notices;
}
