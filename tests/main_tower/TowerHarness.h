// A stand-in host session around main towers, for tests: scenarios made from
// ship blocks, the call trace kept as JSON records, the saved scenario's
// lines, and the tower operations that only the editor pages call.
#ifndef ZELMAR_TESTS_MAINTOWER_TOWERHARNESS_H
#define ZELMAR_TESTS_MAINTOWER_TOWERHARNESS_H

#include "Host.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace towertest {

using nlohmann::json;

// The place of the demo: Launch Complex 39A.
const char PAD_POSITION[] = "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\n";
// 2025-03-20 23:10 TT, the Sun 4.8 deg high over the pad and setting.
const double DUSK_MJD = 60754.9652777778;
// 2025-03-20 17:00 TT, the Sun high.
const double NOON_MJD = 60754.7083333333;

// A ship block of a main tower at the pad with extra body lines.
std::string Tower(const std::string &name, const std::string &lines = "");

class Session {
public:
    Session();
    ~Session();

    // Writes a scenario with these ship blocks (and focus, date) to a
    // temporary file and loads it, with the trace on.
    void Load(const std::string &ships, double mjd = NOON_MJD, const std::string &focus = "");
    // Loads a scenario text as it is.
    void LoadText(const std::string &text);
    // Loads a scenario of the install tree by name (e.g. "Zelmar/Demo").
    void LoadNamed(const std::string &name);
    // Saves the scenario, ends the session (every vessel deleted, modules
    // unloaded) and loads the saved text in a new one.
    void Reload();

    hostsim::Host &host() { return *hostPtr; }
    OBJHANDLE Handle(const std::string &name) const;

    void Step(double dt, int n = 1);

    // Trace records since the last ClearTrace, optionally of one vessel and
    // one call.
    std::vector<json> Calls(const std::string &vessel = "", const std::string &call = "") const;
    void ClearTrace();

    // The saved text of a vessel's block, and the value text of one of its
    // lines ("" if none; the keyword matched exactly).
    std::string Block(const std::string &vessel);
    std::string Line(const std::string &vessel, const std::string &keyword);

    // Operations of the main tower that no family call reaches, called on
    // the module's own code (looked up in the loaded module by symbol).
    bool SetGroundElevation(const std::string &tower, double metres);
    void RelayRailStation(const std::string &tower, unsigned code, bool instant);
    void RelayMobilePlatforms(const std::string &tower, bool open, bool instant);
    void PlatformCommand(const std::string &tower, int code, bool instant);
    void EnableLights(const std::string &tower, int on);

private:
    void *Member(const char *symbol) const;
    void *Object(const std::string &tower) const;

    hostsim::Host *hostPtr;
    std::ostringstream trace;
    std::string dir;
};

}  // namespace towertest

#endif
