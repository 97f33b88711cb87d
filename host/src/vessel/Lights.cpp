// VESSEL's light emitters and the host-owned emitter classes.
#include "vessel/VesselApi.h"

using host::Live;
using host::NameOf;
using host::trace::Vec;
using nlohmann::json;

namespace {

json ColJson(const COLOUR4 &c) { return json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

// Lights -------------------------------------------------------------------

static json LightRef(const Vessel *v, const LightEmitter *le) {
    // Null stands both for a vessel that is gone and for an emitter that is not in its list, which
    // lets DelLightEmitter use this result as its membership test. Only pointer values are
    // compared; le itself is not dereferenced.
    if (!v) return nullptr;
    // The reference is the position at the time of the call. Erasing entry 0 of three makes the
    // former entry 1 the new 0, so a number in the trace holds until the next removal.
    for (size_t i = 0; i < v->lights.size(); ++i)
        if (v->lights[i].get() == le) return (int)i;
    return nullptr;
}

// The vessel's list holds the emitter by shared pointer and the caller gets the bare pointer, good
// for as long as the entry stays in the list. Returns null, with nothing added, when the vessel is
// gone or a number fails the Finite check; the colours are not part of that check.
LightEmitter *VESSEL::AddPointLight(const VECTOR3 &pos, double range, double att0, double att1, double att2,
                                    COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient) const {
    Vessel *v = Live(vessel);
    LightEmitter *r = nullptr;
    if (v && host::Finite("AddPointLight", v, {pos.x, pos.y, pos.z, range, att0, att1, att2})) {
        // The list stores pointers, so when it grows the emitters stay where they are. They must,
        // because callers keep their addresses and each emitter points into itself.
        v->lights.push_back(
            std::make_shared<PointLight>(v->Handle(), pos, range, att0, att1, att2, diffuse, specular, ambient));
        r = v->lights.back().get();
        host::Touched(v, host::TOUCHED_LIGHTS);
    }
    // Traced after the insertion so that LightRef can find the new entry: with two lights already
    // present the result reads 2, and a refused call reads null.
    HOST_TRACE("AddPointLight", NameOf(vessel),
               {Vec(pos), range, att0, att1, att2, ColJson(diffuse), ColJson(specular), ColJson(ambient)},
               LightRef(v, r));
    return r;
}

// Takes the same path as AddPointLight, with the direction and the two cone angles added to the
// Finite check. The direction is stored as given, without being normalised.
LightEmitter *VESSEL::AddSpotLight(const VECTOR3 &pos, const VECTOR3 &dir, double range, double att0, double att1,
                                   double att2, double umbra, double penumbra, COLOUR4 diffuse, COLOUR4 specular,
                                   COLOUR4 ambient) const {
    Vessel *v = Live(vessel);
    LightEmitter *r = nullptr;
    if (v && host::Finite("AddSpotLight", v,
                          {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, range, att0, att1, att2, umbra, penumbra})) {
        v->lights.push_back(std::make_shared<SpotLight>(v->Handle(), pos, dir, range, att0, att1, att2, umbra,
                                                        penumbra, diffuse, specular, ambient));
        r = v->lights.back().get();
        host::Touched(v, host::TOUCHED_LIGHTS);
    }
    HOST_TRACE("AddSpotLight", NameOf(vessel),
               {Vec(pos), Vec(dir), range, att0, att1, att2, umbra, penumbra, ColJson(diffuse), ColJson(specular),
                ColJson(ambient)},
               LightRef(v, r));
    return r;
}

DWORD VESSEL::LightEmitterCount() const {
    // Live returns the pointer it was given, so vessel can be used directly once the test has
    // passed.
    DWORD r = Live(vessel) ? (DWORD)vessel->lights.size() : 0;
    HOST_TRACE("LightEmitterCount", NameOf(vessel), json::array(), r);
    return r;
}

const LightEmitter *VESSEL::GetLightEmitter(DWORD i) const {
    Vessel *v = Live(vessel);
    // An index at or past the end gives null: with two lights, i = 2 fails. The null test on v has
    // to come first, as the size is read through it.
    const LightEmitter *r = v && i < v->lights.size() ? v->lights[i].get() : nullptr;
    HOST_TRACE("GetLightEmitter", NameOf(vessel), {i}, LightRef(v, r));
    return r;
}

bool VESSEL::DelLightEmitter(LightEmitter *le) const {
    Vessel *v = Live(vessel);
    // The reference is taken while the emitter is still listed. Null covers a vanished vessel as
    // well as an unknown emitter, so v is known to be non-null after the early return.
    json ref = LightRef(v, le);
    HOST_TRACE("DelLightEmitter", NameOf(vessel), {ref}, !ref.is_null());
    if (ref.is_null()) return false;
    // Drops the vessel's hold on the emitter and moves later entries down by one. The caller
    // should treat le as dangling from here on.
    v->lights.erase(v->lights.begin() + ref.get<int>());
    host::Touched(v, host::TOUCHED_LIGHTS);
    return true;
}

void VESSEL::ClearLightEmitters() const {
    HOST_TRACE("ClearLightEmitters", NameOf(vessel), json::array());
    if (Vessel *v = Live(vessel)) {
        // Releases the vessel's hold on all its emitters at once, so pointers handed out earlier
        // must not be used again. The change is announced even if the list was already empty.
        v->lights.clear();
        host::Touched(v, host::TOUCHED_LIGHTS);
    }
}

// ---------------------------------------------------------------------------
// Light emitters (host-owned)

// Position, direction and intensity are read through pointers; the host binds
// them to the emitter's own copies (an emitter is never copied: the vessel
// holds it by pointer).
LightEmitter::LightEmitter()
    : ltype(LT_NONE), visibility(VIS_EXTERNAL), hRef(nullptr), active(false), col_diff{1, 1, 1, 0},
      col_spec{1, 1, 1, 0}, col_ambi{0, 0, 0, 0}, intens(&lintens), lintens(1.0), pos(&lpos), dir(&ldir),
      lpos(_V(0, 0, 0)), ldir(_V(0, 0, 1)) {}

// The pointers are bound to the emitter's own fields, so a derived constructor need only write the
// local copy for the getters to see it, as PointLight does with lpos and SpotLight with ldir. The
// emitter starts inactive, with intensity 1 and pointing along +z.
LightEmitter::LightEmitter(COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient)
    : ltype(LT_NONE), visibility(VIS_EXTERNAL), hRef(nullptr), active(false), col_diff(diffuse),
      col_spec(specular), col_ambi(ambient), intens(&lintens), lintens(1.0), pos(&lpos), dir(&ldir),
      lpos(_V(0, 0, 0)), ldir(_V(0, 0, 1)) {}

VECTOR3 LightEmitter::GetDirection() const { return *dir; }
double LightEmitter::GetIntensity() const { return *intens; }
bool LightEmitter::IsActive() const { return active; }

// Falls back to the name of the current vessel when the handle leads to no vessel, so that the
// trace line still has an owner.
static const char *OwnerName(OBJHANDLE h) {
    Vessel *v = host::VesselOf(h);
    return v ? v->Name() : host::CurrentVesselName();
}

void LightEmitter::SetPosition(const VECTOR3 &p) {
    HOST_TRACE("LightEmitter::SetPosition", OwnerName(hRef), {Vec(p)});
    if (host::Finite3(p)) {
        lpos = p;
        // Binding the pointer again makes the new value count even if pos had been directed
        // elsewhere in the meantime.
        pos = &lpos;
    } else {
        // The old position stays. The result of Finite is dropped: the outcome is already known,
        // and the call is made for its effect alone.
        host::Finite("LightEmitter::SetPosition", host::VesselOf(hRef), {p.x, p.y, p.z});
    }
}

void LightEmitter::SetDirection(const VECTOR3 &d) {
    HOST_TRACE("LightEmitter::SetDirection", OwnerName(hRef), {Vec(d)});
    if (host::Finite3(d)) {
        ldir = d;
        dir = &ldir;
    } else {
        host::Finite("LightEmitter::SetDirection", host::VesselOf(hRef), {d.x, d.y, d.z});
    }
}

void LightEmitter::SetIntensity(double in) {
    HOST_TRACE("LightEmitter::SetIntensity", OwnerName(hRef), {in});
    // A value that fails the check leaves both the number and the pointer as they were. No range
    // is enforced on one that passes.
    if (host::Finite("LightEmitter::SetIntensity", host::VesselOf(hRef), {in})) {
        lintens = in;
        intens = &lintens;
    }
}

void LightEmitter::Activate(bool act) {
    // Every call is the module's and is traced; the visual hears only of changes.
    HOST_TRACE("LightEmitter::Activate", OwnerName(hRef), {act});
    // A new point or spot light is already active, so Activate(true) straight after AddPointLight
    // ends here and marks nothing as touched.
    if (act == active) return;
    active = act;
    host::Touched(host::VesselOf(hRef), host::TOUCHED_LIGHTS);
}

void LightEmitter::SetVisibility(VISIBILITY vis) {
    HOST_TRACE("LightEmitter::SetVisibility", OwnerName(hRef), {(int)vis});
    visibility = vis;
}

// Spot lights inherit this setter, so their calls are traced under the PointLight name too.
void PointLight::SetRange(double _range) {
    HOST_TRACE("PointLight::SetRange", OwnerName(hRef), {_range});
    if (host::Finite("PointLight::SetRange", host::VesselOf(hRef), {_range})) range = _range;
}

void PointLight::SetAttenuation(double att0, double att1, double att2) {
    HOST_TRACE("PointLight::SetAttenuation", OwnerName(hRef), {att0, att1, att2});
    // The three coefficients are checked together: one bad value leaves the whole old set in place
    // rather than a mix of old and new.
    if (host::Finite("PointLight::SetAttenuation", host::VesselOf(hRef), {att0, att1, att2})) {
        att[0] = att0;
        att[1] = att1;
        att[2] = att2;
    }
}

void SpotLight::SetAperture(double _umbra, double _penumbra) {
    HOST_TRACE("SpotLight::SetAperture", OwnerName(hRef), {_umbra, _penumbra});
    // Both angles are accepted or refused as a pair.
    if (host::Finite("SpotLight::SetAperture", host::VesselOf(hRef), {_umbra, _penumbra})) {
        umbra = _umbra;
        penumbra = _penumbra;
    }
}

// The base constructor leaves the type at LT_NONE, no owner and the light off; the body then fills
// these in. It writes the fields directly instead of calling the setters, so creation adds no
// setter lines to the trace.
PointLight::PointLight(OBJHANDLE hObj, const VECTOR3 &_pos, double _range, double att0, double att1, double att2,
                       COLOUR4 diffuse, COLOUR4 specular, COLOUR4 ambient)
    : LightEmitter(diffuse, specular, ambient), range(_range) {
    ltype = LT_POINT;
    // The setters reach the owning vessel through this handle, both for the trace name and for
    // Touched.
    hRef = hObj;
    lpos = _pos;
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
    // The PointLight constructor has already run and set LT_POINT, so the type has to be
    // overwritten here.
    ltype = LT_SPOT;
    ldir = _dir;
}
