// hostsim::Host, the session's public face.
#include "session/Session.h"

#include "trace/trace.h"
#include "ui/HostUi.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

// ---------------------------------------------------------------------------
// hostsim::Host

namespace hostsim {

using host::g_session;
using host::Session;

// Both checks throw before Impl is allocated, so a refused Host leaves nothing behind and the
// running session untouched. g_session is set last, once the root and the cleared file and handle
// state are ready.
Host::Host(const std::string &root) : impl(nullptr) {
    if (g_session) throw Error("only one Host may exist at a time");
    platform::Stamp st;
    if (!platform::StatPath(root, st) || !st.directory) throw Error(root + ": not a directory");
    impl = new Impl;
    // Trailing slashes are dropped, since paths are built as root + "/" + name: "/sim//" becomes
    // "/sim". A lone "/" is kept.
    std::string r = root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    impl->session.root = r;
    host::ForgetFiles();
    host::g_tokens.clear();
    g_session = &impl->session;
}

namespace {

// Ends the session: every vessel deleted (children first, newest first),
// the modules unloaded, the interface and the meshes dropped.
void EndSession(Session &s) {
    s.simStarted = true;
    // While this is set, DestroyVessel still moves the focus on but does not call
    // clbkFocusChanged, so vessels about to go are not told of it.
    s.shuttingDown = true;
    while (!s.order.empty()) host::DestroyVessel(s.order.back());
    hostui::Reset();
    host::ClearMeshes();
}

}  // namespace

// The session ends while g_session still points to it, because DestroyVessel and ReleaseModule
// work through that pointer. It is cleared before impl is deleted, so it never points at freed
// memory.
Host::~Host() {
    EndSession(impl->session);
    host::ForgetFiles();
    g_session = nullptr;
    // Swapping with an empty vector gives the memory back as well; clear() would keep the capacity
    // in this global.
    std::vector<host::HandleEntry>().swap(host::g_tokens);
    delete impl;
}

// The root and the log stream carry over; the log lines, the clock and the vessels start afresh.
// References and VESSEL pointers obtained before the call must not be used after it.
void Host::Reset() {
    EndSession(impl->session);
    host::ForgetFiles(true);
    // Handles are counted from the first token again, as in a new host.
    host::g_tokens.clear();
    Impl *fresh = new Impl;
    fresh->session.root = impl->session.root;
    fresh->session.logOut = impl->session.logOut;
    // Switched before the old session is deleted, so that g_session is valid throughout.
    g_session = &fresh->session;
    delete impl;
    impl = fresh;
}

const std::string &Host::Root() const { return impl->session.root; }

void Host::KeepParsedMeshes(bool keep) { host::KeepParsedMeshes(keep); }

// The stream is not owned. LogLine writes to it during the closing of the session too, so it must
// outlive the Host or be set to null first.
void Host::SetLogStream(std::ostream *out) { impl->session.logOut = out; }
const std::vector<std::string> &Host::LogLines() const { return impl->session.log; }
void Host::SetTraceStream(std::ostream *out) { host::trace::SetStream(out); }

void Host::LoadScenario(const std::string &pathOrName) {
    // If loading throws, Bind below is not reached.
    host::LoadScenarioFile(pathOrName);
    // The UI layer reads the scenario's MFD blocks; bind it now so that a
    // module asking for an MFD mode in its first step gets the loaded one.
    hostui::Bind(*this);
}

std::string Host::ScenarioText() { return host::BuildScenarioText(); }

std::string Host::ModuleStateLines(OBJHANDLE hVessel) { return host::ModuleStateLines(host::VesselOf(hVessel)); }

std::uint64_t Host::SaveStateCalls() const { return impl->session.saveStateCalls; }

// The text is built first and written to a temporary beside the target, which is then renamed. A
// failed write thus leaves an existing file at path as it was.
void Host::SaveScenario(const std::string &path) {
    std::string text = ScenarioText();
    std::string tmp = path + ".tmp";
    // Every failure names the file asked for and the system's reason (a full
    // disk: ENOSPC), never only the temporary beside it.
    auto fail = [&](int err) {
        std::remove(tmp.c_str());
        throw Error(path + ": cannot be written: " + std::strerror(err));
    };
    std::FILE *out = std::fopen(tmp.c_str(), "wb");
    if (!out) fail(errno);
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    // Saved before fclose, which may overwrite errno. A close that fails after good writes counts
    // as a failure too, with its own reason.
    int err = errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) fail(err);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) fail(errno);
}

const std::string &Host::ScenarioPath() const { return impl->session.scnPath; }

double Host::SimTime() const { return impl->session.simt; }
double Host::SimStep() const { return impl->session.simdt; }
double Host::Mjd() const { return host::Mjd(); }

OBJHANDLE Host::FindVessel(const std::string &name) const {
    Vessel *v = host::FindVesselByName(name);
    return v ? v->Handle() : nullptr;
}

std::vector<std::string> Host::VesselNames() const {
    std::vector<std::string> names;
    for (Vessel *v : impl->session.order) names.push_back(v->name);
    return names;
}

std::string Host::ClassName(const std::string &vessel) const {
    Vessel *v = host::FindVesselByName(vessel);
    return v ? v->className : "";
}

std::string Host::ParentName(const std::string &vessel) const {
    Vessel *v = host::FindVesselByName(vessel);
    return v && v->parent ? v->parent->name : "";
}

// Hands over what has changed since the last call and clears it, so a second call straight after
// returns nothing. The swap empties the session's list before the flags are reset.
Host::Changes Host::TakeChanges() {
    host::Session &s = impl->session;
    Changes c;
    std::vector<Vessel *> touched;
    touched.swap(s.touched);
    std::vector<std::pair<OBJHANDLE, unsigned char>> changed;
    for (Vessel *v : touched) {
        v->touched = false;
        // A vessel destroyed since it was touched has no handle worth reporting; it shows up by
        // name in the deleted list instead.
        if (v->alive) changed.emplace_back(v->Handle(), v->touchedWhat);
        v->touchedWhat = 0;
    }
    // Handles are counted up as vessels are made: their order is creation order.
    std::sort(changed.begin(), changed.end(), [](const auto &a, const auto &b) {
        return reinterpret_cast<std::uintptr_t>(a.first) < reinterpret_cast<std::uintptr_t>(b.first);
    });
    c.vessels.reserve(changed.size());
    c.kinds.reserve(changed.size());
    // vessels and kinds run in parallel: kinds[i] holds the change bits for vessels[i].
    for (const auto &[h, what] : changed) {
        c.vessels.push_back(h);
        c.kinds.push_back(what);
    }
    // A destroyed vessel's record stays allocated, so its name can still be read here. A vessel
    // both made and deleted since the last call can be in both lists.
    for (const auto &[v, made] : s.listChanges) (made ? c.created : c.deleted).push_back(v->name);
    s.listChanges.clear();
    return c;
}

VESSEL *Host::Interface(OBJHANDLE hVessel) const {
    Vessel *v = host::VesselOf(hVessel);
    // Null also for a plain vessel, whose class gave no module interface.
    return v ? v->iface : nullptr;
}

UINT Host::AnimationCount(OBJHANDLE hVessel) const {
    Vessel *v = host::VesselOf(hVessel);
    return v ? (UINT)v->anims.size() : 0;
}

std::shared_ptr<const host::world::MeshData> Host::MeshOf(OBJHANDLE hVessel, UINT index) const {
    Vessel *v = host::VesselOf(hVessel);
    if (!v || index >= v->meshes.size()) return nullptr;
    const host::MeshEntry &m = v->meshes[index];
    if (m.empty || !m.mesh) return nullptr;
    // The caller gets a share in the mesh data, which keeps it alive after the vessel is gone.
    return m.mesh->file;
}

OBJHANDLE Host::CreateVessel(const std::string &name, const std::string &className, const VESSELSTATUS2 &status) {
    // No reason is passed back: on failure the caller gets null and the cause is in the log.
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
    // The map is keyed by path, so a module used by several vessels is listed once.
    for (auto &m : impl->session.modules) paths.push_back(m.first);
    return paths;
}

double Host::SunElevationDeg(OBJHANDLE hVessel) const {
    Vessel *v = host::VesselOf(hVessel);
    // An unknown handle gives 0, the same as a sun on the horizon; check the handle first where
    // that matters.
    return v ? host::SunElevationDeg(v) : 0.0;
}

}  // namespace hostsim
