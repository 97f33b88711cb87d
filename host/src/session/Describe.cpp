// What hostsim prints of a vessel: Host::Describe and Host::Pose.
#include "Host.h"

#include "world/Internal.h"
#include "world/Animation.h"
#include "world/Frames.h"

using nlohmann::json;

namespace {

// Vectors go out as plain [x, y, z] arrays and matrices as three rows, m11 to m13 first.
json V3(const VECTOR3 &v) { return json::array({v.x, v.y, v.z}); }
json Rows(const MATRIX3 &m) {
    return json::array({json::array({m.m11, m.m12, m.m13}), json::array({m.m21, m.m22, m.m23}),
                        json::array({m.m31, m.m32, m.m33})});
}
json Col(const COLOUR4 &c) { return json::array({c.r, c.g, c.b, c.a}); }

// Points to a parent come first, then points for children. The index restarts at 0 for the second
// group, so a point is identified by "toparent" and "index" together.
json AttachmentsOf(const Vessel *v) {
    json list = json::array();
    for (int side = 0; side < 2; ++side) {
        const auto &pts = side == 0 ? v->toParent : v->toChild;
        for (size_t i = 0; i < pts.size(); ++i) {
            const host::Attachment *a = pts[i].get();
            list.push_back({{"id", a->id},
                            {"toparent", a->toparent},
                            {"index", i},
                            {"position", V3(a->pos)},
                            {"direction", V3(a->dir)},
                            {"rotation", V3(a->rot)},
                            {"loose", a->loose},
                            {"attached", a->mate ? json(a->mate->name) : json(nullptr)}});
        }
    }
    return list;
}

json LightsOf(const Vessel *v) {
    json list = json::array();
    for (const auto &le : v->lights) {
        json j = {{"type", le->GetType() == LightEmitter::LT_SPOT ? "spot" : "point"},
                  {"position", V3(le->GetPosition())},
                  {"direction", V3(le->GetDirection())},
                  {"diffuse", Col(le->GetDiffuseColour())},
                  {"specular", Col(le->GetSpecularColour())},
                  {"ambient", Col(le->GetAmbientColour())},
                  {"intensity", le->GetIntensity()},
                  {"visibility", (int)le->GetVisibility()},
                  {"active", le->IsActive()}};
        // Range and attenuation are read through PointLight for both kinds, which holds because
        // SpotLight derives from it. A light of another class in the list would break this cast.
        const PointLight *pl = static_cast<const PointLight *>(le.get());
        j["range"] = pl->GetRange();
        const double *att = pl->GetAttenuation();
        j["attenuation"] = json::array({att[0], att[1], att[2]});
        if (le->GetType() == LightEmitter::LT_SPOT) {
            const SpotLight *sl = static_cast<const SpotLight *>(le.get());
            j["umbra"] = sl->GetUmbra();
            j["penumbra"] = sl->GetPenumbra();
        } else {
            // A point light has no cone; the keys are still present, as null, so each entry has
            // the same set of keys.
            j["umbra"] = nullptr;
            j["penumbra"] = nullptr;
        }
        list.push_back(j);
    }
    return list;
}

// A component's transform from the mesh as modelled: p -> rot * p + shift.
struct Xf {
    // The defaults leave a point where it is, which is what a component without a parent starts
    // from.
    MATRIX3 rot = identity();
    VECTOR3 shift = {{0, 0, 0}};
};

double Fraction(double state, double s0, double s1) { return host::world::ComponentFraction(state, s0, s1); }

// Works from the outermost parent inwards by recursion. The depth limit of 64 ends the walk should
// the parent links form a loop. A component that does not rotate, or whose animation index is out
// of range, adds nothing itself but still passes on its parents' transform.
Xf Total(const Vessel *v, const host::AnimComponent *c, int depth = 0) {
    Xf parent;
    if (c->parent && depth < 64) parent = Total(v, c->parent, depth + 1);
    if (!c->trans || c->trans->Type() != MGROUP_TRANSFORM::ROTATE || c->anim >= v->anims.size()) return parent;
    const auto *r = static_cast<const MGROUP_ROTATE *>(c->trans);
    const host::Animation &an = v->anims[c->anim];
    // The mesh as modelled shows the animation at its initial state, so only the difference from
    // there turns it. With fractions 0.75 now and 0.25 initially, f is 0.5, and an angle of 90
    // degrees gives a turn of 45.
    double f = Fraction(an.state, c->state0, c->state1) - Fraction(an.initial, c->state0, c->state1);
    MATRIX3 own = identity();
    double len = length(r->axis);
    // The axis is brought to unit length before use; a zero or non-finite axis leaves the
    // identity, which avoids dividing by zero.
    if (len > 0 && std::isfinite(len)) own = rotm(r->axis / len, (double)r->angle * f);
    // Own turn about ref, then the parents' transform on top.
    Xf x;
    x.rot = mul(parent.rot, own);
    // Turning p about ref gives own * p + (ref - own * ref), and the parent then maps that whole
    // result. Without a parent, a half turn about z with ref (1, 0, 0) gives the shift (2, 0, 0):
    // the origin goes to (2, 0, 0) and ref stays in place.
    x.shift = mul(parent.rot, r->ref - mul(own, r->ref)) + parent.shift;
    return x;
}

}  // namespace

namespace hostsim {

// Gives JSON null for an unknown name. Otherwise the state is read afresh on each call, and
// nothing is kept between calls.
json Host::Describe(const std::string &name) const {
    Vessel *v = host::FindVesselByName(name);
    if (!v) return nullptr;
    double lng, lat, hdg, height;
    MATRIX3 Rpl;
    host::SurfaceOf(v, lng, lat, hdg, height, Rpl);
    bool landed = host::IsLanded(v);
    const Vessel *root = v;
    while (root->parent) root = root->parent;
    json j;
    j["name"] = v->name;
    j["class"] = v->className;
    j["status"] = landed ? "landed" : "orbiting";
    // An attached vessel is reported with the body of the topmost vessel in its parent chain.
    j["body"] = root->place.body;
    j["size"] = v->size;
    j["empty_mass"] = v->emptyMass;
    j["focus"] = host::FocusVessel() == v;
    j["enable_focus"] = v->enableFocus;
    j["module"] = v->module ? json(v->module->path) : json(nullptr);
    // Longitude, latitude, heading and height are given only for Earth or when no body is named;
    // for another body "position" is null. Dividing by kRad turns radians into degrees.
    if (root->place.body == "Earth" || root->place.body.empty())
        j["position"] = {{"longitude", lng / host::world::kRad},
                         {"latitude", lat / host::world::kRad},
                         {"heading", hdg / host::world::kRad},
                         {"height", height}};
    else
        j["position"] = nullptr;
    j["global"] = {{"position", V3(host::GlobalPos(v))}, {"rotation", Rows(host::GlobalRot(v))}};
    j["parent"] = v->parent ? json(v->parent->name) : json(nullptr);
    j["attachments"] = AttachmentsOf(v);
    json td = json::array();
    for (const TOUCHDOWNVTX &t : v->touchdown)
        td.push_back({{"pos", V3(t.pos)}, {"stiffness", t.stiffness}, {"damping", t.damping}, {"mu", t.mu},
                      {"mu_lng", t.mu_lng}});
    j["touchdown"] = td;
    j["friction"] = json::array({v->muLng, v->muLat});
    j["camera"] = {{"offset", V3(v->camOfs)}, {"direction", V3(v->camDir)}, {"tilt", v->camTilt}};
    json meshes = json::array();
    // The index is the mesh's place in the vessel's list. An entry whose mesh did not load stays
    // in the output with "loaded" false and 0 groups, so the indices after it still match.
    for (size_t i = 0; i < v->meshes.size(); ++i) {
        const host::MeshEntry &m = v->meshes[i];
        meshes.push_back({{"index", i},
                          {"name", m.name},
                          {"loaded", m.mesh != nullptr},
                          {"offset", V3(m.ofs)},
                          {"visibility", m.vis},
                          {"groups", m.mesh ? m.mesh->data.groups.size() : 0}});
        // Written only when true; a reader must take a missing "empty" as false. "deleted" on the
        // animations below works the same way.
        if (m.empty) meshes.back()["empty"] = true;
    }
    j["meshes"] = meshes;
    json anims = json::array();
    for (size_t i = 0; i < v->anims.size(); ++i)
        anims.push_back({{"id", i},
                         {"state", v->anims[i].state},
                         {"initial", v->anims[i].initial},
                         {"components", v->anims[i].comps.size()}});
    // Deleted animations stay in the array, so each id equals its position both here and in
    // v->anims.
    for (size_t i = 0; i < v->anims.size(); ++i)
        if (v->anims[i].deleted) anims[i]["deleted"] = true;
    j["animations"] = anims;
    j["lights"] = LightsOf(v);
    j["sun_elevation"] = host::SunElevationDeg(v);
    return j;
}

// Lists where the rotating components have brought their mesh groups, with one entry per group and
// component. A group driven by two components therefore appears twice. Components that move a
// local vertex list instead of a mesh are left out.
json Host::Pose(const std::string &name) const {
    Vessel *v = host::FindVesselByName(name);
    if (!v) return nullptr;
    json groups = json::array();
    for (size_t a = 0; a < v->anims.size(); ++a)
        for (const auto &c : v->anims[a].comps) {
            if (!c->trans || c->trans->Type() != MGROUP_TRANSFORM::ROTATE || c->trans->mesh == LOCALVERTEXLIST)
                continue;
            const auto *r = static_cast<const MGROUP_ROTATE *>(c->trans);
            // This is the full transform with the parents' turns included, so axis and angle can
            // differ from the component's own MGROUP_ROTATE values.
            Xf x = Total(v, c.get());
            VECTOR3 axis;
            double angle;
            // A zero axis is passed on as it is, because unit would divide by its length.
            VECTOR3 own = length(r->axis) > 0 ? unit(r->axis) : r->axis;
            host::world::AxisAngle(x.rot, axis, angle, &own);
            // A component's own turn leaves its ref in place, so "ref_moved" differs from "ref"
            // only by what the parents do, apart from rounding.
            VECTOR3 moved = mul(x.rot, r->ref) + x.shift;
            // A mesh index past the end gives null, as does an entry that has no mesh loaded; the
            // group loop below copes with both.
            const host::Mesh *mesh = c->trans->mesh < v->meshes.size() ? v->meshes[c->trans->mesh].mesh : nullptr;
            auto entry = [&](json group, json label) {
                groups.push_back({{"mesh", c->trans->mesh},
                                  {"group", group},
                                  {"label", label},
                                  {"animation", a},
                                  {"state", v->anims[a].state},
                                  {"axis", V3(axis)},
                                  {"angle_deg", angle / host::world::kRad},
                                  {"ref", V3(r->ref)},
                                  {"ref_moved", V3(moved)}});
            };
            // No group list means the component is not tied to single groups, so one entry with
            // null group and label stands for it.
            if (!c->trans->grp) {
                entry(nullptr, nullptr);
                continue;
            }
            for (UINT g = 0; g < c->trans->ngrp; ++g) {
                UINT gi = c->trans->grp[g];
                bool known = mesh && gi < mesh->data.groups.size();
                // A group the mesh lacks moves nothing; it was logged when the component was added.
                if (mesh && !known) continue;
                // Reached without a mesh as well: the group number is then reported as the
                // component gives it, with a null label.
                entry(gi, known ? json(mesh->data.groups[gi].label) : json(nullptr));
            }
        }
    return {{"name", v->name}, {"groups", groups}};
}

}  // namespace hostsim
