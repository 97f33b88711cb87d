// VESSEL: meshes, the camera, and animations with their components.
#include "vessel/VesselApi.h"

#include <algorithm>

using host::Live;
using host::NameOf;
using host::trace::Text;
using host::trace::Vec;
using nlohmann::json;

namespace {

// Turns a transform into the JSON shown in the trace: the mesh, the groups and their count first,
// then the fields of the kind that Type() reports. The static_cast in each case relies on Type()
// matching the real class. A null transform gives a JSON null, so AddAnimationComponent can trace
// a call that it refused for having none.
json TransJson(const MGROUP_TRANSFORM *t) {
    if (!t) return nullptr;
    json g = json::array();
    // With LOCALVERTEXLIST, grp does not hold group numbers, so it must not be read as such; the
    // list stays empty while ngrp is still reported.
    if (t->grp && t->mesh != LOCALVERTEXLIST)
        for (UINT i = 0; i < t->ngrp; ++i) g.push_back(t->grp[i]);
    json j = {{"mesh", t->mesh}, {"groups", g}, {"ngrp", t->ngrp}};
    switch (t->Type()) {
        case MGROUP_TRANSFORM::ROTATE: {
            auto *r = static_cast<const MGROUP_ROTATE *>(t);
            j["type"] = "rotate";
            j["ref"] = host::trace::VecJson(r->ref);
            j["axis"] = host::trace::VecJson(r->axis);
            j["angle"] = r->angle;
            break;
        }
        case MGROUP_TRANSFORM::TRANSLATE:
            j["type"] = "translate";
            j["shift"] = host::trace::VecJson(static_cast<const MGROUP_TRANSLATE *>(t)->shift);
            break;
        case MGROUP_TRANSFORM::SCALE:
            j["type"] = "scale";
            j["ref"] = host::trace::VecJson(static_cast<const MGROUP_SCALE *>(t)->ref);
            j["scale"] = host::trace::VecJson(static_cast<const MGROUP_SCALE *>(t)->scale);
            break;
        default: j["type"] = "null";
    }
    return j;
}

}  // namespace

// Meshes and camera --------------------------------------------------------

static UINT AddMeshEntry(Vessel *v, host::Mesh *m, const std::string &name, const VECTOR3 *ofs) {
    // Shared by both AddMesh overloads. A loaded mesh supplies its own name; without one the
    // caller's name is kept, and the entry still takes an index, so meshes added later get the
    // same numbers whether or not this one was found.
    host::MeshEntry e;
    e.mesh = m;
    e.name = m ? m->name : name;
    if (ofs) {
        // A non-finite offset does not refuse the mesh: the entry keeps its default offset, and
        // Finite is called with its result dropped. InsertMesh differs and refuses the whole call.
        if (host::Finite3(*ofs)) e.ofs = *ofs;
        else host::Finite("AddMesh", v, {ofs->x, ofs->y, ofs->z});
    }
    v->meshes.push_back(e);
    return (UINT)v->meshes.size() - 1;
}

// An unknown handle is logged but still adds an entry without a mesh. The result is (UINT)-1 just
// when the vessel is not live.
UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3 *ofs) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    host::Mesh *m = host::IsMesh(hMesh) ? static_cast<host::Mesh *>(hMesh) : nullptr;
    if (v) {
        if (hMesh && !m) host::Logf("Warning: %s: AddMesh with an unknown mesh handle", v->Name());
        r = AddMeshEntry(v, m, "", ofs);
    }
    HOST_TRACE("AddMesh", NameOf(vessel), {m ? json(m->name) : json(nullptr), ofs ? Vec(*ofs) : json(nullptr)}, r);
    return r;
}

// A null name loads nothing and adds an entry with no mesh and an empty name; the index returned
// is valid all the same.
UINT VESSEL::AddMesh(const char *meshname, const VECTOR3 *ofs) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    if (v) r = AddMeshEntry(v, meshname ? host::LoadMesh(meshname) : nullptr, meshname ? meshname : "", ofs);
    HOST_TRACE("AddMesh", NameOf(vessel), {Text(meshname), ofs ? Vec(*ofs) : json(nullptr)}, r);
    return r;
}

// Puts the mesh at idx by replacing what is there; nothing moves up. With two entries and idx 5,
// the list grows to six: 2 to 4 become gaps and 5 takes the mesh.
UINT VESSEL::InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3 *ofs) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    host::Mesh *m = host::IsMesh(hMesh) ? static_cast<host::Mesh *>(hMesh) : nullptr;
    if (v && (!ofs || host::Finite("InsertMesh", v, {ofs->x, ofs->y, ofs->z}))) {
        if (hMesh && !m) host::Logf("Warning: %s: InsertMesh with an unknown mesh handle", v->Name());
        if (idx >= v->meshes.size()) {
            host::MeshEntry gap;
            // Marks the filler slots so that DelMesh and ShiftMesh refuse them; GetMeshCount still
            // counts them.
            gap.empty = true;
            v->meshes.resize(idx + 1, gap);
        }
        host::MeshEntry e;
        e.mesh = m;
        e.name = m ? m->name : "";
        if (ofs) e.ofs = *ofs;
        // The whole entry is replaced, so an offset or visibility mode set for the former mesh at
        // idx does not carry over.
        v->meshes[idx] = e;
        r = idx;
    }
    HOST_TRACE("InsertMesh", NameOf(vessel),
               {m ? json(m->name) : json(nullptr), idx, ofs ? Vec(*ofs) : json(nullptr)}, r);
    return r;
}

// Declared ahead because DelMesh uses it, while the definition stands with the other animation
// code.
static void RemoveComponent(Vessel *v, host::AnimComponent *c);

bool VESSEL::DelMesh(UINT idx, bool retain_anim) const {
    Vessel *v = Live(vessel);
    bool ok = v && idx < v->meshes.size() && !v->meshes[idx].empty;
    if (ok) {
        // The slot is emptied, not erased. Components and callers refer to meshes by index, so
        // erasing it would make the later indices point at the wrong mesh.
        host::MeshEntry e;
        e.empty = true;
        v->meshes[idx] = e;
        if (!retain_anim)
            for (auto &an : v->anims) {
                // Collected first and removed afterwards, because RemoveComponent erases from
                // an.comps and would invalidate the iterators of the loop over it. Children that
                // move another mesh survive and pass to the removed component's parent.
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
    // The index is tested before the entry is read, and Finite comes last, so it is reached for a
    // usable slot only.
    bool ok = v && idx < v->meshes.size() && !v->meshes[idx].empty &&
              host::Finite("ShiftMesh", v, {ofs.x, ofs.y, ofs.z});
    // Adds to the present offset instead of replacing it: shifting by (1,0,0) twice moves the mesh
    // by (2,0,0).
    if (ok) v->meshes[idx].ofs = v->meshes[idx].ofs + ofs;
    HOST_TRACE("ShiftMesh", NameOf(vessel), {idx, Vec(ofs)}, ok);
    return ok;
}

UINT VESSEL::GetMeshCount() const {
    // Counts slots, including emptied ones: after deleting index 1 of three meshes the result is
    // still 3.
    UINT r = Live(vessel) ? (UINT)vessel->meshes.size() : 0;
    HOST_TRACE("GetMeshCount", NameOf(vessel), json::array(), r);
    return r;
}

void VESSEL::SetMeshVisibilityMode(UINT meshidx, WORD mode) const {
    HOST_TRACE("SetMeshVisibilityMode", NameOf(vessel), {meshidx, mode});
    Vessel *v = Live(vessel);
    if (!v) return;
    // Just the range is checked, so an emptied slot accepts a mode without a warning.
    if (meshidx >= v->meshes.size()) {
        host::Logf("Warning: %s: SetMeshVisibilityMode for mesh %u, which does not exist", v->Name(), meshidx);
        return;
    }
    v->meshes[meshidx].vis = mode;
}

WORD VESSEL::GetMeshVisibilityMode(UINT meshidx) const {
    Vessel *v = Live(vessel);
    // A bad index or a dead vessel gives 0, which a caller cannot tell from a stored mode of 0.
    WORD r = v && meshidx < v->meshes.size() ? v->meshes[meshidx].vis : 0;
    HOST_TRACE("GetMeshVisibilityMode", NameOf(vessel), {meshidx}, r);
    return r;
}

void VESSEL::SetCameraOffset(const VECTOR3 &co) const {
    HOST_TRACE("SetCameraOffset", NameOf(vessel), {Vec(co)});
    Vessel *v = Live(vessel);
    // A refused offset leaves the former one in force.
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
        // This overload also clears the tilt, so one set earlier through the other overload does
        // not linger.
        v->camTilt = 0;
    }
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3 &cd, double tilt) const {
    HOST_TRACE("SetCameraDefaultDirection", NameOf(vessel), {Vec(cd), tilt});
    Vessel *v = Live(vessel);
    // Direction and tilt are tested together, so a bad tilt also keeps the direction from
    // changing.
    if (v && host::Finite("SetCameraDefaultDirection", v, {cd.x, cd.y, cd.z, tilt})) {
        v->camDir = cd;
        v->camTilt = tilt;
    }
}

void VESSEL::GetCameraDefaultDirection(VECTOR3 &cd) const {
    if (Vessel *v = Live(vessel)) cd = v->camDir;
    HOST_TRACE("GetCameraDefaultDirection", NameOf(vessel), json::array(), Vec(cd));
}

// Animations ---------------------------------------------------------------

UINT VESSEL::CreateAnimation(double initial_state) const {
    Vessel *v = Live(vessel);
    UINT r = (UINT)-1;
    if (v && host::Finite("CreateAnimation", v, {initial_state})) {
        host::Animation a;
        // The starting state is kept apart from the current one, since SetAnimation overwrites
        // state and leaves initial alone.
        a.initial = a.state = initial_state;
        v->anims.push_back(std::move(a));
        host::Touched(v, host::TOUCHED_ANIMATIONS);
        // The index is the position in anims. DelAnimation leaves its slot in place, so an index
        // is not handed out again to a newer animation.
        r = (UINT)v->anims.size() - 1;
    }
    HOST_TRACE("CreateAnimation", NameOf(vessel), {initial_state}, r);
    return r;
}

// Checks a component's mesh and groups against the vessel's meshes; logs what is missing.
static void CheckGroups(Vessel *v, UINT anim, const MGROUP_TRANSFORM *t) {
    // These checks only warn; the component is added whatever they find. A local vertex list names
    // no vessel mesh, so there is nothing to compare.
    if (t->mesh == LOCALVERTEXLIST) return;
    if (t->mesh >= v->meshes.size()) {
        host::Logf("Warning: %s: animation %u: component names mesh %u, which the vessel does not have", v->Name(),
                   anim, t->mesh);
        return;
    }
    const host::Mesh *m = v->meshes[t->mesh].mesh;
    // An emptied slot, or one whose mesh was not found, has no groups to check against.
    if (!m || !t->grp) return;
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
    if (v && anim < v->anims.size() && !v->anims[anim].deleted && trans &&
        host::Finite("AddAnimationComponent", v, {state0, state1})) {
        bool ok = true;
        if (trans->Type() == MGROUP_TRANSFORM::ROTATE) {
            auto *rt = static_cast<MGROUP_ROTATE *>(trans);
            ok = host::Finite("AddAnimationComponent", v,
                              {rt->ref.x, rt->ref.y, rt->ref.z, rt->axis.x, rt->axis.y, rt->axis.z, rt->angle});
        }
        // A null parent is allowed and makes a root component. A non-null handle that resolves to
        // nothing is refused instead of being treated as a root.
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
            // The pointer is stored, not a copy, and DelMesh reads it later, so the caller's
            // transform must outlive the component.
            c->trans = trans;
            c->parent = pc;
            host::RegisterComponent(c.get());
            if (pc) pc->children.push_back(c.get());
            // The token has to be read before the next line moves c into the list and leaves it
            // null.
            r = reinterpret_cast<ANIMATIONCOMPONENT_HANDLE>(c->token);
            v->anims[anim].comps.push_back(std::move(c));
        }
    } else if (v && !trans) {
        host::Logf("Warning: %s: AddAnimationComponent without a transform", v->Name());
    }
    // The handle lookups and the JSON are done only while tracing is on. Handles are shown as
    // tokens.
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
    // The animation is found through c->anim, so that field must index the vessel's own list. In a
    // chain A, B, C, removing B leaves C as a child of A; with no A, C becomes a root.
    host::Animation &an = v->anims[c->anim];
    if (c->parent) {
        auto &sib = c->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
    }
    for (host::AnimComponent *ch : c->children) {
        ch->parent = c->parent;
        if (c->parent) c->parent->children.push_back(ch);
    }
    // Must come before the erase, which destroys c through its unique_ptr; c is not to be used
    // after that.
    host::UnregisterComponent(c);
    an.comps.erase(std::remove_if(an.comps.begin(), an.comps.end(),
                                  [c](const std::unique_ptr<host::AnimComponent> &p) { return p.get() == c; }),
                   an.comps.end());
}

bool VESSEL::DelAnimation(UINT anim) const {
    Vessel *v = Live(vessel);
    bool ok = v && anim < v->anims.size() && !v->anims[anim].deleted;
    if (ok) {
        host::Animation &an = v->anims[anim];
        // Unregistered while the components still exist; clearing the list first would leave the
        // loop nothing to unregister.
        for (auto &c : an.comps) host::UnregisterComponent(c.get());
        an.comps.clear();  // parents are within the animation, so nothing outside points here
        an.deleted = true;
        host::Touched(v, host::TOUCHED_ANIMATIONS);
    }
    HOST_TRACE("DelAnimation", NameOf(vessel), {anim}, ok);
    return ok;
}

bool VESSEL::DelAnimationComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE hAC) {
    Vessel *v = Live(vessel);
    host::AnimComponent *c = host::ComponentOf(hAC);
    // The handle may be valid yet belong to another vessel or animation, so both are compared
    // before anything is removed.
    bool ok = v && c && c->owner == v && c->anim == anim;
    if (v && !ok)
        host::Logf("Warning: %s: DelAnimationComponent: no such component in animation %u", v->Name(), anim);
    // Taken before RemoveComponent destroys c, since the trace line comes after it.
    json hj = c ? json(c->token) : json(nullptr);
    if (ok) RemoveComponent(v, c);
    HOST_TRACE("DelAnimationComponent", NameOf(vessel), {anim, hj}, ok);
    return ok;
}

bool VESSEL::SetAnimation(UINT anim, double state) const {
    Vessel *v = Live(vessel);
    // A finite state is stored as given, with no clamping to a range here. Deleted animations
    // refuse it.
    bool ok = v && anim < v->anims.size() && !v->anims[anim].deleted && host::Finite("SetAnimation", v, {state});
    if (ok) {
        v->anims[anim].state = state;
        host::Touched(v, host::TOUCHED_ANIMATIONS);
    }
    HOST_TRACE("SetAnimation", NameOf(vessel), {anim, state}, ok);
    return ok;
}

double VESSEL::GetAnimation(UINT anim) const {
    Vessel *v = Live(vessel);
    // Missing and deleted animations read as 0.0, the same as an animation that stands at 0.
    double r = v && anim < v->anims.size() && !v->anims[anim].deleted ? v->anims[anim].state : 0.0;
    HOST_TRACE("GetAnimation", NameOf(vessel), {anim}, r);
    return r;
}

