// The stand-in host's session: vessel registry, module loading, the vessel
// life cycle, scenario load and save, the step loop, and hostsim::Host.
//
// Design
// - One Session (g_session) per hostsim::Host; the host API is free functions
//   and VESSEL methods that reach it through that pointer.
// - A vessel is a ::Vessel record owned by the session. Handles are tokens
//   (a counter, never reused) looked up in a hash map, so a stale handle is
//   never dereferenced. Records of deleted vessels stay allocated (dead,
//   emptied), so a module's VESSEL object that outlives its vessel still
//   reads valid memory; every VESSEL method checks `alive`. Names are found
//   through a hash of the lower-cased name.
// - Attachment and animation-component handles are tokens too.
// - Poses are not stored globally: a landed vessel is held in the rotating
//   planet frame, a free one relative to its body, a child by its attachment
//   points; GlobalPos/GlobalRot work the pose out from the root down on every
//   request, so children follow their parents at once, whoever moves them.
// - Scenario text is parsed first (Scenario.cpp) and checked before any vessel
//   exists. Blocks the host does not interpret are written back as read; so
//   are the lines of vessels without a module. A module vessel's default
//   lines that the stand-in does not simulate are kept by slot and written
//   back in their place (Scenario.cpp).
// - Calls from module code are traced at the API boundary (VesselApi.cpp,
//   Oapi.cpp); the host itself only uses the internal functions, so its own
//   work never shows in the trace. The current-vessel stack names the vessel
//   whose code runs, for free functions.
// - Vessels deleted from module code (oapiDeleteVessel) go at the end of the
//   step, or when the outermost call into module code returns.
#include "Host.h"

#include "Internal.h"
#include "Scenario.h"
#include "context.h"
#include "trace.h"
#include "ui/HostUi.h"
#include "world/Frames.h"
#include "world/Sun.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <ctime>
#include <deque>
#include <fstream>
#include <ostream>
#include <sstream>
#include <unordered_set>

namespace host {

struct Session {
    std::string root;
    std::vector<std::string> log;
    std::ostream *logOut = nullptr;
    bool simStarted = false;

    double simt = 0, simdt = 0, mjd0 = 51544.5;

    std::deque<std::unique_ptr<Vessel>> records;  // every record ever made
    std::vector<Vessel *> order;                  // live vessels, creation order
    std::unordered_map<std::uintptr_t, Vessel *> byId;
    std::unordered_map<std::string, Vessel *> byName;  // lower-cased name
    std::map<std::string, std::unique_ptr<Module>> modules;  // by library path
    std::unordered_map<std::uintptr_t, Attachment *> atts;
    std::unordered_map<std::uintptr_t, AnimComponent *> comps;
    std::uintptr_t nextToken = 0x1000;

    Vessel *focus = nullptr;
    std::vector<Vessel *> calls;  // current-vessel stack
    bool inStep = false, loading = false, shuttingDown = false;
    std::vector<Vessel *> pendingDelete;

    ScnDoc doc;
    std::string scnPath;
};

Session *g_session = nullptr;

// ---------------------------------------------------------------------------
// Logging and context

void LogLine(const std::string &line) {
    if (!g_session) return;
    g_session->log.push_back(line);
    if (g_session->logOut) *g_session->logOut << line << '\n' << std::flush;
}

void Log(const std::string &line) { LogLine(line); }

void Logf(const char *fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    LogLine(buf);
}

bool Finite(const char *call, const Vessel *v, std::initializer_list<double> values) {
    for (double d : values)
        if (!std::isfinite(d)) {
            Logf("Warning: %s%s%s: a value that is not a finite number was refused", v ? v->name.c_str() : "",
                 v ? ": " : "", call);
            return false;
        }
    return true;
}

const char *CurrentVesselName() {
    if (!g_session || g_session->calls.empty() || !g_session->calls.back()) return nullptr;
    return g_session->calls.back()->name.c_str();
}

double CurrentSimTime() { return g_session ? g_session->simt : 0.0; }

const std::string &RootDir() {
    static const std::string none;
    return g_session ? g_session->root : none;
}

double Mjd() { return g_session ? g_session->mjd0 + g_session->simt / 86400.0 : 51544.5; }
double SimStep() { return g_session ? g_session->simdt : 0.0; }

static void FlushDeletions();

CallScope::CallScope(Vessel *v) {
    if (g_session) g_session->calls.push_back(v);
}
CallScope::~CallScope() {
    if (!g_session) return;
    g_session->calls.pop_back();
    if (g_session->calls.empty() && !g_session->inStep && !g_session->loading) FlushDeletions();
}
bool InCallback() { return g_session && !g_session->calls.empty(); }

VesselScope::VesselScope(void *hVessel) {
    if (g_session) g_session->calls.push_back(VesselOf(hVessel));
}
VesselScope::~VesselScope() {
    if (!g_session) return;
    g_session->calls.pop_back();
    if (g_session->calls.empty() && !g_session->inStep && !g_session->loading) FlushDeletions();
}

// ---------------------------------------------------------------------------
// Registry

static const std::uintptr_t kSunToken = 1, kEarthToken = 2;

OBJHANDLE SunHandle() { return reinterpret_cast<OBJHANDLE>(kSunToken); }
OBJHANDLE EarthHandle() { return reinterpret_cast<OBJHANDLE>(kEarthToken); }
bool IsBodyHandle(OBJHANDLE h) { return h == SunHandle() || h == EarthHandle(); }

std::uintptr_t NewToken() { return g_session ? g_session->nextToken++ : 0; }

Vessel *VesselOf(OBJHANDLE h) {
    if (!g_session || !h) return nullptr;
    auto it = g_session->byId.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_session->byId.end() ? nullptr : it->second;
}

bool IsVesselHandle(OBJHANDLE h) { return VesselOf(h) != nullptr; }

Vessel *FindVesselByName(const std::string &name) {
    if (!g_session) return nullptr;
    auto it = g_session->byName.find(Lower(name));
    return it == g_session->byName.end() ? nullptr : it->second;
}

Attachment *AttachmentOf(ATTACHMENTHANDLE h) {
    if (!g_session || !h) return nullptr;
    auto it = g_session->atts.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_session->atts.end() ? nullptr : it->second;
}

AnimComponent *ComponentOf(ANIMATIONCOMPONENT_HANDLE h) {
    if (!g_session || !h) return nullptr;
    auto it = g_session->comps.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_session->comps.end() ? nullptr : it->second;
}

void RegisterAttachment(Attachment *a) {
    if (!g_session) return;
    a->token = NewToken();
    g_session->atts[a->token] = a;
}
void UnregisterAttachment(Attachment *a) {
    if (g_session) g_session->atts.erase(a->token);
}
void RegisterComponent(AnimComponent *c) {
    if (!g_session) return;
    c->token = NewToken();
    g_session->comps[c->token] = c;
}
void UnregisterComponent(AnimComponent *c) {
    if (g_session) g_session->comps.erase(c->token);
}

static Vessel *NewRecord(const std::string &name, const std::string &className) {
    Session &s = *g_session;
    auto rec = std::make_unique<Vessel>();
    rec->id = NewToken();
    rec->name = name;
    rec->className = className;
    Vessel *v = rec.get();
    s.records.push_back(std::move(rec));
    s.order.push_back(v);
    s.byId[v->id] = v;
    s.byName[Lower(name)] = v;
    return v;
}

// ---------------------------------------------------------------------------
// Modules

static Module *LoadModule(const std::string &vesselName, const std::string &moduleName) {
    Session &s = *g_session;
    std::string rel, why;
    // The simulator joins "Modules\" and the name, so a leading separator stays in the tree.
    if (!SafeRelativePath(moduleName, true, rel, &why)) {
        Logf("Warning: vessel %s: module name \"%s\" refused (%s leads outside the install tree)",
             vesselName.c_str(), moduleName.c_str(), why.c_str());
        return nullptr;
    }
    std::string path = ResolveCase(s.root, "Modules/" + rel + ".so");
    if (path.empty()) {
        Logf("Warning: vessel %s: module Modules/%s.so not found", vesselName.c_str(), rel.c_str());
        return nullptr;
    }
    auto it = s.modules.find(path);
    if (it != s.modules.end()) {
        it->second->refs++;
        return it->second.get();
    }
    auto m = std::make_unique<Module>();
    m->path = path;
    m->name = moduleName;
    // Local symbols: two modules' SDK glue (dummy, GetModuleVersion) must not bind to each other.
    m->dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m->dl) {
        Logf("Warning: vessel %s: module %s cannot be loaded: %s", vesselName.c_str(), path.c_str(), dlerror());
        return nullptr;
    }
    m->ovcInit = reinterpret_cast<VESSEL *(*)(OBJHANDLE, int)>(dlsym(m->dl, "ovcInit"));
    m->ovcExit = reinterpret_cast<void (*)(VESSEL *)>(dlsym(m->dl, "ovcExit"));
    m->refs = 1;
    Module *raw = m.get();
    s.modules[path] = std::move(m);
    return raw;
}

static void ReleaseModule(Module *m) {
    if (!g_session || !m) return;
    if (--m->refs > 0) return;
    void *dl = m->dl;
    std::string path = m->path;
    g_session->modules.erase(path);
    if (dl) dlclose(dl);
}

}  // namespace host

// The SDK glue's entry point calls these with C++ linkage (as it declares them).
int Date2Int(char *date) {
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int ret = 0;
    if (date) {
        char mon[4] = {0};
        int day = 0, year = 0;
        if (std::sscanf(date, "%3s %d %d", mon, &day, &year) == 3) {
            for (int i = 0; i < 12; ++i)
                if (!std::strcmp(mon, months[i])) ret = (year % 100) * 10000 + (i + 1) * 100 + day;
        }
    }
    HOST_TRACE("Date2Int", host::CurrentVesselName(), {host::trace::Text(date)}, ret);
    return ret;
}

void InitLib(HINSTANCE hModule) {
    Dl_info info;
    bool known = dladdr(reinterpret_cast<void *>(hModule), &info) && info.dli_fname;
    // The instance is a load address; the trace names the library instead, so runs compare equal.
    HOST_TRACE("InitLib", host::CurrentVesselName(),
               {known ? host::trace::Text(std::strrchr(info.dli_fname, '/') ? std::strrchr(info.dli_fname, '/') + 1
                                                                             : info.dli_fname)
                      : nlohmann::json(nullptr)});
    if (!known) return;
    void *self = dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY);
    if (!self) return;
    auto own = [&](const char *sym) -> void * {
        void *p = dlsym(self, sym);
        Dl_info at;
        // Only the module's own export counts, not one of a library it links.
        if (p && dladdr(p, &at) && at.dli_fbase == reinterpret_cast<void *>(hModule)) return p;
        return nullptr;
    };
    if (host::g_session && !host::g_session->simStarted) {
        auto date = reinterpret_cast<char *(*)()>(own("ModuleDate"));
        auto api = reinterpret_cast<int (*)()>(own("GetModuleVersion"));
        std::string name = info.dli_fname;
        const std::string &root = host::g_session->root;
        if (name.compare(0, root.size() + 1, root + "/") == 0) name = name.substr(root.size() + 1);
        char line[1024];
        // The log line is the host's own work, not traced: that covers the glue's
        // GetModuleVersion too, whose first call makes the glue's one Date2Int.
        int build = 0, apiVersion = 0;
        {
            host::trace::Pause untraced;
            if (date) build = Date2Int(date());
            if (api) apiVersion = api();
        }
        std::snprintf(line, sizeof line, "Module %s .......... [Build %06d, API %06d]", name.c_str(), build,
                      apiVersion);
        host::Log(line);
    }
    auto init = reinterpret_cast<void (*)(HINSTANCE)>(own("InitModule"));
    if (!init) init = reinterpret_cast<void (*)(HINSTANCE)>(own("opcDLLInit"));
    dlclose(self);
    if (init) init(hModule);
}

namespace host {

// ---------------------------------------------------------------------------
// The vessel life cycle

// BEGIN_ATTACHMENT ... END_ATTACHMENT: "P|C px py pz dx dy dz rx ry rz [id]"
// (P: a point to a parent, C: a point for a child).
static void ReadAttachmentBlock(Vessel *v, File *cfg) {
    bool in = false;
    for (const std::string &raw : cfg->lines) {
        std::string l = CleanLine(raw);
        if (!in) {
            in = IStartsWith(raw, "BEGIN_ATTACHMENT");
            continue;
        }
        if (IStartsWith(l, "END_ATTACHMENT")) break;
        char kind = 0;
        double n[9];
        char id[16] = "";
        if (std::sscanf(l.c_str(), " %c %lf %lf %lf %lf %lf %lf %lf %lf %lf %15s", &kind, n, n + 1, n + 2, n + 3,
                        n + 4, n + 5, n + 6, n + 7, n + 8, id) < 10)
            continue;
        kind = (char)std::toupper((unsigned char)kind);
        if (kind != 'P' && kind != 'C') continue;
        auto a = std::make_unique<Attachment>();
        a->owner = v;
        a->toparent = kind == 'P';
        a->pos = _V(n[0], n[1], n[2]);
        a->dir = _V(n[3], n[4], n[5]);
        a->rot = _V(n[6], n[7], n[8]);
        a->id = std::string(id).substr(0, 8);
        RegisterAttachment(a.get());
        (a->toparent ? v->toParent : v->toChild).push_back(std::move(a));
    }
}

static void ReadGenericKeys(Vessel *v, File *cfg) {
    std::string val;
    double d;
    bool b;
    VECTOR3 vec;
    if (FindItem(cfg, "Size", val) && ParseFloatItem(val, d) && std::isfinite(d)) v->size = d;
    if (FindItem(cfg, "Mass", val) && ParseFloatItem(val, d) && std::isfinite(d)) v->emptyMass = d;
    if (FindItem(cfg, "EnableFocus", val) && ParseBoolItem(val, b)) v->enableFocus = b;
    if (FindItem(cfg, "CameraOffset", val) && ParseVecItem(val, vec) && Finite3(vec)) v->camOfs = vec;
    if (FindItem(cfg, "TouchdownPoints", val)) {
        double p[9];
        if (std::sscanf(val.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", p, p + 1, p + 2, p + 3, p + 4, p + 5,
                        p + 6, p + 7, p + 8) == 9) {
            v->touchdown.clear();
            for (int i = 0; i < 3; ++i) {
                TOUCHDOWNVTX t;
                t.pos = _V(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
                double m = v->emptyMass > 0 ? v->emptyMass : 1000.0;
                t.stiffness = m * G / 0.1;
                t.damping = 2 * std::sqrt(m * t.stiffness);
                t.mu = v->muLat;
                t.mu_lng = v->muLng;
                v->touchdown.push_back(t);
            }
        }
    }
    if (FindItem(cfg, "MeshName", val)) {
        MeshEntry e;
        e.mesh = LoadMesh(val);
        e.name = val;
        v->meshes.push_back(e);
    }
    ReadAttachmentBlock(v, cfg);
}

static VESSEL2 *Callbacks(Vessel *v) {
    return v && v->alive && v->iface && v->iface->Version() >= 1 ? static_cast<VESSEL2 *>(v->iface) : nullptr;
}

// Class file, module, ovcInit, clbkSetClassCaps and the generic class keys.
static void InitVessel(Vessel *v) {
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

static VESSELSTATUS2 LoaderStatus() {
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    st.flag = VS_FUELRESET | VS_FUELLIST | VS_THRUSTRESET | VS_THRUSTLIST | VS_DOCKINFOLIST;
    st.port = -1;
    return st;
}

static void PostCreation(Vessel *v) {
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

static void DestroyVessel(Vessel *v) {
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
    v->module = nullptr;
    // Unregister and empty the record; it stays allocated for stale VESSEL objects.
    s.byId.erase(v->id);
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

bool RequestDelete(Vessel *v, OBJHANDLE altFocus) {
    if (!g_session || !v || !v->alive) return false;
    v->altFocus = altFocus;
    if (InCallback() || g_session->inStep || g_session->loading) {
        if (!v->deletePending) {
            v->deletePending = true;
            g_session->pendingDelete.push_back(v);
        }
    } else {
        DestroyVessel(v);
    }
    return true;
}

static void FlushDeletions() {
    if (!g_session) return;
    while (!g_session->pendingDelete.empty()) {
        std::vector<Vessel *> batch;
        batch.swap(g_session->pendingDelete);
        for (Vessel *v : batch) DestroyVessel(v);
    }
}

static bool ChangeFocus(Vessel *to) {
    Session &s = *g_session;
    if (!to || !to->alive || !to->enableFocus) return false;
    Vessel *from = s.focus;
    if (from == to) return true;
    s.focus = to;
    OBJHANDLE hNew = to->Handle(), hOld = from ? from->Handle() : nullptr;
    if (VESSEL2 *cb = Callbacks(from)) {
        CallScope scope(from);
        cb->clbkFocusChanged(false, hNew, hOld);
    }
    if (VESSEL2 *cb = Callbacks(to)) {
        CallScope scope(to);
        cb->clbkFocusChanged(true, hNew, hOld);
    }
    return true;
}

Vessel *FocusVessel() { return g_session ? g_session->focus : nullptr; }
bool SetFocusVessel(Vessel *v) { return g_session && ChangeFocus(v); }
std::vector<std::string> VesselNamesInOrder() {
    std::vector<std::string> names;
    if (g_session)
        for (Vessel *v : g_session->order) names.push_back(v->name);
    return names;
}

// ---------------------------------------------------------------------------
// Scenario load

static void ResolveAttachments(const std::vector<Vessel *> &vessels) {
    for (Vessel *v : vessels) {
        if (!v->alive || !v->attachPending) continue;
        v->attachPending = false;
        Vessel *p = FindVesselByName(v->attachParent);
        std::string why;
        if (!p)
            why = "no vessel \"" + v->attachParent + "\"";
        else if (v->attachC < 0 || (size_t)v->attachC >= v->toParent.size())
            why = "it has no point to a parent with index " + std::to_string(v->attachC);
        else if (v->attachP < 0 || (size_t)v->attachP >= p->toChild.size())
            why = p->name + " has no point for a child with index " + std::to_string(v->attachP);
        else if (!Attach(p, p->toChild[v->attachP].get(), v, v->toParent[v->attachC].get()))
            why = "the attachment was refused";
        if (!why.empty()) {
            if (!v->verbatim) {
                Logf("Warning: vessel %s: \"%s\" not attached: %s", v->Name(), v->attachLine.c_str(), why.c_str());
                v->kept[SLOT_ATTACHED].push_back(v->attachLine);
            }
        }
    }
}

static std::string ScenarioFilePath(const std::string &root, const std::string &pathOrName) {
    struct stat st;
    if (stat(pathOrName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return pathOrName;
    std::string rel;
    if (!SafeRelativePath(pathOrName, false, rel, nullptr)) return "";
    std::string p = ResolveCase(root, "Scenarios/" + rel);
    if (!p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return p;
    p = ResolveCase(root, "Scenarios/" + rel + ".scn");
    return p;
}

static double SystemMjd() {
    // UTC now, moved to the dynamical scale as the host does.
    return 40587.0 + (double)std::time(nullptr) / 86400.0 + 66.184 / 86400.0;
}

// A vessel without END takes the next vessel's lines as its own, as in the
// simulator; the loader keeps that but names a body line that reads as the
// header of a vessel of an installed class (unindented "name:class", no blank
// in the name), which a real body line never is.
static void WarnSwallowedHeaders(const std::string &path, const ScnVessel &sv) {
    for (size_t k = 0; k < sv.body.size(); ++k) {
        const std::string &l = sv.body[k];
        if (l.empty() || l[0] == ' ' || l[0] == '\t') continue;
        std::string c = CleanLine(l);
        size_t colon = c.find(':');
        if (colon == 0 || colon == std::string::npos || c.find_first_of(" \t") < colon) continue;
        if (ClassConfigFile(g_session->root, c.substr(colon + 1), nullptr).empty()) continue;
        Logf("Warning: %s:%zu: \"%s\" inside vessel %s looks like the header of a vessel: is an END missing?",
             path.c_str(), sv.line + k + 1, c.c_str(), sv.name.c_str());
    }
}

static void LoadScenarioFile(const std::string &pathOrName) {
    Session &s = *g_session;
    if (!s.order.empty()) throw hostsim::Error("a scenario is loaded already");
    std::string path = ScenarioFilePath(s.root, pathOrName);
    if (path.empty()) throw hostsim::Error(pathOrName + ": scenario file not found");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw hostsim::Error(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    ScnDoc doc = ParseScenarioText(text.str(), path);
    std::unordered_set<std::string> seen;  // lower-cased names
    for (const ScnVessel &sv : doc.ships) {
        std::string bad = sv.name.empty() ? "an empty vessel name" : "";
        if (bad.empty() && !seen.insert(Lower(sv.name)).second)
            bad = "a second vessel named \"" + sv.name + "\"";
        if (!bad.empty()) throw hostsim::Error(path + ":" + std::to_string(sv.line) + ": " + bad);
        WarnSwallowedHeaders(path, sv);
    }

    s.doc = doc;
    s.scnPath = path;
    s.simt = 0;
    s.simdt = 0;
    s.mjd0 = SystemMjd();
    // A block is found by scanning from the top: of two of a kind, the first counts.
    for (const ScnBlock &b : s.doc.blocks)
        if (b.name == "ENVIRONMENT") {
            double mjd;
            if (EnvironmentMjd(b, mjd) && std::isfinite(mjd))
                s.mjd0 = mjd;
            else
                Logf("Scenario %s: no readable date; the current time is used", path.c_str());
            break;
        }
    trace::SetTime(0);

    s.loading = true;
    std::vector<Vessel *> made;
    try {
        for (const ScnVessel &sv : s.doc.ships) {
            Vessel *v = NewRecord(sv.name, sv.className);
            v->fromScenario = true;
            made.push_back(v);
            InitVessel(v);
            VESSELSTATUS2 st = LoaderStatus();
            File *f = NewFile(File::SCENARIO_IN);
            f->mode = FILE_IN;
            f->path = path;
            f->exists = true;
            f->lines = sv.body;
            f->lines.push_back("END");
            if (VESSEL2 *cb = Callbacks(v)) {
                CallScope scope(v);
                cb->clbkLoadStateEx(f, &st);
            } else {
                DefaultLoadLoop(v, f, &st);
            }
            FreeFile(f);
            if (!v->iface) {
                v->verbatim = true;
                v->rawBody = sv.body;
            }
            ApplyStatus(v, st);
            v->created = true;
        }
        ResolveAttachments(made);
        for (Vessel *v : made)
            if (v->alive) PostCreation(v);
    } catch (...) {
        s.loading = false;
        throw;
    }
    s.loading = false;
    FlushDeletions();

    // The scenario's focus vessel, else the first that can take the focus.
    std::string focusName;
    for (const ScnBlock &b : s.doc.blocks)
        if (b.name == "FOCUS") {
            for (const std::string &l : b.lines) {
                std::string c = CleanLine(l);
                if (IStartsWith(c, "Ship")) focusName = CleanLine(c.substr(4));
            }
            break;  // the first FOCUS block counts
        }
    Vessel *f = FindVesselByName(focusName);
    if (!f || !f->enableFocus) {
        if (!focusName.empty()) Logf("Scenario %s: focus vessel \"%s\" cannot take the focus", path.c_str(),
                                     focusName.c_str());
        f = nullptr;
        for (Vessel *v : s.order)
            if (v->enableFocus) {
                f = v;
                break;
            }
    }
    if (f) ChangeFocus(f);
    s.simStarted = true;
}

// ---------------------------------------------------------------------------
// Scenario save

static void SaveVessel(Vessel *v, std::string &out) {
    std::string cls = v->className.empty() ? v->name : v->className;
    out += v->name + ":" + cls + "\n";
    if (v->verbatim) {
        // Written back as read; a comment-only line keeps its place, indented as a body line.
        for (const std::string &l : v->rawBody) {
            if (!CleanLine(l).empty()) {
                out += l + "\n";
            } else if (l.find(';') != std::string::npos) {
                bool indented = !l.empty() && (l[0] == ' ' || l[0] == '\t');
                out += (indented ? "" : "  ") + l + "\n";
            }
        }
    } else {
        File *f = NewFile(File::SCENARIO_OUT);
        f->mode = FILE_OUT;
        f->path = g_session->scnPath;
        if (VESSEL2 *cb = Callbacks(v)) {
            CallScope scope(v);
            cb->clbkSaveState(f);
        } else {
            DefaultSaveLines(v, f);
        }
        out += f->out;
        FreeFile(f);
    }
    out += "END\n";
}

static std::string BuildScenarioText() {
    Session &s = *g_session;
    std::vector<const ScnBlock *> blocks;
    for (const ScnBlock &b : s.doc.blocks) blocks.push_back(&b);
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const ScnBlock *a, const ScnBlock *b) { return BlockRank(*a) < BlockRank(*b); });
    std::string out;
    bool wroteEnv = false, wroteFocus = false;
    // Only the first block of a kind is the one the loader read; later ones are written as read.
    auto writeAsRead = [&](const ScnBlock *b) {
        out += b->header + "\n";
        for (const std::string &l : b->lines) out += l + "\n";
        out += b->footer + "\n\n";
    };
    auto writeEnv = [&](const ScnBlock *b) {
        if (b && wroteEnv) return writeAsRead(b);
        // System, then the date, then the other lines in the order read.
        std::string system, dates, rest;
        if (b)
            for (const std::string &l : b->lines) {
                std::string c = CleanLine(l);
                if (IStartsWith(c, "Date"))
                    dates += "  Date MJD " + Fixed(Mjd(), 10) + "\n";
                else if (IStartsWith(c, "System"))
                    system += l + "\n";
                else
                    rest += l + "\n";
            }
        out += b ? b->header + "\n" : "BEGIN_ENVIRONMENT\n";
        out += system.empty() ? "  System Sol\n" : system;
        out += dates.empty() ? "  Date MJD " + Fixed(Mjd(), 10) + "\n" : dates;
        out += rest;
        out += b ? b->footer + "\n\n" : "END_ENVIRONMENT\n\n";
        wroteEnv = true;
    };
    auto writeFocus = [&](const ScnBlock *b) {
        if (b && wroteFocus) return writeAsRead(b);
        out += b ? b->header + "\n" : "BEGIN_FOCUS\n";
        bool ship = false;
        if (b)
            for (const std::string &l : b->lines) {
                if (IStartsWith(CleanLine(l), "Ship") && s.focus) {
                    out += "  Ship " + s.focus->name + "\n";
                    ship = true;
                } else {
                    out += l + "\n";
                }
            }
        if (!ship && s.focus) out += "  Ship " + s.focus->name + "\n";
        out += b ? b->footer + "\n\n" : "END_FOCUS\n\n";
        wroteFocus = true;
    };
    auto writeShips = [&]() {
        out += "BEGIN_SHIPS\n";
        for (Vessel *v : s.order) SaveVessel(v, out);
        out += "END_SHIPS\n";
    };
    bool shipsDone = false;
    for (const ScnBlock *b : blocks) {
        int rank = BlockRank(*b);
        if (rank >= 2 && !wroteEnv) writeEnv(nullptr);
        if (rank >= 3 && !wroteFocus) writeFocus(nullptr);
        if (rank >= 8 && !shipsDone) {
            writeShips();
            shipsDone = true;
        }
        if (rank == 1) {
            writeEnv(b);
            continue;
        }
        if (rank == 2) {
            writeFocus(b);
            continue;
        }
        if (rank >= 8) out += "\n";
        out += b->header + "\n";
        for (const std::string &l : b->lines) out += l + "\n";
        out += b->footer + "\n";
        if (rank < 8) out += "\n";
    }
    if (!wroteEnv) writeEnv(nullptr);
    if (!wroteFocus) writeFocus(nullptr);
    if (!shipsDone) writeShips();
    return out;
}

}  // namespace host

// ---------------------------------------------------------------------------
// hostsim::Host

namespace hostsim {

using host::g_session;
using host::Session;

struct Host::Impl {
    Session session;
};

Host::Host(const std::string &root) : impl(nullptr) {
    if (g_session) throw Error("only one Host may exist at a time");
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw Error(root + ": not a directory");
    impl = new Impl;
    std::string r = root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    impl->session.root = r;
    g_session = &impl->session;
}

Host::~Host() {
    Session &s = impl->session;
    s.simStarted = true;
    s.shuttingDown = true;
    // Children first, newest first.
    while (!s.order.empty()) host::DestroyVessel(s.order.back());
    hostui::Reset();
    host::ClearMeshes();
    g_session = nullptr;
    delete impl;
}

const std::string &Host::Root() const { return impl->session.root; }

void Host::SetLogStream(std::ostream *out) { impl->session.logOut = out; }
const std::vector<std::string> &Host::LogLines() const { return impl->session.log; }
void Host::SetTraceStream(std::ostream *out) { host::trace::SetStream(out); }

void Host::LoadScenario(const std::string &pathOrName) {
    host::LoadScenarioFile(pathOrName);
    // The UI layer reads the scenario's MFD blocks; bind it now so that a
    // module asking for an MFD mode in its first step gets the loaded one.
    hostui::Bind(*this);
}

std::string Host::ScenarioText() { return host::BuildScenarioText(); }

void Host::SaveScenario(const std::string &path) {
    std::string text = ScenarioText();
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw Error(path + ": cannot be written");
        out << text;
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            throw Error(path + ": cannot be written");
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw Error(path + ": cannot be written");
    }
}

const std::string &Host::ScenarioPath() const { return impl->session.scnPath; }

double Host::SimTime() const { return impl->session.simt; }
double Host::SimStep() const { return impl->session.simdt; }
double Host::Mjd() const { return host::Mjd(); }

void Host::Step(double dt) {
    Session &s = impl->session;
    if (!std::isfinite(dt) || dt < 0) throw Error("step length must be a finite number not below 0");
    s.simStarted = true;
    s.simdt = dt;
    s.simt += dt;
    host::trace::SetTime(s.simt);
    double mjd = host::Mjd();
    std::vector<Vessel *> now = s.order;  // vessels made during the step start next step
    s.inStep = true;
    for (Vessel *v : now)
        if (VESSEL2 *cb = host::Callbacks(v)) {
            host::CallScope scope(v);
            cb->clbkPreStep(s.simt, dt, mjd);
        }
    for (Vessel *v : now)
        if (VESSEL2 *cb = host::Callbacks(v)) {
            host::CallScope scope(v);
            cb->clbkPostStep(s.simt, dt, mjd);
        }
    s.inStep = false;
    host::FlushDeletions();
}

OBJHANDLE Host::FindVessel(const std::string &name) const {
    Vessel *v = host::FindVesselByName(name);
    return v ? v->Handle() : nullptr;
}

std::vector<std::string> Host::VesselNames() const {
    std::vector<std::string> names;
    for (Vessel *v : impl->session.order) names.push_back(v->name);
    return names;
}

VESSEL *Host::Interface(OBJHANDLE hVessel) const {
    Vessel *v = host::VesselOf(hVessel);
    return v ? v->iface : nullptr;
}

OBJHANDLE Host::CreateVessel(const std::string &name, const std::string &className, const VESSELSTATUS2 &status) {
    Vessel *v = host::CreateRuntimeVessel(name, className, &status, nullptr);
    return v ? v->Handle() : nullptr;
}

bool Host::DeleteVessel(const std::string &name) {
    Vessel *v = host::FindVesselByName(name);
    if (!v) return false;
    return host::RequestDelete(v);
}

bool Host::SetFocus(const std::string &name) { return host::ChangeFocus(host::FindVesselByName(name)); }

std::string Host::FocusName() const { return impl->session.focus ? impl->session.focus->name : ""; }

std::string Host::ClassConfigPath(const std::string &vessel) const {
    Vessel *v = host::FindVesselByName(vessel);
    return v ? v->configPath : "";
}

std::string Host::ModulePath(const std::string &vessel) const {
    Vessel *v = host::FindVesselByName(vessel);
    return v && v->module ? v->module->path : "";
}

std::vector<std::string> Host::LoadedModules() const {
    std::vector<std::string> paths;
    for (auto &m : impl->session.modules) paths.push_back(m.first);
    return paths;
}

double Host::SunElevationDeg(OBJHANDLE hVessel) const {
    Vessel *v = host::VesselOf(hVessel);
    return v ? host::SunElevationDeg(v) : 0.0;
}

}  // namespace hostsim
