// A stand-in host session over the built install tree for the integration
// tests: a saved scenario loaded with the trace kept, what the host shows of
// the towers, and where a mobile tower stands on its main tower's rails.
#ifndef ZELMAR_TESTS_INTEGRATION_TOWERSESSION_H
#define ZELMAR_TESTS_INTEGRATION_TOWERSESSION_H

#include "Host.h"
#include "ScenarioText.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace integration {

using nlohmann::json;

// The saved fixtures of tests/integration/fixtures.
std::string FixturePath(const std::string &file);

bool IsMainTower(const ScnVessel &v);
bool IsMobileTower(const ScnVessel &v);

// A platform or platform rig as saved: its state and position.
struct Platform {
    int state;
    double pos;
};
// Where a platform's drive leaves it once its motion is over: a Closing one
// closed, an Opening one (state 3 or above) open, one at rest as it was.
Platform AtRest(Platform p);
// "PLATFORM1"/"PLATFORM2"/"PLATFORM3" of a main tower, "PLATFORMS" of a
// mobile tower.
Platform SavedPlatform(const ScnVessel &v, const std::string &keyword);

// The mobile tower's rail drive as saved in "CURSTATE".
struct Rail {
    double target, pos, reported, speed;
};
Rail SavedRail(const ScnVessel &v);

class TowerSession {
public:
    TowerSession();  // root: the built install tree
    ~TowerSession();
    TowerSession(const TowerSession &) = delete;
    TowerSession &operator=(const TowerSession &) = delete;

    hostsim::Host &host() { return *hostPtr; }
    void Load(const std::string &path);
    void Step(double dt, int n = 1);
    // The saved text as a save would write it now, parsed.
    ScnText Saved();

    json Describe(const std::string &vessel) const;
    // The attachment point of the vessel with this id (null json if none).
    json Attachment(const std::string &vessel, const std::string &id) const;
    // The vessel's origin in the main tower's frame [m]: a mobile tower on
    // the rails stands at (0, 0, rail position).
    VECTOR3 InFrameOf(const std::string &mainTower, const std::string &vessel) const;
    double SunElevationDeg(const std::string &vessel) const;

    // Trace records since the load (or the last ClearTrace) with this call name.
    std::vector<json> Calls(const std::string &call) const;
    void ClearTrace();
    // Stops or resumes recording (long runs need no trace).
    void Trace(bool on);

private:
    hostsim::Host *hostPtr;
    std::ostringstream trace;
};

}  // namespace integration

#endif
