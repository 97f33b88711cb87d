// Vessel modules: loading and reference counting, and the SDK glue's entry
// points into the host (InitLib, Date2Int).
#include "session/Session.h"

#include "trace/trace.h"

#include "platform/Platform.h"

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
    std::string path = ResolveCase(s.root, "Modules/" + rel + platform::kModuleSuffix);
    if (path.empty()) {
        Logf("Warning: vessel %s: module Modules/%s%s not found", vesselName.c_str(), rel.c_str(),
             platform::kModuleSuffix);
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
    why.clear();
    m->dl = platform::LoadModuleLibrary(path, &why);
    if (!m->dl) {
        Logf("Warning: vessel %s: module %s cannot be loaded: %s", vesselName.c_str(), path.c_str(), why.c_str());
        return nullptr;
    }
    m->ovcInit = reinterpret_cast<VESSEL *(*)(OBJHANDLE, int)>(platform::ModuleExport(m->dl, "ovcInit"));
    m->ovcExit = reinterpret_cast<void (*)(VESSEL *)>(platform::ModuleExport(m->dl, "ovcExit"));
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
    platform::FreeModuleLibrary(dl);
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
    std::string file;
    void *self = platform::LibraryOfInstance(reinterpret_cast<const void *>(hModule), &file);
    if (self) platform::PrepareModule(self);
    // The instance is a load address; the trace names the library instead, so runs compare equal.
    HOST_TRACE("InitLib", host::CurrentVesselName(),
               {self ? host::trace::Text(file.substr(file.find_last_of('/') + 1).c_str()) : nlohmann::json(nullptr)});
    if (!self) return;
    auto own = [&](const char *sym) -> void * { return platform::ModuleExport(self, sym); };
    if (host::g_session && !host::g_session->simStarted) {
        auto date = reinterpret_cast<char *(*)()>(own("ModuleDate"));
        auto api = reinterpret_cast<int (*)()>(own("GetModuleVersion"));
        std::string name = file;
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
    platform::ReleaseInstance(self);
    if (init) init(hModule);
}
