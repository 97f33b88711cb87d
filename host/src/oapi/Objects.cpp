// The oapi* free functions of the host for objects and vessels, time and the
// log, traced with the current vessel's name.
// The SDK declares some results const-qualified (const OBJHANDLE, const MESHHANDLE).
#pragma GCC diagnostic ignored "-Wignored-qualifiers"

#include "world/Internal.h"
#include "session/Session.h"
#include "session/context.h"
#include "trace/trace.h"
#include "world/Frames.h"
#include "world/Sun.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <utility>

using host::trace::Text;
using host::trace::Vec;
using host::trace::VecJson;
using nlohmann::json;

namespace {

// Answers modules about vessels, the Sun and the Earth, creates and deletes vessels, and serves
// the time and the log. A handle may stand for a vessel or a body, and the helpers here sort out
// which, giving null or false for one they do not know. Most calls work out the answer from the
// host's state, store it only if the handle and the output pointer hold, and then trace it, so a
// failed query leaves the caller's output as it was.
json ObjJson(OBJHANDLE h) {
    if (Vessel *v = host::VesselOf(h)) return v->name;
    if (h == host::SunHandle()) return "Sun";
    if (h == host::EarthHandle()) return "Earth";
    return nullptr;
}

const char *Cur() { return host::CurrentVesselName(); }

// name is word in any letter case. The spelling of word itself, the one
// modules use, is told in a few compares (never reading past either end).
template <size_t N, size_t... I>
bool SameText(const char *name, const char (&word)[N], std::index_sequence<I...>) {
    // The fold stops at the first difference. N counts the closing zero byte, so "Sunny" fails
    // against "Sun" at the fourth compare, and "Su" fails at its own zero byte.
    return ((name[I] == word[I]) && ...);
}
template <size_t N>
bool NameIs(const char *name, const char (&word)[N]) {
    // Only a name spelled differently, such as "sUN", or a different name goes on to the slower
    // compare that folds letters.
    return SameText(name, word, std::make_index_sequence<N>()) || host::IEqualsText(name, word);
}

// Finds the global position of a vessel or body. On false p is not set, so callers must test the
// result before they use it.
bool ObjPos(OBJHANDLE h, VECTOR3 &p) {
    // The bodies' handles are never a vessel's. The Sun's place is asked for
    // on every step (the floodlights' sun test) and needs no call.
    if (h == host::SunHandle()) {
        p = host::world::SunGlobalPos(host::Mjd());
        return true;
    }
    // The Sun has been dealt with above, so this serves the remaining bodies.
    if (host::IsBodyHandle(h)) {
        p = host::BodyGlobalPos(h);
        return true;
    }
    if (Vessel *v = host::VesselOf(h)) {
        p = host::GlobalPos(v);
        return true;
    }
    return false;
}

// Knows the same vessels, Earth and Sun as ObjPos, in another order. R turns the object's own axes
// into global ones and is not set on false.
bool ObjRot(OBJHANDLE h, MATRIX3 &R) {
    if (Vessel *v = host::VesselOf(h)) {
        R = host::GlobalRot(v);
        return true;
    }
    if (h == host::EarthHandle()) {
        R = host::world::EarthRotation(host::Mjd());
        return true;
    }
    if (h == host::SunHandle()) {
        // With the identity, the Sun's own axes are the global ones, so conversions to its frame
        // only shift the origin.
        R = identity();
        return true;
    }
    return false;
}

}  // namespace

// Objects and vessels -------------------------------------------------------

OBJHANDLE oapiGetVesselByName(char *name) {
    Vessel *v = name ? host::FindVesselByName(name) : nullptr;
    OBJHANDLE r = v ? v->Handle() : nullptr;
    HOST_TRACE("oapiGetVesselByName", Cur(), {Text(name)}, ObjJson(r));
    return r;
}

OBJHANDLE oapiGetVesselByIndex(int index) {
    Vessel *v = host::VesselAtIndex(index);
    OBJHANDLE r = v ? v->Handle() : nullptr;
    HOST_TRACE("oapiGetVesselByIndex", Cur(), {index}, ObjJson(r));
    return r;
}

DWORD oapiGetVesselCount() {
    DWORD n = (DWORD)host::VesselCount();
    HOST_TRACE("oapiGetVesselCount", Cur(), json::array(), n);
    return n;
}

OBJHANDLE oapiGetObjectByName(char *name) {
    OBJHANDLE r = nullptr;
    // Without a session nothing is found. The Sun is asked for on every step
    // (the floodlights' sun test): its test reads the session in place.
    if (const host::Session *s = host::g_session; s && name) {
        // The body names are tested before the vessels, so a vessel called "Sun" or "Earth" is not
        // found here. If sunNamed is off, "Sun" gives null and does not fall through to the vessel
        // search.
        if (NameIs(name, "Sun"))
            r = s->sunNamed ? host::SunHandle() : nullptr;
        else if (NameIs(name, "Earth"))
            r = host::EarthHandle();
        else if (Vessel *v = host::FindVesselByName(name))
            r = v->Handle();
    }
    HOST_TRACE("oapiGetObjectByName", Cur(), {Text(name)}, ObjJson(r));
    return r;
}

bool oapiIsVessel(OBJHANDLE hVessel) {
    bool r = host::IsVesselHandle(hVessel);
    HOST_TRACE("oapiIsVessel", Cur(), {ObjJson(hVessel)}, r);
    return r;
}

VESSEL *oapiGetVesselInterface(OBJHANDLE hVessel) {
    Vessel *v = host::VesselOf(hVessel);
    VESSEL *r = v ? v->iface : nullptr;
    // A non-null interface implies a non-null v, so reading the name here is in order.
    HOST_TRACE("oapiGetVesselInterface", Cur(), {ObjJson(hVessel)}, r ? json(v->name) : json(nullptr));
    return r;
}

VESSELSTATUS2 host::StatusFromLegacy(const VESSELSTATUS &status) {
    VESSELSTATUS2 st;
    // Fields not set below, flag among them, must read as zero rather than as leftover stack
    // bytes.
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    st.rbody = status.rbody;
    st.status = status.status;
    st.rpos = status.rpos;
    st.rvel = status.rvel;
    st.vrot = status.vrot;
    st.arot = status.arot;
    // Set by hand because the zeroing above would leave 0 here.
    st.port = -1;
    // For another status vdata is not read, and the surface fields stay zero.
    if (status.status == 1) {
        // The legacy record carries longitude, latitude and heading in vdata[0].
        st.surf_lng = status.vdata[0].x;
        st.surf_lat = status.vdata[0].y;
        st.surf_hdg = status.vdata[0].z;
        // Replaces the x copied from the legacy record, so it has to come after that copy; y and z
        // stay as copied.
        st.arot.x = 10;
    }
    // Not taken over: fuel and engine levels (the stand-in has no propellant or
    // thrusters), base and port (a docked start needs a base the stand-in cannot
    // resolve), and the other vdata/fdata/flag entries, which carry nothing for these.
    return st;
}

OBJHANDLE oapiCreateVessel(const char *name, const char *classname, const VESSELSTATUS &status) {
    // The legacy record comes by reference, so a status is passed on in every case, whereas
    // oapiCreateVesselEx may pass none.
    VESSELSTATUS2 st = host::StatusFromLegacy(status);
    std::string why;
    Vessel *v = (name && classname) ? host::CreateRuntimeVessel(name, classname, &st, &why) : nullptr;
    OBJHANDLE r = v ? v->Handle() : nullptr;
    HOST_TRACE("oapiCreateVessel", Cur(), {Text(name), Text(classname), {{"status", status.status}}}, ObjJson(r));
    return r;
}

OBJHANDLE oapiCreateVesselEx(const char *name, const char *classname, const void *status) {
    const VESSELSTATUS2 *st = static_cast<const VESSELSTATUS2 *>(status);
    json args;
    // The argument list is costly to build, so it is put together only while tracing is on. A null
    // status is traced as null.
    if (host::trace::On()) {
        json sj = nullptr;
        if (st)
            sj = {{"version", st->version}, {"flag", st->flag},       {"rbody", ObjJson(st->rbody)},
                  {"status", st->status},   {"arot", VecJson(st->arot)},  {"vrot", VecJson(st->vrot)},
                  {"surf_lng", st->surf_lng}, {"surf_lat", st->surf_lat}, {"surf_hdg", st->surf_hdg}};
        args = {Text(name).ToJson(), Text(classname).ToJson(), sj};
    }
    Vessel *v = nullptr;
    std::string why;
    // Both names are required, and a status record, if given, must say version 2. A null status is
    // allowed and handed on as it is. Refused calls are logged and return null.
    if (!name || !classname) {
        host::Log("Warning: oapiCreateVesselEx without a name or a class");
    } else if (st && st->version != 2) {
        host::Logf("Warning: oapiCreateVesselEx(%s): status record of version %u (only 2 is supported)", name,
                   (unsigned)st->version);
    } else {
        v = host::CreateRuntimeVessel(name, classname, st, &why);
    }
    OBJHANDLE r = v ? v->Handle() : nullptr;
    HOST_TRACE("oapiCreateVesselEx", Cur(), args, ObjJson(r));
    return r;
}

bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget) {
    Vessel *v = host::VesselOf(hVessel);
    // A handle that is no vessel gives false without any request being made.
    bool r = v && host::RequestDelete(v, hAlternativeCameraTarget);
    HOST_TRACE("oapiDeleteVessel", Cur(), {ObjJson(hVessel), ObjJson(hAlternativeCameraTarget)}, r);
    return r;
}

void oapiGetObjectName(OBJHANDLE hObj, char *name, int n) {
    json nm = ObjJson(hObj);
    if (name && n > 0) {
        // An unknown object yields an empty name rather than an untouched buffer.
        std::string s = nm.is_string() ? nm.get<std::string>() : "";
        // n counts the closing zero: "Earth" with n = 4 becomes "Ear". strncpy adds no zero when
        // it cuts the text, so the next line sets it. The trace still shows the full name.
        std::strncpy(name, s.c_str(), (size_t)n - 1);
        name[n - 1] = 0;
    }
    HOST_TRACE("oapiGetObjectName", Cur(), {nm, n}, nm);
}

OBJHANDLE oapiGetFocusObject() {
    Vessel *f = host::FocusVessel();
    OBJHANDLE r = f ? f->Handle() : nullptr;
    HOST_TRACE("oapiGetFocusObject", Cur(), json::array(), ObjJson(r));
    return r;
}

OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel) {
    // The old focus is read before the switch, since it is the return value and would be lost
    // afterwards. Null can mean that the switch failed or that nothing had the focus before.
    Vessel *old = host::FocusVessel();
    OBJHANDLE prev = old ? old->Handle() : nullptr;
    Vessel *v = host::VesselOf(hVessel);
    bool ok = v && host::SetFocusVessel(v);
    OBJHANDLE r = ok ? prev : nullptr;
    HOST_TRACE("oapiSetFocusObject", Cur(), {ObjJson(hVessel)}, ObjJson(r));
    return r;
}

void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3 *pos) {
    VECTOR3 p;
    // p holds a value only if ok, so the trace below reads it only then.
    bool ok = ObjPos(hObj, p);
    if (ok && pos) *pos = p;
    HOST_TRACE("oapiGetGlobalPos", Cur(), {ObjJson(hObj)}, ok && pos ? Vec(p) : json(nullptr));
}

// The object's frame -> global rotation: a vessel's, the Earth's planet
// frame (the same rotation its landed vessels stand on), the Sun's identity.
void oapiGetRotationMatrix(OBJHANDLE hObj, MATRIX3 *mat) {
    MATRIX3 R;
    bool ok = ObjRot(hObj, R);
    if (ok && mat) *mat = R;
    HOST_TRACE("oapiGetRotationMatrix", Cur(), {ObjJson(hObj)},
               ok && mat ? json::array({json::array({R.m11, R.m12, R.m13}), json::array({R.m21, R.m22, R.m23}),
                                        json::array({R.m31, R.m32, R.m33})})
                         : json(nullptr));
}

void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3 *vel) {
    bool ok = host::IsVesselHandle(hObj) || host::IsBodyHandle(hObj);
    // Motion is not simulated: everything is taken at rest.
    if (ok && vel) *vel = _V(0, 0, 0);
    // Reads *vel back only when it was just set, so an unknown handle or a null pointer is traced
    // as null.
    HOST_TRACE("oapiGetGlobalVel", Cur(), {ObjJson(hObj)}, ok && vel ? Vec(*vel) : json(nullptr));
}

void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3 *pos) {
    VECTOR3 a, b;
    bool ok = ObjPos(hObj, a) && ObjPos(hRef, b);
    // Points from hRef to hObj along the global axes, not turned into hRef's frame: an object at
    // (5,0,0) seen from (2,0,0) gives (3,0,0).
    if (ok && pos) *pos = a - b;
    HOST_TRACE("oapiGetRelativePos", Cur(), {ObjJson(hObj), ObjJson(hRef)}, ok && pos ? Vec(a - b) : json(nullptr));
}

void oapiGlobalToLocal(OBJHANDLE hObj, const VECTOR3 *glob, VECTOR3 *loc) {
    VECTOR3 p;
    MATRIX3 R;
    // Pointers are tested before they are followed, and a NaN or infinite input is refused, which
    // leaves loc unchanged.
    bool ok = glob && loc && host::Finite3(*glob) && ObjPos(hObj, p) && ObjRot(hObj, R);
    // The reverse of oapiLocalToGlobal: first take off the position, then turn back with the
    // transpose, which is a rotation's inverse. For an object at (10,0,0) whose x axis points
    // along global y, (10,1,0) becomes (1,0,0).
    if (ok) *loc = tmul(R, *glob - p);
    HOST_TRACE("oapiGlobalToLocal", Cur(), {ObjJson(hObj), glob ? Vec(*glob) : json(nullptr)},
               ok ? Vec(*loc) : json(nullptr));
}

void oapiLocalToGlobal(OBJHANDLE hObj, const VECTOR3 *loc, VECTOR3 *glob) {
    VECTOR3 p;
    MATRIX3 R;
    bool ok = glob && loc && host::Finite3(*loc) && ObjPos(hObj, p) && ObjRot(hObj, R);
    // Rotation comes first and the shift second; swapped, the object's position would be turned as
    // well. With the object of the example above, (1,0,0) becomes (0,1,0) and then (10,1,0).
    if (ok) *glob = mul(R, *loc) + p;
    HOST_TRACE("oapiLocalToGlobal", Cur(), {ObjJson(hObj), loc ? Vec(*loc) : json(nullptr)},
               ok ? Vec(*glob) : json(nullptr));
}

double oapiGetSize(OBJHANDLE hObj) {
    // Stays 0 for a handle that is neither a vessel, the Earth nor the Sun.
    double r = 0;
    if (Vessel *v = host::VesselOf(hObj)) r = v->size;
    else if (hObj == host::EarthHandle()) r = host::world::kEarthRadius;
    else if (hObj == host::SunHandle()) r = 6.96e8;
    HOST_TRACE("oapiGetSize", Cur(), {ObjJson(hObj)}, r);
    return r;
}

// Time ---------------------------------------------------------------------

double oapiGetSimTime() {
    double r = host::CurrentSimTime();
    HOST_TRACE("oapiGetSimTime", Cur(), json::array(), r);
    return r;
}

double oapiGetSimStep() {
    double r = host::SimStep();
    HOST_TRACE("oapiGetSimStep", Cur(), json::array(), r);
    return r;
}

double oapiGetSimMJD() {
    double r = host::Mjd();
    HOST_TRACE("oapiGetSimMJD", Cur(), json::array(), r);
    return r;
}

double oapiGetSysMJD() {
    // The computer's clock, not the simulation's. Unix time starts at MJD 40587 and a day has
    // 86400 seconds, so a clock value of 43200 gives 40587.5. The resolution is one second.
    double r = 40587.0 + (double)std::time(nullptr) / 86400.0;
    HOST_TRACE("oapiGetSysMJD", Cur(), json::array(), r);
    return r;
}

// Log ----------------------------------------------------------------------

void oapiWriteLog(char *line) {
    HOST_TRACE("oapiWriteLog", Cur(), {Text(line)});
    // A null line is logged as an empty one.
    host::Log(line ? line : "");
}

void oapiWriteLogV(const char *format, ...) {
    // Zeroed so that a null format logs empty text.
    char buf[4096] = {0};
    if (format) {
        va_list ap;
        va_start(ap, format);
        // Longer text is cut to 4095 characters plus the closing zero.
        std::vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
    }
    // The format goes in as the argument and the finished text as the result; the variable
    // arguments are not listed by themselves.
    HOST_TRACE("oapiWriteLogV", Cur(), {Text(format)}, std::string(buf));
    host::Log(buf);
}
