// Vessel modules: loading and reference counting, and the SDK glue's entry
// points into the host (InitLib, Date2Int).
#include "session/Session.h"

#include "trace/trace.h"

#include <dlfcn.h>

#include <cstring>

namespace host {

// ---------------------------------------------------------------------------
// Modules

Module *LoadModule(const std::string &vesselName, const std::string &moduleName) {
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

void ReleaseModule(Module *m) {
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
