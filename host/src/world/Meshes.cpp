// The global mesh store: Meshes/<name>.msh, loaded once per name as spelled.
#include "world/Internal.h"

#include <unordered_set>

namespace host {

namespace {
std::map<std::string, std::unique_ptr<Mesh>> g_meshes;
std::unordered_set<const void *> g_handles;
}  // namespace

bool MeshCached(const std::string &name) { return g_meshes.count(name) != 0; }

Mesh *LoadMesh(const std::string &name) {
    auto it = g_meshes.find(name);
    if (it != g_meshes.end()) return it->second.get();
    std::string rel, path, error;
    // "Meshes\\" + name, as the simulator joins it: a leading separator stays inside.
    if (SafeRelativePath(name, true, rel, &error)) path = ResolveCase(RootDir(), "Meshes/" + rel + ".msh");
    auto m = std::make_unique<Mesh>();
    m->name = name;
    m->path = path;
    bool read = !path.empty() && world::LoadMeshFile(path, m->data, &error);
    if (read && m->data.groups.empty()) {
        // Read, but nothing to show: say why, as for a file that does not read.
        error = path + ": no group";
        for (const std::string &d : m->data.dropped) error += "; " + d;
        if (m->data.dropped.empty()) error += " (GROUPS 0)";
    }
    if (!read || m->data.groups.empty()) {
        Log("Mesh not found: " + name + (error.empty() ? "" : " (" + error + ")"));
        return nullptr;
    }
    // A group dropped shifts the numbers of the groups after it, which
    // animations name.
    for (const std::string &d : m->data.dropped) Log("Warning: mesh " + name + ": " + path + ": " + d);
    Mesh *raw = m.get();
    g_handles.insert(raw);
    g_meshes[name] = std::move(m);
    return raw;
}

bool IsMesh(MESHHANDLE h) { return h && g_handles.count(h); }

void ClearMeshes() {
    g_handles.clear();
    g_meshes.clear();
}

}  // namespace host
