/*
 * Turns successive looks at the simulated vessels into events: vessels created or deleted,
 * animations reaching an end, lights switching and attachment points coming to rest. SnapshotOf
 * reduces a JSON description to plain values, and Observe or ObserveByHandle passes such a
 * snapshot to Look, which compares it with the record kept in seen and then updates that record.
 * Vessels and VesselsChanged track the names in known, separately from the snapshots. byHandle
 * points into the records of seen, while moving and movingHandles index those with a moving point,
 * so SetHandle, SetMoving and Gone must keep them in step. A vessel has to pass through Observe
 * before ObserveByHandle can find it.
 */
#include "watch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_set>

namespace hostsim {

namespace {

using nlohmann::json;

// The fields of Host::Describe that the watch reads. Each accessor accepts the
// plain and the object form (a number or {"state": x}; a truth value or
// {"active": b}), so that an added field in the description changes nothing.
const json *Member(const json &object, std::initializer_list<const char *> names) {
    // Names are tried in the order given and the first one present wins, whatever its type;
    // callers check the type. The pointer leads into the caller's JSON and is good only as long as
    // that lives.
    if (!object.is_object()) return nullptr;
    for (const char *name : names) {
        auto it = object.find(name);
        if (it != object.end()) return &*it;
    }
    return nullptr;
}

// On false *state is left untouched, so the NAN that SnapshotOf puts there beforehand survives as
// "unknown".
bool AnimationState(const json &item, double *state) {
    const json *v = item.is_number() ? &item : Member(item, {"state"});
    if (!v || !v->is_number()) return false;
    *state = v->get<double>();
    return true;
}

// Gives 1 for on, 0 for off and -1 for unknown. Look uses the first two as an array index and
// skips the last.
int LightState(const json &item) {
    const json *v = item.is_boolean() ? &item : Member(item, {"active", "on", "state"});
    if (!v) return -1;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number()) return v->get<double>() != 0 ? 1 : 0;
    return -1;
}

// May have written some of out before it fails, so a caller must drop the result on false, as
// SnapshotOf does.
bool Vector(const json *v, double out[3]) {
    if (!v || !v->is_array() || v->size() != 3) return false;
    for (size_t k = 0; k < 3; ++k) {
        if (!(*v)[k].is_number()) return false;
        out[k] = (*v)[k].get<double>();
    }
    return true;
}

// Allows for rounding in an animation's steps: 0.9999999999 counts as 1, while 0.999 does not.
bool AtEnd(double state, double end) { return std::fabs(state - end) < 1e-9; }

}  // namespace

// Three decimals at most, without trailing zeros: 2.5 prints as "2.5", 3 as "3" and 0.12345 as
// "0.123".
std::string ShortNumber(double v) {
    // As long as the number needs (1e300 has 301 digits): nothing is cut.
    int size = std::snprintf(nullptr, 0, "%.3f", v);
    if (size < 0) return "?";
    // One more than the measured length, for the terminator snprintf writes; the resize below
    // takes it off again.
    std::string s(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(&s[0], s.size(), "%.3f", v);
    s.resize(static_cast<std::size_t>(size));
    if (s.find('.') == std::string::npos) return s;  // inf, nan
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.0001 rounds to "-0.000", which the stripping leaves as "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string Event::Line() const {
    char time[48];
    // Two decimals, so events closer together than that can show the same time.
    std::snprintf(time, sizeof time, "t=%.2f s", t);
    return std::string(time) + "  " + vessel + ": " + what;
}

void Watcher::Add(double t, const std::string &vessel, std::string what) {
    events.push_back({t, vessel, std::move(what)});
}

// Takes the complete list of names and finds what changed since the last one. The first call only
// sets the baseline and reports nothing.
void Watcher::Vessels(double t, const std::vector<std::string> &names) {
    if (haveVessels) {
        std::vector<std::string> created, deleted;
        std::unordered_set<std::string> now(names.begin(), names.end());
        for (const auto &n : names)
            if (!known.count(n)) created.push_back(n);
        for (const auto &[n, place] : known)
            if (!now.count(n)) deleted.push_back(n);
        // Must come before known is cleared, since Gone reads the places from it. Creations are
        // reported ahead of deletions.
        for (const auto &n : created) Add(t, n, "created");
        Gone(t, deleted);
    }
    // Rebuilt from the list, so that places follow its order. Places only need to increase, and
    // gaps in them do no harm.
    known.clear();
    for (const auto &n : names) known.emplace(n, nextPlace++);
    haveVessels = true;
}

// The counterpart of Vessels for callers that know the differences. The first call takes the
// created names as the baseline, without events.
void Watcher::VesselsChanged(double t, const std::vector<std::string> &created,
                             const std::vector<std::string> &deleted) {
    if (!haveVessels) {
        for (const auto &n : created) known.emplace(n, nextPlace++);
        haveVessels = true;
        return;
    }
    std::vector<std::string> gone;
    // A name that was never listed is passed over, so it is not reported as deleted.
    for (const auto &n : deleted)
        if (known.count(n)) gone.push_back(n);
    // The place is used up only if the name was really new; a name already known gives no event
    // and keeps its place.
    for (const auto &n : created)
        if (known.emplace(n, nextPlace).second) {
            ++nextPlace;
            Add(t, n, "created");
        }
    Gone(t, gone);
}

// Reports the deletions in the order the vessels were listed, not in the order of names, and
// clears each vessel from all the tables.
void Watcher::Gone(double t, const std::vector<std::string> &names) {
    // Points into names, which must therefore not be part of the tables erased below; both callers
    // pass a local list.
    std::vector<std::pair<std::uint64_t, const std::string *>> order;
    for (const auto &n : names) {
        auto it = known.find(n);
        if (it != known.end()) order.emplace_back(it->second, &n);
    }
    std::sort(order.begin(), order.end());
    for (const auto &[place, n] : order) {
        Add(t, *n, "deleted");
        auto it = seen.find(*n);
        if (it != seen.end()) {
            // The order matters: SetMoving needs the handle to find the entry in movingHandles,
            // and SetHandle must drop the pointer in byHandle before the record it leads to is
            // erased.
            SetMoving(*n, it->second, false);
            SetHandle(it->second, nullptr);
            seen.erase(it);
        }
        moving.erase(*n);
        known.erase(*n);
    }
}

// A group that is absent or not an array leaves its list empty.
Snapshot SnapshotOf(const json &d) {
    Snapshot s;
    if (const json *anims = Member(d, {"animations"}); anims && anims->is_array())
        for (const json &item : *anims) {
            // An unreadable state still takes its slot, as NAN, because events name animations by
            // index. Lights do the same with -1.
            double state = NAN;
            AnimationState(item, &state);
            s.animations.push_back(state);
        }
    if (const json *lights = Member(d, {"lights"}); lights && lights->is_array())
        for (const json &item : *lights) s.lights.push_back(LightState(item));
    if (const json *points = Member(d, {"attachments"}); points && points->is_array())
        for (const json &item : *points) {
            Snapshot::Point p;
            // Unlike animations and lights, a point without a readable position leaves no slot, so
            // later points move up one place.
            if (!Vector(Member(item, {"position", "pos"}), p.pos)) continue;
            const json *id = Member(item, {"id"});
            // An id that is missing or not a string becomes empty, and Look then makes a key from
            // the place.
            p.id = id && id->is_string() ? id->get<std::string>() : "";
            s.points.push_back(p);
        }
    return s;
}

namespace {

// "3", "0-5", "0, 2, 4"
std::string IndexList(const std::vector<size_t> &indices) {
    // The indices must be ascending, as Look collects them. Two neighbours stay a list, "0, 1"; a
    // range needs at least three, so 3, 4, 5 gives "3-5".
    bool run = indices.size() > 2;
    for (size_t i = 1; i < indices.size(); ++i) run = run && indices[i] == indices[i - 1] + 1;
    if (run) return std::to_string(indices.front()) + "-" + std::to_string(indices.back());
    std::string list;
    for (size_t i : indices) list += (list.empty() ? "" : ", ") + std::to_string(i);
    return list;
}

std::string Position(const double pos[3]) {
    return "(" + ShortNumber(pos[0]) + ", " + ShortNumber(pos[1]) + ", " + ShortNumber(pos[2]) + ")";
}

}  // namespace

namespace {

// Compares as integers because < on pointers to unrelated objects has no guaranteed order. Each
// search and insertion in movingHandles must use this same order.
bool HandleBefore(const void *a, const void *b) {
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
}

}  // namespace

// Moves a record to another handle, or to none with nullptr, and updates both handle tables to
// match.
void Watcher::SetHandle(Seen &s, const void *handle) {
    if (s.handle == handle) return;
    if (s.moving) {
        // Listed under its handle while it moves.
        if (s.handle) {
            auto it = std::lower_bound(movingHandles.begin(), movingHandles.end(), s.handle, HandleBefore);
            if (it != movingHandles.end() && *it == s.handle) movingHandles.erase(it);
        }
        if (handle)
            movingHandles.insert(std::lower_bound(movingHandles.begin(), movingHandles.end(), handle, HandleBefore),
                                 handle);
    }
    if (s.handle) {
        auto it = byHandle.find(s.handle);
        // Another vessel may have been seen under this handle since, so the entry is removed only
        // while it still leads to this record.
        if (it != byHandle.end() && it->second == &s) byHandle.erase(it);
    }
    if (handle) byHandle[handle] = &s;
    s.handle = handle;
}

// Keeps the flag, the set of names and the sorted handles in agreement, and does nothing if the
// state is unchanged.
void Watcher::SetMoving(const std::string &vessel, Seen &s, bool now) {
    if (now == s.moving) return;
    s.moving = now;
    if (now) moving.insert(vessel);
    else moving.erase(vessel);
    // Without a handle the vessel is listed by name only; SetHandle adds it to movingHandles if a
    // handle comes while it moves.
    if (!s.handle) return;
    // One search serves both cases: it gives the place to insert at and the place where an
    // existing entry would be.
    auto it = std::lower_bound(movingHandles.begin(), movingHandles.end(), s.handle, HandleBefore);
    if (now) movingHandles.insert(it, s.handle);
    else if (it != movingHandles.end() && *it == s.handle) movingHandles.erase(it);
}

void Watcher::Observe(double t, const std::string &vessel, const Snapshot &now, const void *handle) {
    auto found = seen.find(vessel);
    // The first look at a vessel only fills the record, since there is nothing to compare it with.
    bool baseline = found == seen.end();
    if (baseline) found = seen.emplace(vessel, Seen()).first;
    Seen &s = found->second;
    // Points at the map's own key, which lives as long as the record, so ObserveByHandle can name
    // the vessel without a search.
    s.name = &found->first;
    // Before Look, so that SetMoving at its end files the vessel under the current handle.
    SetHandle(s, handle);
    Look(t, vessel, s, baseline, now);
}

// Returns false for a null or unknown handle and changes nothing. A record found here came from
// Observe, so it is not a baseline.
bool Watcher::ObserveByHandle(double t, const void *handle, const Snapshot &now) {
    auto it = handle ? byHandle.find(handle) : byHandle.end();
    if (it == byHandle.end()) return false;
    Seen &s = *it->second;
    Look(t, *s.name, s, false, now);
    return true;
}

void Watcher::Look(double t, const std::string &vessel, Seen &s, bool baseline, const Snapshot &now) {
    // New slots start as NAN, so an animation that appears later sets its own starting value
    // without an event.
    if (now.animationsRead) s.animations.resize(now.animations.size(), NAN);
    for (size_t i = 0; now.animationsRead && i < now.animations.size(); ++i) {
        double state = now.animations[i], before = s.animations[i];
        // Stored before the test, so after an unreadable state the next readable one is only a new
        // starting value.
        s.animations[i] = state;
        if (baseline || std::isnan(before) || std::isnan(state)) continue;
        // Reports arrival, not presence: 0.98 to 1 makes an event, 1 to 1 none, and a jump from 0
        // to 1 just "at 1".
        for (double end : {0.0, 1.0})
            if (AtEnd(state, end) && !AtEnd(before, end))
                Add(t, vessel, "animation " + std::to_string(i) + " at " + ShortNumber(end));
    }

    // Lights that switch together (a bank of floodlights) make one event.
    std::vector<size_t> switched[2];
    if (now.lightsRead) s.lights.resize(now.lights.size(), -1);
    for (size_t i = 0; now.lightsRead && i < now.lights.size(); ++i) {
        int on = now.lights[i], before = s.lights[i];
        s.lights[i] = on;
        if (!baseline && on >= 0 && before >= 0 && on != before) switched[on].push_back(i);
    }
    // One event at most for each direction, with lights switched on ahead of those switched off.
    for (int on : {1, 0})
        if (!switched[on].empty())
            Add(t, vessel, std::string(switched[on].size() == 1 ? "light " : "lights ") + IndexList(switched[on]) +
                               (on ? " on" : " off"));

    bool anyMoving = false;
    // With no positions to compare, the passing of time decides. A point that last moved at t=4
    // gets its event on an unread look at 4.1, dated 4.
    if (!now.pointsRead)
        // Where they were: a point that moved comes to rest across a step.
        for (Point &p : s.points)
            if (p.moving && t > p.lastMove) {
                p.moving = false;
                Add(p.lastMove, vessel, "attachment " + p.key + " at " + Position(p.pos));
            }
    std::string made;  // a key made for an id that is empty or repeated
    for (size_t i = 0; now.pointsRead && i < now.points.size(); ++i) {
        const Snapshot::Point &np = now.points[i];
        // Ids need not be unique (or given): a repeated one is told apart by
        // its place. A plain id is its own key, compared in place.
        bool repeated = false;
        // Looks only at earlier points, so the first of several equal ids keeps the plain key:
        // "a", "a" become "a" and "a#1", and an empty id at place 2 becomes "#2".
        for (size_t j = 0; j < i && !repeated; ++j) repeated = now.points[j].id == np.id;
        const bool plain = !np.id.empty() && !repeated;
        if (!plain) made = np.id + "#" + std::to_string(i);
        const std::string &key = plain ? np.id : made;
        // Points keep their order from one look to the next: try the same place first.
        Point *p = i < s.points.size() && s.points[i].key == key ? &s.points[i] : nullptr;
        for (size_t j = 0; !p && j < s.points.size(); ++j)
            if (s.points[j].key == key) p = &s.points[j];
        // A point met for the first time is recorded without an event; movement is judged from the
        // next look on.
        if (!p) {
            Point fresh;
            fresh.key = key;
            std::copy(np.pos, np.pos + 3, fresh.pos);
            s.points.push_back(std::move(fresh));
            continue;
        }
        // An exact comparison, so even the smallest change of a coordinate counts as movement.
        if (!std::equal(np.pos, np.pos + 3, p->pos)) {
            std::copy(np.pos, np.pos + 3, p->pos);
            p->moving = true;
            p->lastMove = t;
        } else if (p->moving && t > p->lastMove) {
            // Standing still is judged across a step: a look between two
            // steps (after a command that does not step) sees the same
            // place at the same time and says nothing of rest.
            p->moving = false;
            // Dated at the last move, when the point reached this place, not at the look that
            // noticed it.
            Add(p->lastMove, vessel, "attachment " + key + " at " + Position(p->pos));
        }
    }
    // Judged from the kept points rather than the snapshot, so it also holds after a look that
    // read none.
    for (const Point &p : s.points) anyMoving = anyMoving || p.moving;
    SetMoving(vessel, s, anyMoving);
}

// Lists what has not come to rest by t and changes nothing, so the rest events can still follow.
// Points are sorted by key within each vessel.
std::vector<Event> Watcher::StillMoving(double t) const {
    std::vector<Event> out;
    for (const std::string &vessel : moving) {
        std::vector<const Point *> points;
        // at would throw for a name without a record; Gone and Reset clear both tables to prevent
        // that.
        for (const Point &p : seen.at(vessel).points)
            if (p.moving) points.push_back(&p);
        std::sort(points.begin(), points.end(), [](const Point *a, const Point *b) { return a->key < b->key; });
        for (const Point *p : points)
            out.push_back({t, vessel, "attachment " + p->key + " still moving, at " + Position(p->pos)});
    }
    return out;
}

// Makes the next list of names and the next look at each vessel a baseline again. Events already
// gathered stay, and places go on counting.
void Watcher::Reset() {
    haveVessels = false;
    known.clear();
    seen.clear();
    moving.clear();
    movingHandles.clear();
    byHandle.clear();
}

}  // namespace hostsim
