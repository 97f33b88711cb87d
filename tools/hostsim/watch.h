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

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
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
    // What was read: a part not read is taken to be as it was (a watcher
    // told by the host that only some parts changed reads only those).
    bool animationsRead = true, lightsRead = true, pointsRead = true;
};

// The snapshot of what Host::Describe shows. Each field accepts its plain and
// its object form (a number or {"state": x}; a truth value or {"active": b});
// what cannot be read is left out.
Snapshot SnapshotOf(const nlohmann::json &description);

class Watcher {
public:
    // The vessel list now (creation order): names new since the last call are
    // "created", names gone are "deleted". The first call is the baseline.
    // Linear in the number of names.
    void Vessels(double t, const std::vector<std::string> &names);
    // The same events for a change told as it happened: created, names that
    // appeared (in creation order), deleted, names that are gone (in any
    // order; they are reported in the order they appeared). Costs what the
    // two lists hold, not what the whole list would. A name in neither list
    // is taken to be as it was.
    void VesselsChanged(double t, const std::vector<std::string> &created, const std::vector<std::string> &deleted);
    // Whether the name is in the vessel list as last told.
    bool Knows(const std::string &vessel) const { return known.count(vessel) != 0; }
    // What the vessel shows now. handle: the caller's handle of the vessel,
    // kept for MovingHandles (null: none).
    void Observe(double t, const std::string &vessel, const Snapshot &now, const void *handle = nullptr);
    // The vessels with an attachment point that moved when last observed: a
    // watcher that observes only what changed must observe these again (to
    // see them come to rest). By name.
    const std::set<std::string> &MovingVessels() const { return moving; }
    // The same vessels by the handles they were last observed with (those
    // observed with one), in the handles' order (a host's creation order).
    const std::vector<const void *> &MovingHandles() const { return movingHandles; }
    // Observe for a vessel known by the handle it was last observed with;
    // false (nothing done) for a handle the watcher does not know.
    bool ObserveByHandle(double t, const void *handle, const Snapshot &now);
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
        std::string key;  // the id, or id#index where the id is empty or repeated
        double pos[3];
        bool moving = false;
        double lastMove = 0.0;
    };
    struct Seen {
        std::vector<double> animations;
        std::vector<int> lights;
        std::vector<Point> points;  // in the order first seen
        bool moving = false;  // in `moving`
        const void *handle = nullptr;
        const std::string *name = nullptr;  // its key in `seen`
    };
    void Look(double t, const std::string &vessel, Seen &s, bool baseline, const Snapshot &now);
    void SetHandle(Seen &s, const void *handle);
    void SetMoving(const std::string &vessel, Seen &s, bool now);
    void Add(double t, const std::string &vessel, std::string what);
    void Gone(double t, const std::vector<std::string> &names);

    bool haveVessels = false;
    std::unordered_map<std::string, std::uint64_t> known;  // name -> place in the list
    std::uint64_t nextPlace = 0;
    std::unordered_map<std::string, Seen> seen;
    std::set<std::string> moving;  // changed only when a vessel starts or stops moving
    std::vector<const void *> movingHandles;  // sorted
    std::unordered_map<const void *, Seen *> byHandle;  // map nodes stay put
    std::vector<Event> events;
};

// A number as the summary shows it: at most 3 decimals, no trailing zeros, no "-0".
std::string ShortNumber(double v);

}  // namespace hostsim

#endif
