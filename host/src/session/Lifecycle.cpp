// The vessel life cycle (class set-up, creation, destruction) and the step loop.
#include "session/Session.h"

#include "trace/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {

// ---------------------------------------------------------------------------
// The vessel life cycle

// Class file, module, ovcInit, clbkSetClassCaps and the generic class keys.
void InitVessel(Vessel *v) {
    Session &s = *g_session;
    std::string why;
    v->configPath = ClassConfigFile(s.root, v->className, &why);
    File *cfg = NewFile(File::IN);
    cfg->mode = FILE_IN;
    if (v->configPath.empty()) {
        Logf("Warning: vessel %s: class \"%s\": %s; kept as a plain vessel", v->Name(), v->className.c_str(),
             why.c_str());
    } else {
        cfg->path = v->configPath;
        cfg->exists = ReadLines(v->configPath, cfg->lines);
        std::string moduleName;
        if (!FindItem(cfg, "Module", moduleName)) {
            Logf("Warning: vessel %s: class \"%s\" names no module; kept as a plain vessel", v->Name(),
                 v->className.c_str());
        } else if (Module *m = LoadModule(v->name, moduleName)) {
            VESSEL *iface = nullptr;
            if (m->ovcInit) {
                CallScope scope(v);
                iface = m->ovcInit(v->Handle(), 1);
            }
            if (!iface) {
                Logf("Warning: vessel %s: module %s gave no vessel interface (ovcInit %s); kept as a plain vessel",
                     v->Name(), m->path.c_str(), m->ovcInit ? "returned null" : "missing");
                ReleaseModule(m);
            } else {
                v->module = m;
                v->iface = iface;
                if (iface->Version() >= 1) {
                    v->callbacks = static_cast<VESSEL2 *>(iface);
                    v->ownPreStep = HasOwnPreStep(v->callbacks);
                    if (v->ownPreStep) s.anyOwnPreStep = true;
                }
            }
        }
    }
    File keys = *cfg;  // the module may close the handle it is given
    if (VESSEL2 *cb = Callbacks(v)) {
        CallScope scope(v);
        cb->clbkSetClassCaps(cfg);
    }
    FreeFile(cfg);
    // The class file's generic keys override what the module set.
    if (keys.exists) ReadGenericKeys(v, &keys);
}

VESSELSTATUS2 LoaderStatus() {
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    st.flag = VS_FUELRESET | VS_FUELLIST | VS_THRUSTRESET | VS_THRUSTLIST | VS_DOCKINFOLIST;
    st.port = -1;
    return st;
}

void PostCreation(Vessel *v) {
    if (VESSEL2 *cb = Callbacks(v)) {
        CallScope scope(v);
        cb->clbkPostCreation();
    }
}

static std::string CheckNewName(const std::string &name) {
    if (name.empty()) return "an empty vessel name";
    if (name.find_first_of(" \t:") != std::string::npos) return "a vessel name with a blank or ':'";
    if (name.size() > 255) return "a vessel name longer than 255 characters";
    if (FindVesselByName(name)) return "a vessel named \"" + name + "\" exists already";
    return "";
}

Vessel *CreateRuntimeVessel(const std::string &name, const std::string &className, const VESSELSTATUS2 *st,
                            std::string *why) {
    if (!g_session) return nullptr;
    std::string bad = CheckNewName(name);
    std::string cwhy;
    if (bad.empty() && ClassConfigFile(g_session->root, className, &cwhy).empty())
        bad = "class \"" + className + "\": " + cwhy;
    if (bad.empty() && st) {
        const VESSELSTATUS2 &s = *st;
        if (!std::isfinite(s.surf_lng) || !std::isfinite(s.surf_lat) || !std::isfinite(s.surf_hdg) ||
            !Finite3(s.rpos) || !Finite3(s.rvel) || !Finite3(s.arot) || !Finite3(s.vrot))
            bad = "a status record with a value that is not a finite number";
    }
    if (!bad.empty()) {
        Logf("Warning: vessel %s not created: %s", name.c_str(), bad.c_str());
        if (why) *why = bad;
        return nullptr;
    }
    Vessel *v = NewRecord(name, className);
    InitVessel(v);
    VESSELSTATUS2 rec = st ? *st : LoaderStatus();
    if (VESSEL2 *cb = Callbacks(v)) {
        CallScope scope(v);
        cb->clbkSetStateEx(&rec);
    } else {
        ApplyStatus(v, rec);
    }
    v->created = true;
    PostCreation(v);
    return v;
}

void DestroyVessel(Vessel *v) {
    Session &s = *g_session;
    // A vessel whose module deletes it again from its own exit code goes once.
    if (!v->alive || v->dying) return;
    v->dying = true;
    DetachAll(v);
    Vessel *newFocus = nullptr;
    if (s.focus == v) {
        s.focus = nullptr;
        Vessel *alt = VesselOf(v->altFocus);
        if (alt && alt != v && alt->enableFocus && !alt->deletePending) newFocus = alt;
        for (Vessel *o : s.order)
            if (!newFocus && o != v && o->alive && o->enableFocus && !o->deletePending) newFocus = o;
    }
    Module *m = v->module;
    if (v->iface && m && m->ovcExit) {
        CallScope scope(v);
        m->ovcExit(v->iface);
    }
    v->iface = nullptr;
    v->callbacks = nullptr;
    v->module = nullptr;
    // Unregister and empty the record; it stays allocated for stale VESSEL objects.
    UnregisterToken(v->id);
    auto it = s.byName.find(Lower(v->name));
    if (it != s.byName.end() && it->second == v) s.byName.erase(it);
    // Sessions end newest first, so the vessel is usually the last one.
    if (!s.order.empty() && s.order.back() == v)
        s.order.pop_back();
    else
        s.order.erase(std::find(s.order.begin(), s.order.end(), v));
    for (auto &a : v->toParent) UnregisterAttachment(a.get());
    for (auto &a : v->toChild) UnregisterAttachment(a.get());
    for (auto &an : v->anims)
        for (auto &c : an.comps) UnregisterComponent(c.get());
    v->toParent.clear();
    v->toChild.clear();
    v->anims.clear();
    v->meshes.clear();
    v->lights.clear();
    v->alive = false;
    s.listChanges.emplace_back(v, false);
    WorldMoved();
    ReleaseModule(m);
    // The focus moves on to another vessel, which hears of it (the old one is gone).
    if (newFocus && !s.shuttingDown) {
        s.focus = newFocus;
        if (VESSEL2 *cb = Callbacks(newFocus)) {
            CallScope scope(newFocus);
            cb->clbkFocusChanged(true, newFocus->Handle(), nullptr);
        }
    } else if (newFocus) {
        s.focus = newFocus;
    }
}

}  // namespace host

// ---------------------------------------------------------------------------
// The step loop

namespace hostsim {

using host::Session;

void Host::Step(double dt) {
    Session &s = impl->session;
    if (!std::isfinite(dt) || dt < 0) throw Error("step length must be a finite number not below 0");
    if (!host::DateInRange(s.mjd0 + (s.simt + dt) / 86400.0)) {
        char msg[200];
        std::snprintf(msg, sizeof msg,
                      "a step of %g s would take the date past MJD %g (the host keeps its clock within %g days of MJD 0, "
                      "where a save can be loaded back)",
                      dt, s.mjd0 + (s.simt + dt) / 86400.0, host::kClockDays);
        throw Error(msg);
    }
    s.simStarted = true;
    s.simdt = dt;
    s.simt += dt;
    host::trace::SetTime(s.simt);
    double mjd = host::Mjd();
    // Vessels made during the step start next step. The list's memory is
    // kept from one step to the next.
    std::vector<Vessel *> now;
    now.swap(s.stepList);
    now.assign(s.order.begin(), s.order.end());
    // The current vessel while its callback runs, in one place on the
    // current-vessel stack held for the whole loop (a callback's own scopes
    // come and go above it). During the step deletions wait for its end, so
    // leaving a callback has nothing else to do.
    struct Current {
        std::vector<Vessel *> &calls;
        size_t at;
        explicit Current(std::vector<Vessel *> &c) : calls(c), at(c.size()) { calls.push_back(nullptr); }
        ~Current() { calls.pop_back(); }
        void Set(Vessel *v) { calls[at] = v; }
    };
    s.inStep = true;
    {
        host::StepEarth earth(mjd);
        Current current(s.calls);
        // Most vessels keep VESSEL2's empty clbkPreStep: it is not called.
        if (s.anyOwnPreStep)
            for (Vessel *v : now)
                if (v->ownPreStep)
                    if (VESSEL2 *cb = host::Callbacks(v)) {
                        current.Set(v);
                        cb->clbkPreStep(s.simt, dt, mjd);
                    }
        for (Vessel *v : now)
            if (VESSEL2 *cb = host::Callbacks(v)) {
                current.Set(v);
                cb->clbkPostStep(s.simt, dt, mjd);
            }
    }
    s.inStep = false;
    now.swap(s.stepList);
    host::FlushDeletions();
}

}  // namespace hostsim
