// VESSEL: touchdown points, status records, the flight status, and its pose
// and frames (global position and rotation, Global2Local, surface position).
// The SDK declares the reference bodies const-qualified (const OBJHANDLE).
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#include "vessel/VesselApi.h"

#include <cmath>
#include <cstring>

using host::Live;
using host::NameOf;
using host::ObjJson;
using host::trace::Vec;
using nlohmann::json;

namespace {

json TdJson(const TOUCHDOWNVTX &t) {
    return {{"pos", host::trace::VecJson(t.pos)}, {"stiffness", t.stiffness}, {"damping", t.damping}, {"mu", t.mu},
            {"mu_lng", t.mu_lng}};
}

json StatusJson(const VESSELSTATUS2 &s) {
    return {{"version", s.version}, {"flag", s.flag},         {"rbody", ObjJson(s.rbody).ToJson()},
            {"status", s.status},   {"rpos", host::trace::VecJson(s.rpos)},    {"rvel", host::trace::VecJson(s.rvel)},
            {"vrot", host::trace::VecJson(s.vrot)},  {"arot", host::trace::VecJson(s.arot)},    {"surf_lng", s.surf_lng},
            {"surf_lat", s.surf_lat}, {"surf_hdg", s.surf_hdg}};
}

void SetTouchdown(Vessel *v, const std::vector<TOUCHDOWNVTX> &pts) {
    // Comparing the sizes first also keeps the loop within the old list, since it does not run
    // when they differ.
    bool changed = pts.size() != v->touchdown.size();
    for (size_t i = 0; !changed && i < pts.size(); ++i)
        changed = std::memcmp(&pts[i], &v->touchdown[i], sizeof(TOUCHDOWNVTX)) != 0;
    // The new points must be in the record before PutDownOnTouchdown, which is given only the
    // vessel.
    v->touchdown = pts;
    // A landed vessel settles on its new points where it stands, heading kept.
    if (changed && v->place.placed && !v->parent && v->place.status == 1) host::PutDownOnTouchdown(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// VESSEL: state and frames

void VESSEL::SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const {
    HOST_TRACE("SetTouchdownPoints", NameOf(vessel), {Vec(pt1), Vec(pt2), Vec(pt3)});
    Vessel *v = Live(vessel);
    if (!v || !host::Finite("SetTouchdownPoints", v, {pt1.x, pt1.y, pt1.z, pt2.x, pt2.y, pt2.z, pt3.x, pt3.y, pt3.z}))
        return;
    // The legacy form: stiffness and damping follow from the mass, as the host does.
    double m = v->emptyMass > 0 ? v->emptyMass : 1000.0;
    std::vector<TOUCHDOWNVTX> pts;
    for (const VECTOR3 *p : {&pt1, &pt2, &pt3}) {
        TOUCHDOWNVTX t;
        t.pos = *p;
        // The spring yields 0.1 under the full weight m * G. Each of the three points is given the
        // whole mass, not a third of it: for m = 1000 the stiffness is 10000 * G.
        t.stiffness = m * G / 0.1;
        // Critical damping for a mass m on this spring, 2 * sqrt(m * k), the smallest value at
        // which it settles without swinging past its rest position.
        t.damping = 2 * std::sqrt(m * t.stiffness);
        // The coefficients are copied at this moment, so SetSurfaceFrictionCoeff has to come
        // before this call to have an effect on these points.
        t.mu = v->muLat;
        t.mu_lng = v->muLng;
        pts.push_back(t);
    }
    SetTouchdown(v, pts);
}

void VESSEL::SetTouchdownPoints(const TOUCHDOWNVTX *tdvtx, DWORD ntdvtx) const {
    // The test avoids building the array of points when nothing is being traced.
    if (host::trace::On()) {
        json pts = json::array();
        // The trace lists at most 1000 points, but ntdvtx is reported as passed. A null array
        // gives an empty list here and is refused further down.
        for (DWORD i = 0; tdvtx && i < ntdvtx && i < 1000; ++i) pts.push_back(TdJson(tdvtx[i]));
        host::trace::Emit("SetTouchdownPoints", NameOf(vessel), {pts, ntdvtx});
    }
    Vessel *v = Live(vessel);
    if (!v) return;
    // Three points are the least that can define a plane to stand on. With fewer, or with no
    // array, the old points stay.
    if (!tdvtx || ntdvtx < 3) {
        host::Logf("Warning: %s: SetTouchdownPoints needs at least 3 points (got %u); ignored", v->Name(),
                   (unsigned)ntdvtx);
        return;
    }
    std::vector<TOUCHDOWNVTX> pts(tdvtx, tdvtx + ntdvtx);
    // A single bad number in any point rejects the whole set, and the stored points remain
    // untouched.
    for (const TOUCHDOWNVTX &t : pts)
        if (!host::Finite("SetTouchdownPoints", v, {t.pos.x, t.pos.y, t.pos.z, t.stiffness, t.damping, t.mu, t.mu_lng}))
            return;
    SetTouchdown(v, pts);
}

bool VESSEL::GetTouchdownPoint(TOUCHDOWNVTX &tdvtx, DWORD idx) const {
    Vessel *v = Live(vessel);
    // With three points the valid indices are 0 to 2. On failure tdvtx keeps what the caller had
    // in it and the trace shows false.
    bool ok = v && idx < v->touchdown.size();
    if (ok) tdvtx = v->touchdown[idx];
    HOST_TRACE("GetTouchdownPoint", NameOf(vessel), {idx}, ok ? TdJson(tdvtx) : json(false));
    return ok;
}

DWORD VESSEL::GetTouchdownPointCount() const {
    DWORD n = Live(vessel) ? (DWORD)vessel->touchdown.size() : 0;
    HOST_TRACE("GetTouchdownPointCount", NameOf(vessel), json::array(), n);
    return n;
}

void VESSEL::SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const {
    HOST_TRACE("SetSurfaceFrictionCoeff", NameOf(vessel), {mu_lng, mu_lat});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetSurfaceFrictionCoeff", v, {mu_lng, mu_lat})) {
        // Only the defaults for later three-point calls are stored here; points already set keep
        // their own coefficients.
        v->muLng = mu_lng;
        v->muLat = mu_lat;
    }
}

// The caller must set version to 2 before the call, since the untyped pointer says nothing about
// the record behind it. With another version the record is left unfilled and a warning is logged;
// a null record or a vanished vessel is passed over without one.
void VESSEL::GetStatusEx(void *status) const {
    VESSELSTATUS2 *st = static_cast<VESSELSTATUS2 *>(status);
    Vessel *v = Live(vessel);
    bool ok = v && st && st->version == 2;
    if (ok) host::FillStatus(v, *st);
    else if (v && st)
        host::Logf("Warning: %s: GetStatusEx with a record of version %u (only 2 is supported)", v->Name(),
                   (unsigned)st->version);
    HOST_TRACE("GetStatusEx", NameOf(vessel), json::array(), ok ? StatusJson(*st) : json(nullptr));
}

void VESSEL::DefSetStateEx(const void *status) const {
    const VESSELSTATUS2 *st = static_cast<const VESSELSTATUS2 *>(status);
    // Traced before the checks, so the log also shows records that are then refused.
    HOST_TRACE("DefSetStateEx", NameOf(vessel), {st ? StatusJson(*st) : json(nullptr)});
    Vessel *v = Live(vessel);
    if (!v || !st) return;
    // One number that is not finite rejects the record as a whole, before any of it reaches
    // ApplyStatus.
    if (!host::Finite("DefSetStateEx", v,
                      {st->surf_lng, st->surf_lat, st->surf_hdg, st->rpos.x, st->rpos.y, st->rpos.z, st->rvel.x,
                       st->rvel.y, st->rvel.z, st->arot.x, st->arot.y, st->arot.z, st->vrot.x, st->vrot.y,
                       st->vrot.z}))
        return;
    host::ApplyStatus(v, *st);
}

bool VESSEL::GroundContact() const {
    Vessel *v = Live(vessel);
    // A vessel attached to a parent reports no contact, even when its own placement has status 1.
    // SetTouchdown uses the same conditions to decide whether to settle the vessel, so the two
    // should be changed together.
    bool r = v && !v->parent && v->place.placed && v->place.status == 1;
    HOST_TRACE("GroundContact", NameOf(vessel), json::array(), r);
    return r;
}

DWORD VESSEL::GetFlightStatus() const {
    Vessel *v = Live(vessel);
    // Zero also stands for a vessel that is gone. The decision is left to IsLanded and not to the
    // test in GroundContact, so a new notion of "landed" has to be considered in both.
    DWORD r = v && host::IsLanded(v) ? 1 : 0;
    HOST_TRACE("GetFlightStatus", NameOf(vessel), json::array(), r);
    return r;
}

const OBJHANDLE VESSEL::GetSurfaceRef() const {
    // Earth is the reference body for every live vessel, wherever it is; GetGravityRef answers the
    // same way.
    OBJHANDLE r = Live(vessel) ? host::EarthHandle() : nullptr;
    HOST_TRACE("GetSurfaceRef", NameOf(vessel), json::array(), ObjJson(r));
    return r;
}

const OBJHANDLE VESSEL::GetGravityRef() const {
    OBJHANDLE r = Live(vessel) ? host::EarthHandle() : nullptr;
    HOST_TRACE("GetGravityRef", NameOf(vessel), json::array(), ObjJson(r));
    return r;
}

void VESSEL::GetGlobalPos(VECTOR3 &pos) const {
    // If the vessel is gone, pos keeps the caller's value, and that value is what the trace shows.
    if (Vessel *v = Live(vessel)) pos = host::GlobalPos(v);
    HOST_TRACE("GetGlobalPos", NameOf(vessel), json::array(), Vec(pos));
}

void VESSEL::GetRotationMatrix(MATRIX3 &R) const {
    if (Vessel *v = Live(vessel)) R = host::GlobalRot(v);
    HOST_TRACE("GetRotationMatrix", NameOf(vessel), json::array(),
               json::array({json::array({R.m11, R.m12, R.m13}), json::array({R.m21, R.m22, R.m23}),
                            json::array({R.m31, R.m32, R.m33})}));
}

void VESSEL::Global2Local(const VECTOR3 &glob, VECTOR3 &loc) const {
    Vessel *v = Live(vessel);
    // When the input is refused, loc is not written. The second call to Finite is made for its
    // effect, as its result is dropped.
    if (v && host::Finite3(glob)) {
        loc = host::GlobalToLocal(v, glob);
    } else if (v) {
        host::Finite("Global2Local", v, {glob.x, glob.y, glob.z});
    }
    HOST_TRACE("Global2Local", NameOf(vessel), {Vec(glob)}, Vec(loc));
}

void VESSEL::Local2Global(const VECTOR3 &loc, VECTOR3 &glob) const {
    Vessel *v = Live(vessel);
    if (v && host::Finite3(loc)) {
        const host::world::Pose &pose = host::GlobalPose(v);
        // Rotate first, then shift. With no rotation and the vessel at (100, 0, 0), the local
        // point (0, 0, 5) becomes (100, 0, 5); adding the position first would rotate it as well.
        glob = mul(pose.rot, loc) + pose.pos;
    } else if (v) {
        host::Finite("Local2Global", v, {loc.x, loc.y, loc.z});
    }
    HOST_TRACE("Local2Global", NameOf(vessel), {Vec(loc)}, Vec(glob));
}

OBJHANDLE VESSEL::GetEquPos(double &longitude, double &latitude, double &radius) const {
    Vessel *v = Live(vessel);
    OBJHANDLE r = nullptr;
    if (v) {
        double hdg, height;
        MATRIX3 Rpl;
        host::SurfaceOf(v, longitude, latitude, hdg, height, Rpl);
        // The radius is counted from the Earth's centre, in metres: a height of 1000 gives
        // 6372010. The heading and the matrix are filled by SurfaceOf but not needed here. If the
        // vessel is gone, the three outputs stay as they were and the result is null.
        radius = 6.37101e6 + height;
        r = host::EarthHandle();
    }
    HOST_TRACE("GetEquPos", NameOf(vessel), json::array(),
               {{"longitude", longitude}, {"latitude", latitude}, {"radius", radius}, {"body", ObjJson(r)}});
    return r;
}

double VESSEL::GetAltitude() const {
    double r = 0;
    if (Vessel *v = Live(vessel)) {
        double lng, lat, hdg;
        MATRIX3 Rpl;
        // The height goes straight into r, so this is the same height that GetEquPos adds to the
        // Earth's radius. A vessel that is gone yields 0, which the caller cannot tell from a true
        // altitude of zero.
        host::SurfaceOf(v, lng, lat, hdg, r, Rpl);
    }
    HOST_TRACE("GetAltitude", NameOf(vessel), json::array(), r);
    return r;
}
