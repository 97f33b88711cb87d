// Notable events of a run, found by comparing what the host shows of each
// vessel (Host::Describe) from one observation to the next:
//   - an animation's state reaching 0 or 1;
//   - a light switching on or off;
//   - an attachment point coming to rest at a new position (reported with the
//     time of its last move, so a point carried along over many steps is one
//     event when it arrives);
//   - vessels created and deleted.
// The first observation of a vessel is its baseline and yields no event.
#ifndef ZELMAR_HOSTSIM_WATCH_H
#define ZELMAR_HOSTSIM_WATCH_H

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace hostsim {

struct Event {
    double t;
    std::string vessel;
    std::string what;  // "attachment TWR2 at (0, 0, 300)"
    // "t=213.60 s  Pad1: attachment TWR2 at (0, 0, 300)"
    std::string Line() const;
};

// What the watch compares of a vessel.
struct Snapshot {
    struct Point {
        std::string id;
        double pos[3];
    };
    std::vector<double> animations;  // states; NaN where unknown
    std::vector<int> lights;         // 1 on, 0 off, -1 unknown
    std::vector<Point> points;       // attachment points: to-parent ones first
};

// The snapshot of what Host::Describe shows. Each field accepts its plain and
// its object form (a number or {"state": x}; a truth value or {"active": b});
// what cannot be read is left out.
Snapshot SnapshotOf(const nlohmann::json &description);

class Watcher {
public:
    // The vessel list now (creation order): names new since the last call are
    // "created", names gone are "deleted". The first call is the baseline.
    void Vessels(double t, const std::vector<std::string> &names);
    // What the vessel shows now.
    void Observe(double t, const std::string &vessel, const Snapshot &now);
    // The attachment points still moving at t, as events where they are now
    // (for a summary made before they come to rest).
    std::vector<Event> StillMoving(double t) const;
    // Forgets every baseline (after a pause in watching, changes made
    // meanwhile are not reported as events).
    void Reset();

    // In the order found; Line() sorts nothing.
    const std::vector<Event> &Events() const { return events; }

private:
    struct Point {
        double pos[3];
        bool moving = false;
        double lastMove = 0.0;
    };
    struct Seen {
        std::vector<double> animations;
        std::vector<int> lights;
        std::map<std::string, Point> points;
    };
    void Add(double t, const std::string &vessel, std::string what);

    bool haveVessels = false;
    std::vector<std::string> vessels;
    std::map<std::string, Seen> seen;
    std::vector<Event> events;
};

// A number as the summary shows it: at most 3 decimals, no trailing zeros, no "-0".
std::string ShortNumber(double v);

}  // namespace hostsim

#endif
