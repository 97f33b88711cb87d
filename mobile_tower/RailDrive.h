// The rail drive of the mobile tower: where the tower stands on its rails,
// where it is going, and the motion law that takes it there.
//
// A plain value: it knows nothing of the host or of the parent. Each operation
// says which notices the tower must send its parent; the vessel sends them.
// The tower rests when railPos equals railTarget and railSpeed is 0; a target
// more than ARRIVAL_TOLERANCE away starts a move on the next Step.
#ifndef ZELMAR_MOBILE_RAILDRIVE_H
#define ZELMAR_MOBILE_RAILDRIVE_H

// What one Step asks the tower to tell its parent, in this order: `stops`
// rail-stopped notices (TWC_RAIL_STOPPED), then, if `report`, the new position
// (TWV_RAIL_POSITION with railPos).
struct RailNotices {
    int stops;
    bool report;
};

struct RailDrive {
    static constexpr double ARRIVAL_TOLERANCE = 0.01;  // [m]
    static constexpr double SLOWDOWN_DISTANCE = 18.0;  // [m]; at exactly this distance the tower still cruises
    static constexpr double CRUISE_SPEED = 1.75;       // [m/s]
    static constexpr double APPROACH_SPEED = 0.1;      // [m/s]
    static constexpr double ACCELERATION = 0.1;        // [m/s^2], speeding up and slowing down alike
    static constexpr double SPEED_TOLERANCE = 0.005;   // [m/s]
    static constexpr double RAIL_START = 0.0;          // [m], the service station
    static constexpr double RAIL_END = 410.0;          // [m], the farthest station

    double reportedPos = 0.0;  // [m] the position last sent to the parent
    double railPos = 0.0;      // [m] 0 at the service station
    double railSpeed = 0.0;    // [m/s] positive towards larger positions
    double railTarget = 0.0;   // [m]

    // The station of a rail code (TWC_RAIL_ROCKET_SETTING 110 m,
    // TWC_RAIL_SERVICE 0 m, TWC_RAIL_LAUNCH 300 m, TWC_RAIL_FARTHEST 410 m).
    // False for any other code, leaving station unchanged.
    static bool StationOf(unsigned code, double &station);

    // Makes the station of code the target; any other code changes nothing.
    // True if code was a rail code.
    bool SetStation(unsigned code);

    // Puts the tower at once onto its target, at rest, as already reported.
    // The caller tells the parent the position and then that the tower stopped.
    void Place();

    // One step of dt seconds under the motion law. An arrival sends a stop
    // notice only if the tower was moving; passing the target within one step
    // lands on it; the rail limits, applied only while moving, stop the tower
    // and make the limit its target. reportedPos follows railPos whether or
    // not a parent hears of it.
    RailNotices Step(double dt);
};

#endif
