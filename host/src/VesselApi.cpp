// VESSEL, VESSEL2..4: the methods modules call on the host, traced, and the
// default callbacks.
// The SDK declares some results const-qualified (const OBJHANDLE, const MESHHANDLE).
#pragma GCC diagnostic ignored "-Wignored-qualifiers"

#include "Internal.h"
#include "trace.h"

#include <algorithm>

using host::trace::Text;
using host::trace::Vec;
using nlohmann::json;

namespace {

// The record behind a VESSEL object, or null if the vessel is gone.
inline Vessel *Live(Vessel *v) { return v && v->alive ? v : nullptr; }
// Takes the raw pointer rather than one filtered by Live, so calls made after a vessel is gone are
// still traced under its name. Like Live, it reads the record, so the record has to stay allocated
// for as long as a VESSEL object points to it.
inline const char *NameOf(const Vessel *v) { return v ? v->name.c_str() : nullptr; }

json TdJson(const TOUCHDOWNVTX &t) {
    return {{"pos", Vec(t.pos)}, {"stiffness", t.stiffness}, {"damping", t.damping}, {"mu", t.mu},
            {"mu_lng", t.mu_lng}};
}

// Writes the id text, not the handle, so two points with the same id look alike in the trace. A
// handle that resolves to nothing becomes JSON null.
json AttJson(ATTACHMENTHANDLE h) {
    host::Attachment *a = host::AttachmentOf(h);
    return a ? json(a->id) : json(nullptr);
}

// Vessels are tried first, then the two known bodies. Any other handle, null included, is written
// as JSON null, which is how the getters below show "no object".
json ObjJson(OBJHANDLE h) {
    if (Vessel *v = host::VesselOf(h)) return v->name;
    if (h == host::SunHandle()) return "Sun";
    if (h == host::EarthHandle()) return "Earth";
    return nullptr;
}

json StatusJson(const VESSELSTATUS2 &s) {
    return {{"version", s.version}, {"flag", s.flag},         {"rbody", ObjJson(s.rbody)},
            {"status", s.status},   {"rpos", Vec(s.rpos)},    {"rvel", Vec(s.rvel)},
            {"vrot", Vec(s.vrot)},  {"arot", Vec(s.arot)},    {"surf_lng", s.surf_lng},
            {"surf_lat", s.surf_lat}, {"surf_hdg", s.surf_hdg}};
}

// Turns a transform into JSON without changing it. For LOCALVERTEXLIST the grp pointer is not read
// as group numbers: "groups" stays empty while "ngrp" still carries the count.
json TransJson(const MGROUP_TRANSFORM *t) {
    if (!t) return nullptr;
    json g = json::array();
    if (t->grp && t->mesh != LOCALVERTEXLIST)
        for (UINT i = 0; i < t->ngrp; ++i) g.push_back(t->grp[i]);
    json j = {{"mesh", t->mesh}, {"groups", g}, {"ngrp", t->ngrp}};
    // Type() picks the downcast, so a transform must report the type it really is. A type not
    // listed here is written as "null" with only the mesh and group data.
    switch (t->Type()) {
        case MGROUP_TRANSFORM::ROTATE: {
            auto *r = static_cast<const MGROUP_ROTATE *>(t);
            j["type"] = "rotate";
            j["ref"] = Vec(r->ref);
            j["axis"] = Vec(r->axis);
            j["angle"] = r->angle;
            break;
        }
        case MGROUP_TRANSFORM::TRANSLATE:
            j["type"] = "translate";
            j["shift"] = Vec(static_cast<const MGROUP_TRANSLATE *>(t)->shift);
            break;
        case MGROUP_TRANSFORM::SCALE:
            j["type"] = "scale";
            j["ref"] = Vec(static_cast<const MGROUP_SCALE *>(t)->ref);
            j["scale"] = Vec(static_cast<const MGROUP_SCALE *>(t)->scale);
            break;
        default: j["type"] = "null";
    }
    return j;
}

json ColJson(const COLOUR4 &c) { return json::array({c.r, c.g, c.b, c.a}); }

// Resolves a handle and also requires that the point belongs to v. The attachment methods go
// through this, so a valid handle of another vessel is treated like an unknown one.
host::Attachment *OwnAttachment(Vessel *v, ATTACHMENTHANDLE h) {
    host::Attachment *a = host::AttachmentOf(h);
    return a && a->owner == v ? a : nullptr;
}

// Returns the list itself, so callers add to it and erase from it in place. Attachment indices and
// counts are per list: index 0 exists separately for toParent and toChild.
std::vector<std::unique_ptr<host::Attachment>> &ListOf(Vessel *v, bool toparent) {
    return toparent ? v->toParent : v->toChild;
}

// Both SetTouchdownPoints overloads end here, with points already checked to be finite. A module
// may send the same points again and again; a landed vessel is then not put down anew, because
// nothing changed.
void SetTouchdown(Vessel *v, const std::vector<TOUCHDOWNVTX> &pts) {
    // A different count already settles the question and keeps the loop from running, so
    // v->touchdown[i] is only read when both lists have the same length. The comparison is by
    // bytes, so 0.0 and -0.0 count as a change.
    bool changed = pts.size() != v->touchdown.size();
    for (size_t i = 0; !changed && i < pts.size(); ++i)
        changed = std::memcmp(&pts[i], &v->touchdown[i], sizeof(TOUCHDOWNVTX)) != 0;
    // The new points must be stored before the vessel is put down, since the settling works from
    // the vessel and is not given the points.
    v->touchdown = pts;
    // A landed vessel settles on its new points where it stands, heading kept.
    if (changed && v->place.placed && !v->parent && v->place.status == 1) host::PutDownOnTouchdown(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// VESSEL

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : vessel(host::VesselOf(hVessel)), flightmodel((short)fmodel), version(0) {}

const OBJHANDLE VESSEL::GetHandle() const {
    Vessel *v = Live(vessel);
    OBJHANDLE h = v ? v->Handle() : nullptr;
    HOST_TRACE("GetHandle", NameOf(vessel), json::array(), ObjJson(h));
    return h;
}

// The result points into the vessel's own string, so it is good only while that string is neither
// changed nor freed. For a vessel that is gone the caller gets a shared empty buffer instead of
// null.
char *VESSEL::GetName() const {
    static char none[1] = {0};
    char *r = Live(vessel) ? &vessel->name[0] : none;
    HOST_TRACE("GetName", NameOf(vessel), json::array(), r);
    return r;
}

char *VESSEL::GetClassName() const {
    static char none[1] = {0};
    char *r = Live(vessel) ? &vessel->className[0] : none;
    HOST_TRACE("GetClassName", NameOf(vessel), json::array(), r);
    return r;
}

bool VESSEL::GetEditorModule(char *fname) const {
    bool ok = false;
    std::string val;
    if (Vessel *v = Live(vessel)) {
        // The config file is read again on each call. The result is false, and fname is left as it
        // was, if there is no config path, the file can't be read, the item is missing or fname is
        // null.
        host::File f;
        if (!v->configPath.empty() && host::ReadLines(v->configPath, f.lines) &&
            host::FindItem(&f, "EditorModule", val) && fname) {
            std::strcpy(fname, val.c_str());
            ok = true;
        }
    }
    HOST_TRACE("GetEditorModule", NameOf(vessel), json::array(), ok ? json(val) : json(false));
    return ok;
}

void VESSEL::SetEnableFocus(bool enable) const {
    HOST_TRACE("SetEnableFocus", NameOf(vessel), {enable});
    if (Vessel *v = Live(vessel)) v->enableFocus = enable;
}

bool VESSEL::GetEnableFocus() const {
    bool r = Live(vessel) && vessel->enableFocus;
    HOST_TRACE("GetEnableFocus", NameOf(vessel), json::array(), r);
    return r;
}

// The pattern of the simple setters: trace first, so a refused call still shows up, then store
// only if the vessel is alive and the number is finite. A refused value leaves the old one in
// place.
void VESSEL::SetSize(double size) const {
    HOST_TRACE("SetSize", NameOf(vessel), {size});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetSize", v, {size})) v->size = size;
}

double VESSEL::GetSize() const {
    double r = Live(vessel) ? vessel->size : 0.0;
    HOST_TRACE("GetSize", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetEmptyMass(double m) const {
    HOST_TRACE("SetEmptyMass", NameOf(vessel), {m});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetEmptyMass", v, {m})) v->emptyMass = m;
}

double VESSEL::GetEmptyMass() const {
    double r = Live(vessel) ? vessel->emptyMass : 0.0;
    HOST_TRACE("GetEmptyMass", NameOf(vessel), json::array(), r);
    return r;
}

// The mass is the empty mass alone, so this equals GetEmptyMass; attached vessels add nothing
// here.
double VESSEL::GetMass() const {
    double r = Live(vessel) ? vessel->emptyMass : 0.0;
    HOST_TRACE("GetMass", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetClipRadius(double rad) const {
    HOST_TRACE("SetClipRadius", NameOf(vessel), {rad});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetClipRadius", v, {rad})) v->clipRadius = rad;
}

void VESSEL::SetVisibilityLimit(double vislimit, double spotlimit) const {
    HOST_TRACE("SetVisibilityLimit", NameOf(vessel), {vislimit, spotlimit});
    Vessel *v = Live(vessel);
    // Both limits are checked in one call, so one bad number leaves both old values standing
    // rather than half of a new pair.
    if (v && host::Finite("SetVisibilityLimit", v, {vislimit, spotlimit})) {
        v->visLimit = vislimit;
        v->spotLimit = spotlimit;
    }
}

void VESSEL::SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const {
    HOST_TRACE("SetTouchdownPoints", NameOf(vessel), {Vec(pt1), Vec(pt2), Vec(pt3)});
    Vessel *v = Live(vessel);
    if (!v || !host::Finite("SetTouchdownPoints", v, {pt1.x, pt1.y, pt1.z, pt2.x, pt2.y, pt2.z, pt3.x, pt3.y, pt3.z}))
        return;
    // The legacy form: stiffness and damping follow from the mass, as the host does.
    double m = v->emptyMass > 0 ? v->emptyMass : 1000.0;
    // Builds full TOUCHDOWNVTX records from the three bare positions, so the rest of the host
    // deals with one form only. An empty mass of zero or less is replaced by 1000 above, which
    // keeps stiffness and damping from becoming zero or negative.
    std::vector<TOUCHDOWNVTX> pts;
    for (const VECTOR3 *p : {&pt1, &pt2, &pt3}) {
        TOUCHDOWNVTX t;
        t.pos = *p;
        // A load of m * G compresses a spring of this stiffness by 0.1. With m = 1000 the
        // stiffness is 10000 * G.
        t.stiffness = m * G / 0.1;
        // This is critical damping for mass m on that spring, 2 * sqrt(m * k): the point comes to
        // rest without bouncing. With m = 1000 and k = 10000 * G it is 2 * sqrt(1e7 * G).
        t.damping = 2 * std::sqrt(m * t.stiffness);
        // The friction values are copied now. SetSurfaceFrictionCoeff does not touch points
        // already stored, so a module using this form has to call it first for its values to end
        // up in the points.
        t.mu = v->muLat;
        t.mu_lng = v->muLng;
        pts.push_back(t);
    }
    SetTouchdown(v, pts);
}

void VESSEL::SetTouchdownPoints(const TOUCHDOWNVTX *tdvtx, DWORD ntdvtx) const {
    // The trace is built by hand because the points must first be gathered in a loop, and the
    // check spares that work when tracing is off.
    if (host::trace::On()) {
        json pts = json::array();
        // A null array gives an empty list. At most 1000 points are written, while the count
        // beside them is the one passed in: for 5000 points the trace shows 1000 entries and
        // ntdvtx 5000.
        for (DWORD i = 0; tdvtx && i < ntdvtx && i < 1000; ++i) pts.push_back(TdJson(tdvtx[i]));
        host::trace::Emit("SetTouchdownPoints", NameOf(vessel), {pts, ntdvtx});
    }
    Vessel *v = Live(vessel);
    if (!v) return;
    // Three points are the fewest that define a plane to stand on. With less, the vessel keeps the
    // points it has.
    if (!tdvtx || ntdvtx < 3) {
        host::Logf("Warning: %s: SetTouchdownPoints needs at least 3 points (got %u); ignored", v->Name(),
                   (unsigned)ntdvtx);
        return;
    }
    // Works on a copy that is checked in full before it replaces anything, so a single non-finite
    // field in one point rejects the whole set. The caller's array is not needed after the call.
    std::vector<TOUCHDOWNVTX> pts(tdvtx, tdvtx + ntdvtx);
    for (const TOUCHDOWNVTX &t : pts)
        if (!host::Finite("SetTouchdownPoints", v, {t.pos.x, t.pos.y, t.pos.z, t.stiffness, t.damping, t.mu, t.mu_lng}))
            return;
    SetTouchdown(v, pts);
}

// Hands out a copy, so changing it has no effect on the vessel until it is passed back through
// SetTouchdownPoints. If idx is out of range, tdvtx is left untouched and the result is false.
bool VESSEL::GetTouchdownPoint(TOUCHDOWNVTX &tdvtx, DWORD idx) const {
    Vessel *v = Live(vessel);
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

// The longitudinal coefficient comes first here, the lateral one second; the order matters, as
// both are plain doubles and a swap would not be noticed.
void VESSEL::SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const {
    HOST_TRACE("SetSurfaceFrictionCoeff", NameOf(vessel), {mu_lng, mu_lat});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetSurfaceFrictionCoeff", v, {mu_lng, mu_lat})) {
        v->muLng = mu_lng;
        v->muLat = mu_lat;
    }
}

// The caller must set version to 2 in the record before the call, since status is an untyped
// pointer and that field is the only sign of its layout. With another version the record is not
// filled and a warning is logged.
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
    HOST_TRACE("DefSetStateEx", NameOf(vessel), {st ? StatusJson(*st) : json(nullptr)});
    Vessel *v = Live(vessel);
    if (!v || !st) return;
    // All position, velocity and rotation numbers are checked before ApplyStatus runs, so a record
    // with one bad value changes nothing instead of moving the vessel partway.
    if (!host::Finite("DefSetStateEx", v,
                      {st->surf_lng, st->surf_lat, st->surf_hdg, st->rpos.x, st->rpos.y, st->rpos.z, st->rvel.x,
                       st->rvel.y, st->rvel.z, st->arot.x, st->arot.y, st->arot.z, st->vrot.x, st->vrot.y,
                       st->vrot.z}))
        return;
    host::ApplyStatus(v, *st);
}

// An attached vessel does not count as touching the ground even if its own place still says
// landed, because its pose comes from its parent.
bool VESSEL::GroundContact() const {
    Vessel *v = Live(vessel);
    bool r = v && !v->parent && v->place.placed && v->place.status == 1;
    HOST_TRACE("GroundContact", NameOf(vessel), json::array(), r);
    return r;
}

// Returns 1 for landed and 0 otherwise, a vessel that is gone included. It asks host::IsLanded,
// whereas GroundContact makes its own test on the vessel's place.
DWORD VESSEL::GetFlightStatus() const {
    Vessel *v = Live(vessel);
    DWORD r = v && host::IsLanded(v) ? 1 : 0;
    HOST_TRACE("GetFlightStatus", NameOf(vessel), json::array(), r);
    return r;
}

// The surface reference is Earth for a living vessel wherever it is, and so is the gravity
// reference below. Null means the vessel is gone.
OBJHANDLE VESSEL::GetSurfaceRef() const {
    OBJHANDLE r = Live(vessel) ? host::EarthHandle() : nullptr;
    HOST_TRACE("GetSurfaceRef", NameOf(vessel), json::array(), ObjJson(r));
    return r;
}

OBJHANDLE VESSEL::GetGravityRef() const {
    OBJHANDLE r = Live(vessel) ? host::EarthHandle() : nullptr;
    HOST_TRACE("GetGravityRef", NameOf(vessel), json::array(), ObjJson(r));
    return r;
}

// For a vessel that is gone pos keeps the caller's value, and that value is what the trace shows.
// The other getters with reference outputs follow the same rule.
void VESSEL::GetGlobalPos(VECTOR3 &pos) const {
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
    // First moves the origin to the vessel, then turns by the transposed rotation matrix, which
    // for a rotation is its inverse. An unrotated vessel at (10, 0, 0) sees the global point (12,
    // 0, 0) at (2, 0, 0). For a non-finite point loc is left alone, and Finite is called just for
    // its report.
    if (v && host::Finite3(glob)) loc = tmul(host::GlobalRot(v), glob - host::GlobalPos(v));
    else if (v) host::Finite("Global2Local", v, {glob.x, glob.y, glob.z});
    HOST_TRACE("Global2Local", NameOf(vessel), {Vec(glob)}, Vec(loc));
}

void VESSEL::Local2Global(const VECTOR3 &loc, VECTOR3 &glob) const {
    Vessel *v = Live(vessel);
    // The exact reverse of Global2Local, so the order is reversed too: turn first, then add the
    // position. With an unrotated vessel at (10, 0, 0), the local point (2, 0, 0) becomes (12, 0,
    // 0). Swapping the two steps would rotate the vessel's own position.
    if (v && host::Finite3(loc)) glob = mul(host::GlobalRot(v), loc) + host::GlobalPos(v);
    else if (v) host::Finite("Local2Global", v, {loc.x, loc.y, loc.z});
    HOST_TRACE("Local2Global", NameOf(vessel), {Vec(loc)}, Vec(glob));
}

OBJHANDLE VESSEL::GetEquPos(double &longitude, double &latitude, double &radius) const {
    Vessel *v = Live(vessel);
    OBJHANDLE r = nullptr;
    if (v) {
        // Heading, height and the planet's rotation matrix come with SurfaceOf. Only the height is
        // used further, to make the radius.
        double hdg, height;
        MATRIX3 Rpl;
        host::SurfaceOf(v, longitude, latitude, hdg, height, Rpl);
        // The radius is measured from the planet's centre: a height of 400000 gives 6771010. The
        // constant has to agree with the one behind SurfaceOf, or radius and altitude would drift
        // apart.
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
        // SurfaceOf writes the height straight into r; the other outputs are required by the call
        // but not used. For a vessel that is gone r stays 0.
        host::SurfaceOf(v, lng, lat, hdg, r, Rpl);
    }
    HOST_TRACE("GetAltitude", NameOf(vessel), json::array(), r);
    return r;
}

// Meshes and camera --------------------------------------------------------

static UINT AddMeshEntry(Vessel *v, host::Mesh *m, const std::string &name, const VECTOR3 *ofs) {
    // An entry is added even when the mesh is null, so a mesh that could not be loaded still takes
    // up an index and the ones added after it get the numbers the module counts on. The requested
    // name is kept in that case, otherwise the mesh's own name is used.
    host::MeshEntry e;
    e.mesh = m;
    e.name = m ? m->name : name;
    if (ofs) {
        if (host::Finite3(*ofs)) e.ofs = *ofs;
        else host::Finite("AddMesh", v, {ofs->x, ofs->y, ofs->z});
    }
    // New meshes go to the end, and slots emptied by DelMesh are not filled again. With three
    // entries present, the new index is 3. A non-finite offset does not stop this: the mesh is
    // added at the default offset.
    v->meshes.push_back(e);
    return (UINT)v->meshes.size() - 1;
}

UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3 *ofs) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    // The handle is looked up before the cast, so a pointer that is not a known mesh is never
    // dereferenced.
    host::Mesh *m = host::IsMesh(hMesh) ? static_cast<host::Mesh *>(hMesh) : nullptr;
    if (v) {
        // A null handle is accepted silently, but one that is unknown is logged. Both still get an
        // entry and a valid index; (UINT)-1 is returned only when the vessel is gone.
        if (hMesh && !m) host::Logf("Warning: %s: AddMesh with an unknown mesh handle", v->Name());
        r = AddMeshEntry(v, m, "", ofs);
    }
    HOST_TRACE("AddMesh", NameOf(vessel), {m ? json(m->name) : json(nullptr), ofs ? Vec(*ofs) : json(nullptr)}, r);
    return r;
}

UINT VESSEL::AddMesh(const char *meshname, const VECTOR3 *ofs) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    // A null name skips the load and adds an entry without a mesh, under an empty name.
    if (v) r = AddMeshEntry(v, meshname ? host::LoadMesh(meshname) : nullptr, meshname ? meshname : "", ofs);
    HOST_TRACE("AddMesh", NameOf(vessel), {Text(meshname), ofs ? Vec(*ofs) : json(nullptr)}, r);
    return r;
}

UINT VESSEL::InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3 *ofs) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    host::Mesh *m = host::IsMesh(hMesh) ? static_cast<host::Mesh *>(hMesh) : nullptr;
    // Unlike AddMesh, a non-finite offset refuses the whole call here, and (UINT)-1 is returned
    // with the mesh list unchanged.
    if (v && (!ofs || host::Finite("InsertMesh", v, {ofs->x, ofs->y, ofs->z}))) {
        if (hMesh && !m) host::Logf("Warning: %s: InsertMesh with an unknown mesh handle", v->Name());
        // An index past the end extends the list with empty slots. With 2 meshes and idx 5 the
        // list grows to 6: slots 2 to 4 stay empty and slot 5 gets the mesh.
        if (idx >= v->meshes.size()) {
            host::MeshEntry gap;
            gap.empty = true;
            v->meshes.resize(idx + 1, gap);
        }
        host::MeshEntry e;
        e.mesh = m;
        e.name = m ? m->name : "";
        if (ofs) e.ofs = *ofs;
        // Replaces what was at idx; later meshes are not moved up. The whole entry is new, so an
        // offset or visibility mode set on the old one is lost.
        v->meshes[idx] = e;
        r = idx;
    }
    HOST_TRACE("InsertMesh", NameOf(vessel),
               {m ? json(m->name) : json(nullptr), idx, ofs ? Vec(*ofs) : json(nullptr)}, r);
    return r;
}

// Declared ahead because DelMesh has to remove components, while the body stands with the other
// animation code.
static void RemoveComponent(Vessel *v, host::AnimComponent *c);

bool VESSEL::DelMesh(UINT idx, bool retain_anim) const {
    Vessel *v = Live(vessel);
    bool ok = v && idx < v->meshes.size() && !v->meshes[idx].empty;
    if (ok) {
        // The slot is emptied, not erased, because animation components and the module refer to
        // meshes by index. Erasing slot 1 of 3 would make all references to mesh 2 wrong. An
        // already empty slot makes the call return false.
        host::MeshEntry e;
        e.empty = true;
        v->meshes[idx] = e;
        // With retain_anim the components stay and still name this index, so they apply to
        // whatever mesh is later inserted there.
        if (!retain_anim)
            for (auto &an : v->anims) {
                // The matches are collected first, since RemoveComponent erases from an.comps and
                // would invalidate the loop walking it. Children of a removed component that use
                // other meshes survive and move up to its parent.
                std::vector<host::AnimComponent *> gone;
                for (auto &c : an.comps)
                    if (c->trans && c->trans->mesh == idx) gone.push_back(c.get());
                for (host::AnimComponent *c : gone) RemoveComponent(v, c);
            }
    }
    HOST_TRACE("DelMesh", NameOf(vessel), {idx, retain_anim}, ok);
    return ok;
}

bool VESSEL::ShiftMesh(UINT idx, const VECTOR3 &ofs) const {
    Vessel *v = Live(vessel);
    bool ok = v && idx < v->meshes.size() && !v->meshes[idx].empty &&
              host::Finite("ShiftMesh", v, {ofs.x, ofs.y, ofs.z});
    // The shift is added to the present offset, so calls build up: two shifts by (0, 0, 1) move
    // the mesh by 2 along z.
    if (ok) v->meshes[idx].ofs = v->meshes[idx].ofs + ofs;
    HOST_TRACE("ShiftMesh", NameOf(vessel), {idx, Vec(ofs)}, ok);
    return ok;
}

// Counts empty slots too, so this is the bound for valid indices rather than the number of meshes
// present.
UINT VESSEL::GetMeshCount() const {
    UINT r = Live(vessel) ? (UINT)vessel->meshes.size() : 0;
    HOST_TRACE("GetMeshCount", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetMeshVisibilityMode(UINT meshidx, WORD mode) const {
    HOST_TRACE("SetMeshVisibilityMode", NameOf(vessel), {meshidx, mode});
    Vessel *v = Live(vessel);
    if (!v) return;
    if (meshidx >= v->meshes.size()) {
        host::Logf("Warning: %s: SetMeshVisibilityMode for mesh %u, which does not exist", v->Name(), meshidx);
        return;
    }
    // The mode is stored in the slot, and an empty slot accepts it. InsertMesh overwrites the
    // entry, so the mode has to be set after inserting.
    v->meshes[meshidx].vis = mode;
}

// A result of 0 may be a stored mode or may mean that the index does not exist.
WORD VESSEL::GetMeshVisibilityMode(UINT meshidx) const {
    Vessel *v = Live(vessel);
    WORD r = v && meshidx < v->meshes.size() ? v->meshes[meshidx].vis : 0;
    HOST_TRACE("GetMeshVisibilityMode", NameOf(vessel), {meshidx}, r);
    return r;
}

void VESSEL::SetCameraOffset(const VECTOR3 &co) const {
    HOST_TRACE("SetCameraOffset", NameOf(vessel), {Vec(co)});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetCameraOffset", v, {co.x, co.y, co.z})) v->camOfs = co;
}

void VESSEL::GetCameraOffset(VECTOR3 &co) const {
    if (Vessel *v = Live(vessel)) co = v->camOfs;
    HOST_TRACE("GetCameraOffset", NameOf(vessel), json::array(), Vec(co));
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3 &cd) const {
    HOST_TRACE("SetCameraDefaultDirection", NameOf(vessel), {Vec(cd)});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetCameraDefaultDirection", v, {cd.x, cd.y, cd.z})) {
        v->camDir = cd;
        // This form resets the tilt, so a tilt given earlier through the other overload does not
        // survive a later call with the direction alone.
        v->camTilt = 0;
    }
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3 &cd, double tilt) const {
    HOST_TRACE("SetCameraDefaultDirection", NameOf(vessel), {Vec(cd), tilt});
    Vessel *v = Live(vessel);
    if (v && host::Finite("SetCameraDefaultDirection", v, {cd.x, cd.y, cd.z, tilt})) {
        v->camDir = cd;
        v->camTilt = tilt;
    }
}

void VESSEL::GetCameraDefaultDirection(VECTOR3 &cd) const {
    // Only the direction is returned; the stored tilt can't be read through this method.
    if (Vessel *v = Live(vessel)) cd = v->camDir;
    HOST_TRACE("GetCameraDefaultDirection", NameOf(vessel), json::array(), Vec(cd));
}

// Animations ---------------------------------------------------------------

UINT VESSEL::CreateAnimation(double initial_state) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    if (v && host::Finite("CreateAnimation", v, {initial_state})) {
        host::Animation a;
        // The animation starts at its initial state, and both are kept because SetAnimation
        // changes only the current one.
        a.initial = a.state = initial_state;
        // Animations are only appended, and DelAnimation leaves its slot behind, so an index
        // handed out stays tied to the same animation.
        v->anims.push_back(std::move(a));
        r = (UINT)v->anims.size() - 1;
    }
    HOST_TRACE("CreateAnimation", NameOf(vessel), {initial_state}, r);
    return r;
}

// Checks a component's mesh and groups against the vessel's meshes; logs what is missing.
static void CheckGroups(Vessel *v, UINT anim, const MGROUP_TRANSFORM *t) {
    // Everything here only logs; the component is added regardless, so one that names a mesh added
    // later still works. A local vertex list names no mesh and has nothing to check.
    if (t->mesh == LOCALVERTEXLIST) return;
    if (t->mesh >= v->meshes.size()) {
        host::Logf("Warning: %s: animation %u: component names mesh %u, which the vessel does not have", v->Name(),
                   anim, t->mesh);
        return;
    }
    // The pointer is null for an empty slot or a mesh that failed to load. The group count is then
    // unknown, so the groups are not checked.
    const host::Mesh *m = v->meshes[t->mesh].mesh;
    if (!m || !t->grp) return;
    // Valid groups run from 0 to one below the group count: in a mesh of 4 groups, number 4 is
    // already reported. Each bad group gets its own line.
    for (UINT i = 0; i < t->ngrp; ++i)
        if (t->grp[i] >= m->data.groups.size())
            host::Logf("Warning: %s: animation %u: component names group %u of mesh %u (%s), which has %zu groups",
                       v->Name(), anim, t->grp[i], t->mesh, m->name.c_str(), m->data.groups.size());
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM *trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    Vessel *v = Live(vessel);
    ANIMATIONCOMPONENT_HANDLE r = nullptr;
    // The order matters: the range check on anim has to pass before v->anims[anim] is read. A
    // missing transform gets its own warning further down.
    if (v && anim < v->anims.size() && !v->anims[anim].deleted && trans &&
        host::Finite("AddAnimationComponent", v, {state0, state1})) {
        bool ok = true;
        // A rotation carries further numbers of its own, which must be finite as well before the
        // component is accepted.
        if (trans->Type() == MGROUP_TRANSFORM::ROTATE) {
            auto *rt = static_cast<MGROUP_ROTATE *>(trans);
            ok = host::Finite("AddAnimationComponent", v,
                              {rt->ref.x, rt->ref.y, rt->ref.z, rt->axis.x, rt->axis.y, rt->axis.z, rt->angle});
        }
        // ComponentOf yields null both for no parent and for a handle it does not know. Testing
        // parent beside pc tells the two apart: the first is a component without a parent, the
        // second refuses the call.
        host::AnimComponent *pc = host::ComponentOf(parent);
        if (parent && !pc) {
            host::Logf("Warning: %s: AddAnimationComponent with an unknown parent component", v->Name());
            ok = false;
        } else if (pc && (pc->owner != v || pc->anim != anim)) {
            // A parent of another vessel would dangle once that vessel is deleted; one of another
            // animation would move this component by a state it does not follow.
            host::Logf("Warning: %s: AddAnimationComponent with a parent component of %s", v->Name(),
                       pc->owner != v ? "another vessel" : "another animation");
            ok = false;
        }
        if (ok) {
            CheckGroups(v, anim, trans);
            auto c = std::make_unique<host::AnimComponent>();
            c->owner = v;
            c->anim = anim;
            c->state0 = state0;
            c->state1 = state1;
            // Only the pointer is kept, and DelMesh reads through it later. The module must keep
            // the transform alive until the component is removed.
            c->trans = trans;
            c->parent = pc;
            // Registering comes before the token is read, since the handle given to the module is
            // made from that token and not from the object's address. ComponentOf can thus reject
            // the handle of a removed component without touching freed memory.
            host::RegisterComponent(c.get());
            // The parent's list holds plain pointers; ownership lies with the animation's comps.
            // Both RemoveComponent and DelAnimation rely on this.
            if (pc) pc->children.push_back(c.get());
            r = reinterpret_cast<ANIMATIONCOMPONENT_HANDLE>(c->token);
            // The move comes last, because c is empty afterwards and c.get() and c->token could no
            // longer be used. The object itself does not move when comps grows, so the pointers
            // registered and linked above stay good.
            v->anims[anim].comps.push_back(std::move(c));
        }
    } else if (v && !trans) {
        host::Logf("Warning: %s: AddAnimationComponent without a transform", v->Name());
    }
    // Handles are turned back into tokens for the trace. A refused call shows null as its result,
    // and an unknown parent shows null as well.
    if (host::trace::On()) {
        host::AnimComponent *pc = host::ComponentOf(parent);
        host::AnimComponent *rc = host::ComponentOf(r);
        host::trace::Emit("AddAnimationComponent", NameOf(vessel),
                          {anim, state0, state1, TransJson(trans), pc ? json(pc->token) : json(nullptr)},
                          rc ? json(rc->token) : json(nullptr));
    }
    return r;
}

// Unregisters c (its handle is never looked at again) and hands its children to its parent.
static void RemoveComponent(Vessel *v, host::AnimComponent *c) {
    // Needs c to be a component of v, since c->anim is used as an index without a check; both
    // callers make sure of that.
    host::Animation &an = v->anims[c->anim];
    if (c->parent) {
        auto &sib = c->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
    }
    // The children are relinked while c still exists. In a chain A, B, C, removing B makes C a
    // child of A; removing A leaves B without a parent. Without this step they would keep a
    // pointer to freed memory.
    for (host::AnimComponent *ch : c->children) {
        ch->parent = c->parent;
        if (c->parent) c->parent->children.push_back(ch);
    }
    host::UnregisterComponent(c);
    // Erasing frees c, so it must be the last step, after its parent, children and registration
    // have been dealt with. Callers must not use c afterwards.
    an.comps.erase(std::remove_if(an.comps.begin(), an.comps.end(),
                                  [c](const std::unique_ptr<host::AnimComponent> &p) { return p.get() == c; }),
                   an.comps.end());
}

bool VESSEL::DelAnimation(UINT anim) const {
    Vessel *v = Live(vessel);
    bool ok = v && anim < v->anims.size() && !v->anims[anim].deleted;
    if (ok) {
        host::Animation &an = v->anims[anim];
        // Handles have to be unregistered while the components still exist, as clear() frees them.
        for (auto &c : an.comps) host::UnregisterComponent(c.get());
        an.comps.clear();  // parents are within the animation, so nothing outside points here
        // The slot stays in the list so that later animations keep their indices. The flag makes
        // the other methods treat this index as missing, and a second delete returns false.
        an.deleted = true;
    }
    HOST_TRACE("DelAnimation", NameOf(vessel), {anim}, ok);
    return ok;
}

bool VESSEL::DelAnimationComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE hAC) {
    Vessel *v = Live(vessel);
    host::AnimComponent *c = host::ComponentOf(hAC);
    // The component must belong to this vessel and to the animation named, so a valid handle with
    // the wrong animation number is refused and logged.
    bool ok = v && c && c->owner == v && c->anim == anim;
    if (v && !ok)
        host::Logf("Warning: %s: DelAnimationComponent: no such component in animation %u", v->Name(), anim);
    // The token is read now, because RemoveComponent frees c before the trace line is written.
    json hj = c ? json(c->token) : json(nullptr);
    if (ok) RemoveComponent(v, c);
    HOST_TRACE("DelAnimationComponent", NameOf(vessel), {anim, hj}, ok);
    return ok;
}

bool VESSEL::SetAnimation(UINT anim, double state) const {
    Vessel *v = Live(vessel);
    bool ok = v && anim < v->anims.size() && !v->anims[anim].deleted && host::Finite("SetAnimation", v, {state});
    // The state is stored as given, without limiting it to a range: 1.2 is kept as 1.2.
    if (ok) v->anims[anim].state = state;
    HOST_TRACE("SetAnimation", NameOf(vessel), {anim, state}, ok);
    return ok;
}

double VESSEL::GetAnimation(UINT anim) const {
    Vessel *v = Live(vessel);
    // An unknown or deleted animation gives 0.0, which can't be told from a real state of 0.
    double r = v && anim < v->anims.size() && !v->anims[anim].deleted ? v->anims[anim].state : 0.0;
    HOST_TRACE("GetAnimation", NameOf(vessel), {anim}, r);
    return r;
}

UINT VESSEL::GetAnimationCount() const {
    // Deleted animations are included, so the count is the bound for indices and does not drop
    // after DelAnimation.
    UINT r = Live(vessel) ? (UINT)vessel->anims.size() : 0;
    HOST_TRACE("GetAnimationCount", NameOf(vessel), json::array(), r);
    return r;
}

// Attachments --------------------------------------------------------------

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir,
                                          const VECTOR3 &rot, const char *id, bool loose) const {
    Vessel *v = Live(vessel);
    ATTACHMENTHANDLE r = nullptr;
    if (v && host::Finite("CreateAttachment", v, {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z})) {
        auto a = std::make_unique<host::Attachment>();
        a->owner = v;
        a->toparent = toparent;
        a->pos = pos;
        a->dir = dir;
        a->rot = rot;
        // The id is cut to eight characters, so "DOCKPORT1" is kept as "DOCKPORT". A null id
        // becomes an empty one.
        a->id = id ? std::string(id).substr(0, 8) : "";
        a->loose = loose;
        // As with components, registration comes before the token is read, and the move into the
        // list comes last because it empties a.
        host::RegisterAttachment(a.get());
        r = reinterpret_cast<ATTACHMENTHANDLE>(a->token);
        ListOf(v, toparent).push_back(std::move(a));
    }
    HOST_TRACE("CreateAttachment", NameOf(vessel), {toparent, Vec(pos), Vec(dir), Vec(rot), Text(id), loose},
               AttJson(r));
    return r;
}

bool VESSEL::DelAttachment(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Traced before the work is done, since the id can only be looked up while the point is still
    // registered.
    HOST_TRACE("DelAttachment", NameOf(vessel), {AttJson(attachment)}, a != nullptr);
    if (!a) return false;
    // Detach takes the child vessel. On a toparent point this vessel is the child; on a tochild
    // point the child is the mate. It must happen before the point is freed, or the link would go
    // on using it.
    if (a->mate) host::Detach(a->toparent ? v : a->mate);
    host::UnregisterAttachment(a);
    // The list is chosen from a->toparent before the erase, which frees a.
    auto &list = ListOf(v, a->toparent);
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto &p) { return p.get() == a; }), list.end());
    return true;
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
    Vessel *v = Live(vessel);
    ATTACHMENTHANDLE r = nullptr;
    // The index follows the list order, so deleting a point shifts the ones after it down by one.
    // The handle is made from the token and still names the same point after such a shift.
    if (v && i < ListOf(v, toparent).size()) r = reinterpret_cast<ATTACHMENTHANDLE>(ListOf(v, toparent)[i]->token);
    HOST_TRACE("GetAttachmentHandle", NameOf(vessel), {toparent, i}, AttJson(r));
    return r;
}

DWORD VESSEL::AttachmentCount(bool toparent) const {
    Vessel *v = Live(vessel);
    DWORD r = v ? (DWORD)ListOf(v, toparent).size() : 0;
    HOST_TRACE("AttachmentCount", NameOf(vessel), {toparent}, r);
    return r;
}

DWORD VESSEL::GetAttachmentIndex(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    DWORD r = (DWORD)-1;
    if (a) {
        auto &list = ListOf(v, a->toparent);
        // Searches only the list the point is in, so the third toChild point gives 2 however many
        // toParent points there are. If the handle is not one of this vessel's, the result is
        // (DWORD)-1.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == a) r = (DWORD)i;
    }
    HOST_TRACE("GetAttachmentIndex", NameOf(vessel), {AttJson(attachment)}, r);
    return r;
}

const char *VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Points into the attachment's own string, so it is good only until that attachment is
    // deleted. Null means the handle is not one of this vessel's, while an empty id gives an empty
    // string.
    const char *r = a ? a->id.c_str() : nullptr;
    HOST_TRACE("GetAttachmentId", NameOf(vessel), {AttJson(attachment)}, Text(r));
    return r;
}

void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                                 const VECTOR3 &rot) const {
    HOST_TRACE("SetAttachmentParams", NameOf(vessel), {AttJson(attachment), Vec(pos), Vec(dir), Vec(rot)});
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    if (!a) {
        if (v) host::Logf("Warning: %s: SetAttachmentParams with an attachment it does not own", v->Name());
        return;
    }
    // All nine numbers are checked before the first is stored, so pos, dir and rot always change
    // together.
    if (!host::Finite("SetAttachmentParams", v, {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z}))
        return;
    // The child's pose is worked out from its parent's points on demand, so it moves with them at once.
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
}

void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir, VECTOR3 &rot) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    if (a) {
        pos = a->pos;
        dir = a->dir;
        rot = a->rot;
    }
    HOST_TRACE("GetAttachmentParams", NameOf(vessel), {AttJson(attachment)},
               a ? json{{"pos", Vec(pos)}, {"dir", Vec(dir)}, {"rot", Vec(rot)}} : json(nullptr));
}

OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE attachment) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Null covers a free point, a point of another vessel and an unknown handle alike.
    OBJHANDLE r = a && a->mate ? a->mate->Handle() : nullptr;
    HOST_TRACE("GetAttachmentStatus", NameOf(vessel), {AttJson(attachment)}, ObjJson(r));
    return r;
}

bool VESSEL::AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment) const {
    Vessel *v = Live(vessel);
    Vessel *c = host::VesselOf(child);
    host::Attachment *pp = v ? OwnAttachment(v, attachment) : nullptr;
    host::Attachment *cp = c ? OwnAttachment(c, child_attachment) : nullptr;
    // The first point must belong to this vessel and the second to the child; handles passed the
    // wrong way round fail here. Once both are resolved, host::Attach decides whether the link is
    // made.
    bool ok = v && c && pp && cp && host::Attach(v, pp, c, cp);
    HOST_TRACE("AttachChild", NameOf(vessel), {ObjJson(child), AttJson(attachment), AttJson(child_attachment)}, ok);
    return ok;
}

bool VESSEL::DetachChild(ATTACHMENTHANDLE attachment, double vel) const {
    Vessel *v = Live(vessel);
    host::Attachment *a = v ? OwnAttachment(v, attachment) : nullptr;
    // Only a point that holds a child will do. A child can't free itself through its own toparent
    // point with this call, which then returns false.
    bool ok = a && !a->toparent && a->mate;
    if (ok) host::Detach(a->mate);
    HOST_TRACE("DetachChild", NameOf(vessel), {AttJson(attachment), vel}, ok);
    return ok;
}

// Lights -------------------------------------------------------------------

static json LightRef(const Vessel *v, const LightEmitter *le) {
    if (!v) return nullptr;
    // Compares addresses only and never looks into le, so a pointer whose emitter was already
    // deleted is harmless here. The trace shows the emitter's place in the list, because an
    // address would differ from run to run.
    for (size_t i = 0; i < v->lights.size(); ++i)
        if (v->lights[i].get() == le) return (int)i;
    return nullptr;
}

LightEmitter *VESSEL::AddPointLight(const VECTOR3 &pos, double range, double att0, double att1, double att2,
                                    COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient) const {
    Vessel *v = Live(vessel);
    LightEmitter *r = nullptr;
    if (v && host::Finite("AddPointLight", v, {pos.x, pos.y, pos.z, range, att0, att1, att2})) {
        // The vessel owns the emitter and the module gets a plain pointer. It stays valid while
        // other lights are added, since the list moves only the owning pointers, and ends with
        // DelLightEmitter or ClearLightEmitters.
        v->lights.push_back(
            std::make_unique<PointLight>(v->Handle(), pos, range, att0, att1, att2, diffuse, specular, ambient));
        r = v->lights.back().get();
    }
    HOST_TRACE("AddPointLight", NameOf(vessel),
               {Vec(pos), range, att0, att1, att2, ColJson(diffuse), ColJson(specular), ColJson(ambient)},
               LightRef(v, r));
    return r;
}

LightEmitter *VESSEL::AddSpotLight(const VECTOR3 &pos, const VECTOR3 &dir, double range, double att0, double att1,
                                   double att2, double umbra, double penumbra, COLOUR4 diffuse, COLOUR4 specular,
                                   COLOUR4 ambient) const {
    Vessel *v = Live(vessel);
    LightEmitter *r = nullptr;
    if (v && host::Finite("AddSpotLight", v,
                          {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, range, att0, att1, att2, umbra, penumbra})) {
        // Spot lights go into the same list as point lights, so the count and the indices cover
        // both kinds together.
        v->lights.push_back(std::make_unique<SpotLight>(v->Handle(), pos, dir, range, att0, att1, att2, umbra,
                                                        penumbra, diffuse, specular, ambient));
        r = v->lights.back().get();
    }
    HOST_TRACE("AddSpotLight", NameOf(vessel),
               {Vec(pos), Vec(dir), range, att0, att1, att2, umbra, penumbra, ColJson(diffuse), ColJson(specular),
                ColJson(ambient)},
               LightRef(v, r));
    return r;
}

DWORD VESSEL::LightEmitterCount() const {
    DWORD r = Live(vessel) ? (DWORD)vessel->lights.size() : 0;
    HOST_TRACE("LightEmitterCount", NameOf(vessel), json::array(), r);
    return r;
}

const LightEmitter *VESSEL::GetLightEmitter(DWORD i) const {
    Vessel *v = Live(vessel);
    const LightEmitter *r = v && i < v->lights.size() ? v->lights[i].get() : nullptr;
    HOST_TRACE("GetLightEmitter", NameOf(vessel), {i}, LightRef(v, r));
    return r;
}

bool VESSEL::DelLightEmitter(LightEmitter *le) const {
    Vessel *v = Live(vessel);
    // The index doubles as the ownership test: null means that the emitter is not in this vessel's
    // list, and nothing is deleted.
    json ref = LightRef(v, le);
    HOST_TRACE("DelLightEmitter", NameOf(vessel), {ref}, !ref.is_null());
    if (ref.is_null()) return false;
    // Frees the emitter, so le must not be used after this. Emitters behind it move down by one:
    // after deleting number 0, the former number 1 is returned by GetLightEmitter(0).
    v->lights.erase(v->lights.begin() + ref.get<int>());
    return true;
}

void VESSEL::ClearLightEmitters() const {
    HOST_TRACE("ClearLightEmitters", NameOf(vessel), json::array());
    // Frees the emitters as well, so pointers the module got from AddPointLight or AddSpotLight
    // end here.
    if (Vessel *v = Live(vessel)) v->lights.clear();
}

// Lets a module with its own load loop pass on the lines it does not handle itself. The status
// must be a VESSELSTATUS2, as it is cast without a look at its version.
void VESSEL::ParseScenarioLineEx(char *line, void *status) const {
    HOST_TRACE("ParseScenarioLineEx", NameOf(vessel), {Text(line)});
    if (Vessel *v = Live(vessel)) host::DefaultParseLine(v, line, static_cast<VESSELSTATUS2 *>(status));
}

// ---------------------------------------------------------------------------
// VESSEL2..4 and the default callbacks

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) { version = 1; }

void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}
// The default writes the host's own lines. A module that overrides it to add lines must still call
// it, or those default lines will be missing from the saved state.
void VESSEL2::clbkSaveState(FILEHANDLE scn) {
    if (Vessel *v = Live(vessel)) host::DefaultSaveLines(v, host::FileOf(scn));
}
// Runs the complete default loop over the scenario block. An override replaces that loop and has
// to read the lines itself, handing on the ones it does not know through ParseScenarioLineEx.
void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    if (Vessel *v = Live(vessel)) host::DefaultLoadLoop(v, host::FileOf(scn), static_cast<VESSELSTATUS2 *>(status));
}
// Does the same work as DefSetStateEx, which an overriding module calls to get the default effect,
// but writes no trace line of its own.
void VESSEL2::clbkSetStateEx(const void *status) {
    Vessel *v = Live(vessel);
    const VESSELSTATUS2 *st = static_cast<const VESSELSTATUS2 *>(status);
    if (v && st) host::ApplyStatus(v, *st);
}
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
bool VESSEL2::clbkPlaybackEvent(double, double, const char *, const char *) { return false; }
void VESSEL2::clbkVisualCreated(VISHANDLE, int) {}
void VESSEL2::clbkVisualDestroyed(VISHANDLE, int) {}
void VESSEL2::clbkDrawHUD(int, const HUDPAINTSPEC *, HDC) {}
void VESSEL2::clbkRCSMode(int) {}
void VESSEL2::clbkADCtrlMode(DWORD) {}
void VESSEL2::clbkHUDMode(int) {}
void VESSEL2::clbkMFDMode(int, int) {}
void VESSEL2::clbkNavMode(int, bool) {}
void VESSEL2::clbkDockEvent(int, OBJHANDLE) {}
void VESSEL2::clbkAnimate(double) {}
// Returning 0 means that the module did not consume the key, so the default handling goes on. The
// same holds for buffered keys.
int VESSEL2::clbkConsumeDirectKey(char *) { return 0; }
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char *) { return 0; }
// The generic cockpit is the only one accepted by default; panels and virtual cockpits answer
// false until a module overrides their callbacks.
bool VESSEL2::clbkLoadGenericCockpit() { return true; }
bool VESSEL2::clbkLoadPanel(int) { return false; }
bool VESSEL2::clbkPanelMouseEvent(int, int, int, int) { return false; }
bool VESSEL2::clbkPanelRedrawEvent(int, int, SURFHANDLE) { return false; }
bool VESSEL2::clbkLoadVC(int) { return false; }
bool VESSEL2::clbkVCMouseEvent(int, int, VECTOR3 &) { return false; }
bool VESSEL2::clbkVCRedrawEvent(int, int, SURFHANDLE) { return false; }

// Base constructors run first and each level overwrites version: VESSEL sets 0, VESSEL2 1, VESSEL3
// 2 and VESSEL4 3. The final value therefore tells which interface the object has.
VESSEL3::VESSEL3(OBJHANDLE hVessel, int fmodel) : VESSEL2(hVessel, fmodel) { version = 2; }

bool VESSEL3::clbkPanelMouseEvent(int, int, int, int, void *) { return false; }
bool VESSEL3::clbkPanelRedrawEvent(int, int, SURFHANDLE, void *) { return false; }
int VESSEL3::clbkGeneric(int, int, void *) { return 0; }
bool VESSEL3::clbkLoadPanel2D(int, PANELHANDLE, DWORD, DWORD) { return false; }
bool VESSEL3::clbkDrawHUD(int, const HUDPAINTSPEC *, oapi::Sketchpad *) { return true; }
void VESSEL3::clbkRenderHUD(int, const HUDPAINTSPEC *, SURFHANDLE) {}
// The default has to write both outputs, since the caller's variables may not be initialised: no
// force, acting at the vessel's origin.
void VESSEL3::clbkGetRadiationForce(const VECTOR3 &, VECTOR3 &F, VECTOR3 &pos) {
    F = _V(0, 0, 0);
    pos = _V(0, 0, 0);
}

VESSEL4::VESSEL4(OBJHANDLE hVessel, int fmodel) : VESSEL3(hVessel, fmodel) { version = 3; }

// Returns the requested mode unchanged, so the request goes through. An override can alter the
// value to take modes over.
int VESSEL4::clbkNavProcess(int mode) { return mode; }

// ---------------------------------------------------------------------------
// Light emitters (host-owned)

LightEmitter::LightEmitter()
    : ltype(LT_NONE), visibility(VIS_EXTERNAL), active(false), pos(_V(0, 0, 0)), dir(_V(0, 0, 1)),
      col_diff{1, 1, 1, 0}, col_spec{1, 1, 1, 0}, col_ambi{0, 0, 0, 0}, intens(1.0), hRef(nullptr) {}

// Builds a neutral emitter: no type, switched off, no owner, facing along +z. The derived
// constructors fill in what applies to them, with P0 as the starting intensity.
LightEmitter::LightEmitter(COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient, double P0)
    : ltype(LT_NONE), visibility(VIS_EXTERNAL), active(false), pos(_V(0, 0, 0)), dir(_V(0, 0, 1)),
      col_diff(diffuse), col_spec(specular), col_ambi(ambient), intens(P0), hRef(nullptr) {}

// An emitter knows its owner only by handle. If that no longer leads to a vessel, or was never
// set, the trace falls back to the name of the current vessel.
static const char *OwnerName(OBJHANDLE h) {
    Vessel *v = host::VesselOf(h);
    return v ? v->Name() : host::CurrentVesselName();
}

void LightEmitter::SetPosition(const VECTOR3 &p) {
    HOST_TRACE("LightEmitter::SetPosition", OwnerName(hRef), {Vec(p)});
    // A bad position is ignored and the light stays where it was. The call to Finite in the other
    // branch is there for its report, as the value is already known to be bad.
    if (host::Finite3(p)) pos = p;
    else host::Finite("LightEmitter::SetPosition", host::VesselOf(hRef), {p.x, p.y, p.z});
}

void LightEmitter::SetDirection(const VECTOR3 &d) {
    HOST_TRACE("LightEmitter::SetDirection", OwnerName(hRef), {Vec(d)});
    if (host::Finite3(d)) dir = d;
    else host::Finite("LightEmitter::SetDirection", host::VesselOf(hRef), {d.x, d.y, d.z});
}

// The owner passed to Finite may be null here, since an emitter can exist without a vessel behind
// it.
void LightEmitter::SetIntensity(double in) {
    HOST_TRACE("LightEmitter::SetIntensity", OwnerName(hRef), {in});
    if (host::Finite("LightEmitter::SetIntensity", host::VesselOf(hRef), {in})) intens = in;
}

void LightEmitter::Activate(bool act) {
    // Every call is the module's and is traced; the visual hears only of changes.
    HOST_TRACE("LightEmitter::Activate", OwnerName(hRef), {act});
    if (act == active) return;
    active = act;
}

void LightEmitter::SetVisibility(VISIBILITY vis) {
    HOST_TRACE("LightEmitter::SetVisibility", OwnerName(hRef), {(int)vis});
    visibility = vis;
}

void PointLight::SetRange(double _range) {
    HOST_TRACE("PointLight::SetRange", OwnerName(hRef), {_range});
    if (host::Finite("PointLight::SetRange", host::VesselOf(hRef), {_range})) range = _range;
}

void PointLight::SetAttenuation(double att0, double att1, double att2) {
    HOST_TRACE("PointLight::SetAttenuation", OwnerName(hRef), {att0, att1, att2});
    // The three coefficients are taken together or not at all, so the light never has a mix of old
    // and new ones.
    if (host::Finite("PointLight::SetAttenuation", host::VesselOf(hRef), {att0, att1, att2})) {
        att[0] = att0;
        att[1] = att1;
        att[2] = att2;
    }
}

void SpotLight::SetAperture(double _umbra, double _penumbra) {
    HOST_TRACE("SpotLight::SetAperture", OwnerName(hRef), {_umbra, _penumbra});
    if (host::Finite("SpotLight::SetAperture", host::VesselOf(hRef), {_umbra, _penumbra})) {
        umbra = _umbra;
        penumbra = _penumbra;
    }
}

// Has no vessel object to speak for, so it is traced under the current vessel's name. The old
// status record is converted first, because the host creates vessels from VESSELSTATUS2 only. Null
// is returned if the vessel could not be created.
OBJHANDLE VESSEL::Create(const char *name, const char *classname, const VESSELSTATUS &status) {
    VESSELSTATUS2 st = host::StatusFromLegacy(status);
    std::string why;
    Vessel *v = (name && classname) ? host::CreateRuntimeVessel(name, classname, &st, &why) : nullptr;
    if (!name || !classname) host::Log("Warning: VESSEL::Create without a name or a class");
    OBJHANDLE r = v ? v->Handle() : nullptr;
    HOST_TRACE("VESSEL::Create", host::CurrentVesselName(),
               {Text(name), Text(classname), {{"status", status.status}}}, ObjJson(r));
    return r;
}

PointLight::PointLight(OBJHANDLE hObj, const VECTOR3 &_pos, double _range, double att0, double att1, double att2,
                       COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient)
    : LightEmitter(diffuse, specular, ambient), range(_range) {
    // These members belong to the base class, so they can't stand in the initialiser list; they
    // replace the neutral values its constructor has just set.
    ltype = LT_POINT;
    hRef = hObj;
    pos = _pos;
    att[0] = att0;
    att[1] = att1;
    att[2] = att2;
    active = true;  // a new emitter is on, as on the real host
}

SpotLight::SpotLight(OBJHANDLE hObj, const VECTOR3 &_pos, const VECTOR3 &_dir, double _range, double att0,
                     double att1, double att2, double _umbra, double _penumbra, COLOUR4 diffuse, COLOUR4 specular,
                     COLOUR4 ambient)
    : PointLight(hObj, _pos, _range, att0, att1, att2, diffuse, specular, ambient), umbra(_umbra),
      penumbra(_penumbra) {
    // The PointLight constructor has already run and marked this as LT_POINT, so the type has to
    // be set again here. Range, attenuation, owner and the active state are kept from it.
    ltype = LT_SPOT;
    dir = _dir;
}
