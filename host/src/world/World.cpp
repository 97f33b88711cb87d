// Where vessels are: landed vessels in the rotating planet frame, free ones
// relative to their body, children on their parents' points (worked out from
// the root on every request, so a child always follows its parent).
#include "world/Internal.h"
#include "world/Attach.h"
#include "world/Frames.h"
#include "world/Sun.h"

#include <cstring>

namespace host {

namespace {

world::AttachFrame FrameOf(const Attachment *a) { return {a->pos, a->dir, a->rot}; }

const Vessel *Root(const Vessel *v) {
    int guard = 0;
    while (v->parent && guard++ < 1000) v = v->parent;
    return v;
}

// The world's epoch: poses change with it. The epoch of places: what a
// vessel's own place is (and whether it hangs from a parent) changes with it.
std::uint64_t g_epoch = 1, g_placeEpoch = 1;

// A landed vessel's origin in planet coordinates, kept with the place it was
// made from.
const VECTOR3 &SurfacePoint(const Vessel *v) {
    Vessel::PoseCache &c = v->poseCache;
    if (!c.haveUp || c.lng != v->place.lng || c.lat != v->place.lat || c.height != v->place.height) {
        c.up = world::SurfaceUp(v->place.lng, v->place.lat) * (world::kEarthRadius + v->place.height);
        c.lng = v->place.lng;
        c.lat = v->place.lat;
        c.height = v->place.height;
        c.haveUp = true;
    }
    return c.up;
}

bool HangsFromParent(const Vessel *v) { return v->parent && v->parentPoint && v->ownPoint; }

// The landed frame at the front of the record, taken again from the place in
// a new epoch of places.
inline __attribute__((always_inline)) const Vessel::LandedFrame &LandedFrameOf(const Vessel *v) {
    Vessel::LandedFrame &f = v->landedFrame;
    if (f.epoch != g_placeEpoch) {
        f.landedRoot = v->place.status == 1 && !HangsFromParent(v);
        if (f.landedRoot) {
            f.up = SurfacePoint(v);
            f.Rpl = v->place.Rpl;
        }
        f.epoch = g_placeEpoch;
    }
    return f;
}

void RootPose(const Vessel *v, double mjd, world::Pose &p) {
    if (v->place.status == 1) {
        const world::Pose &earth = world::EarthPose(mjd);
        const MATRIX3 &er = earth.rot;
        p.pos = earth.pos + mul(er, SurfacePoint(v));
        p.rot = mul(er, v->place.Rpl);
    } else {
        p.pos = BodyGlobalPos(v->place.body == "Sun" ? SunHandle() : EarthHandle()) + v->place.rpos;
        p.rot = v->place.Rgl;
    }
}

const world::Pose &PoseOf(const Vessel *v, int depth = 0) {
    double mjd = Mjd();
    Vessel::PoseCache &c = v->poseCache;
    if (c.epoch == g_epoch && c.mjd == mjd) return c.pose;
    if (HangsFromParent(v) && depth < 1000) {
        const world::Pose &parent = PoseOf(v->parent, depth + 1);
        if (!v->looseHold) {
            c.pose = world::ChildPose(parent, FrameOf(v->parentPoint), FrameOf(v->ownPoint));
        } else {
            // A loose point keeps the orientation the child had when it was attached.
            world::Pose p;
            p.rot = mul(parent.rot, v->looseRot);
            p.pos = parent.pos + mul(parent.rot, v->parentPoint->pos) - mul(p.rot, v->ownPoint->pos);
            c.pose = p;
        }
    } else {
        RootPose(v, mjd, c.pose);
    }
    c.epoch = g_epoch;
    c.mjd = mjd;
    return c.pose;
}

}  // namespace

VECTOR3 BodyGlobalPos(OBJHANDLE body) {
    if (body == SunHandle()) return world::SunGlobalPos(Mjd());
    return world::EarthGlobalPos(Mjd());
}

void WorldMoved() {
    ++g_epoch;
    ++g_placeEpoch;
}

void PointsMoved() { ++g_epoch; }

const world::Pose &GlobalPose(const Vessel *v) { return PoseOf(v); }
VECTOR3 GlobalPos(const Vessel *v) { return PoseOf(v).pos; }

namespace {

// The Earth held for a step (StepEarth), and the last global point taken to
// the planet frame with it: the vessels of a step ask for the same point
// (the Sun) one after another.
struct HeldEarth {
    bool held = false;
    world::Pose pose;
    bool haveLast = false;
    VECTOR3 lastGlob{}, lastPlanet{};
};
HeldEarth g_heldEarth;

bool SameBits(const VECTOR3 &a, const VECTOR3 &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Re^T (glob - Earth): a global point in planet coordinates at the clock's
// date.
VECTOR3 PlanetVector(const VECTOR3 &glob) {
    HeldEarth &h = g_heldEarth;
    if (!h.held) {
        const world::Pose &earth = world::EarthPose(Mjd());
        return tmul(earth.rot, glob - earth.pos);
    }
    if (!h.haveLast || !SameBits(glob, h.lastGlob)) {
        h.lastPlanet = tmul(h.pose.rot, glob - h.pose.pos);
        h.lastGlob = glob;
        h.haveLast = true;
    }
    return h.lastPlanet;
}

}  // namespace

StepEarth::StepEarth(double mjd) : wasHeld(g_heldEarth.held) {
    if (wasHeld) was = g_heldEarth.pose;
    g_heldEarth.held = true;
    g_heldEarth.pose = world::EarthPose(mjd);
    g_heldEarth.haveLast = false;
}

StepEarth::~StepEarth() {
    g_heldEarth.held = wasHeld;
    if (wasHeld) g_heldEarth.pose = was;
    g_heldEarth.haveLast = false;
}

VECTOR3 GlobalToLocal(const Vessel *v, const VECTOR3 &glob) {
    const Vessel::LandedFrame &f = LandedFrameOf(v);
    if (f.landedRoot) {
        // Landed and hanging from nothing: in the planet frame, without the
        // global pose (two products instead of the pose's matrix product).
        return tmul(f.Rpl, PlanetVector(glob) - f.up);
    }
    const world::Pose &p = PoseOf(v);
    return tmul(p.rot, glob - p.pos);
}
MATRIX3 GlobalRot(const Vessel *v) { return PoseOf(v).rot; }

bool IsLanded(const Vessel *v) { return Root(v)->place.status == 1; }

void PutDownOnTouchdown(Vessel *v) {
    world::Stance s;
    if (v->touchdown.size() >= 3)
        s = world::StanceOnPoints(v->touchdown[0].pos, v->touchdown[1].pos, v->touchdown[2].pos);
    else
        s = {identity(), 0.0};
    v->place.status = 1;
    v->place.Rpl = mul(world::LevelRotation(v->place.lng, v->place.lat, v->place.hdg), s.tilt);
    v->place.height = s.height;
    v->place.onTouchdown = true;
    WorldMoved();
}

void PlaceLandedGiven(Vessel *v, const VECTOR3 &arot, double height) {
    v->place.status = 1;
    v->place.Rpl = world::MatrixFromEuler(arot);
    v->place.height = height;
    v->place.onTouchdown = false;
    WorldMoved();
}

void SurfaceOf(const Vessel *v, double &lng, double &lat, double &hdg, double &height, MATRIX3 &Rpl) {
    if (!v->parent && v->place.status == 1) {
        lng = v->place.lng;
        lat = v->place.lat;
        hdg = v->place.hdg;
        height = v->place.height;
        Rpl = v->place.Rpl;
        return;
    }
    double mjd = Mjd();
    world::Pose p = PoseOf(v);
    world::SurfaceCoords(mjd, p, lng, lat, hdg, height);
    Rpl = world::PlanetRotation(mjd, p);
}

void ApplyStatus(Vessel *v, const VESSELSTATUS2 &st) {
    if (st.version != 2) {
        Logf("Warning: %s: status record of version %u ignored (only version 2 is supported)", v->Name(),
             (unsigned)st.version);
        return;
    }
    if (st.rbody == EarthHandle())
        v->place.body = "Earth";
    else if (st.rbody == SunHandle())
        v->place.body = "Sun";
    else if (v->place.body.empty())
        v->place.body = "Earth";
    if (st.status == 1) {
        v->place.lng = st.surf_lng;
        v->place.lat = st.surf_lat;
        v->place.hdg = st.surf_hdg;
        // arot.x <= 4 carries a full orientation; 10 is the "put it down" marker.
        if (st.arot.x <= 4.0)
            PlaceLandedGiven(v, st.arot, st.vrot.x);
        else
            PutDownOnTouchdown(v);
    } else {
        // A state set after creation replaces the orbit lines read from the scenario.
        if (v->created) {
            v->kept[SLOT_RPOS].clear();
            v->kept[SLOT_RVEL].clear();
            v->kept[SLOT_ELEMENTS].clear();
        }
        v->place.status = 0;
        v->place.rpos = st.rpos;
        v->place.rvel = st.rvel;
        v->place.vrot = st.vrot;
        v->place.Rgl = world::MatrixFromEuler(st.arot);
        v->place.onTouchdown = false;
    }
    v->place.placed = true;
    WorldMoved();
}

void FillStatus(const Vessel *v, VESSELSTATUS2 &st) {
    const Vessel *root = Root(v);
    st.base = nullptr;
    st.port = -1;
    st.rbody = root->place.body == "Earth" ? EarthHandle() : (root->place.body == "Sun" ? SunHandle() : nullptr);
    st.nfuel = 0;
    st.nthruster = 0;
    st.ndockinfo = 0;
    st.xpdr = 0;
    VECTOR3 gpos = GlobalPos(v);
    st.rpos = gpos - BodyGlobalPos(st.rbody == SunHandle() ? SunHandle() : EarthHandle());
    st.rvel = _V(0, 0, 0);
    if (root->place.status == 1) {
        double lng, lat, hdg, height;
        MATRIX3 Rpl;
        SurfaceOf(v, lng, lat, hdg, height, Rpl);
        st.status = 1;
        st.surf_lng = lng;
        st.surf_lat = lat;
        st.surf_hdg = hdg;
        st.arot = world::EulerFromMatrix(Rpl);
        st.vrot = _V(height, 0, 0);
    } else {
        st.status = 0;
        st.surf_lng = st.surf_lat = st.surf_hdg = 0;
        st.rvel = v->parent ? _V(0, 0, 0) : v->place.rvel;
        st.arot = world::EulerFromMatrix(GlobalRot(v));
        st.vrot = v->parent ? _V(0, 0, 0) : v->place.vrot;
    }
}

double SunElevationDeg(const Vessel *v) {
    world::Pose p = PoseOf(v);
    VECTOR3 local = tmul(p.rot, world::SunGlobalPos(Mjd()) - p.pos);
    double d = length(local);
    if (!(d > 0)) return 0.0;
    return std::asin(local.y / d) / world::kRad;
}

// ---------------------------------------------------------------------------
// Attachments

bool Attach(Vessel *parent, Attachment *pp, Vessel *child, Attachment *cp) {
    if (!parent || !child || !pp || !cp || parent == child) return false;
    if (pp->owner != parent || pp->toparent || cp->owner != child || !cp->toparent) return false;
    // No loops: the parent must not hang (directly or not) from the child.
    for (const Vessel *a = parent; a; a = a->parent)
        if (a == child) return false;
    // A parent point holds one child.
    if (pp->mate && pp->mate != child) return false;
    if (child->parent) Detach(child);
    if (cp->mate) Detach(child);
    child->looseHold = pp->loose;
    if (pp->loose) child->looseRot = mul(world::Transpose(PoseOf(parent).rot), PoseOf(child).rot);
    child->parent = parent;
    child->parentPoint = pp;
    child->ownPoint = cp;
    pp->mate = child;
    pp->matePoint = cp;
    cp->mate = parent;
    cp->matePoint = pp;
    WorldMoved();
    return true;
}

void Detach(Vessel *child) {
    if (!child || !child->parent) return;
    // The child stays where it is: its pose becomes its own again.
    double mjd = Mjd();
    world::Pose p = PoseOf(child);
    bool landed = IsLanded(child);
    if (child->parentPoint) {
        child->parentPoint->mate = nullptr;
        child->parentPoint->matePoint = nullptr;
    }
    if (child->ownPoint) {
        child->ownPoint->mate = nullptr;
        child->ownPoint->matePoint = nullptr;
    }
    child->parent = nullptr;
    child->parentPoint = nullptr;
    child->ownPoint = nullptr;
    child->looseHold = false;
    if (landed) {
        double lng, lat, hdg, height;
        world::SurfaceCoords(mjd, p, lng, lat, hdg, height);
        child->place.status = 1;
        child->place.lng = lng;
        child->place.lat = lat;
        child->place.hdg = hdg;
        child->place.height = height;
        child->place.Rpl = world::PlanetRotation(mjd, p);
        child->place.onTouchdown = false;
    } else {
        child->place.status = 0;
        child->place.rpos = p.pos - BodyGlobalPos(EarthHandle());
        child->place.Rgl = p.rot;
    }
    WorldMoved();
}

void DetachAll(Vessel *v) {
    for (auto &a : v->toChild)
        if (a->mate) Detach(a->mate);
    Detach(v);
}

}  // namespace host
