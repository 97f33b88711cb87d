// The global mesh store: Meshes/<name>.msh, loaded once per name as spelled.
#include "world/Internal.h"

#include "platform/Platform.h"

#include <unordered_map>
#include <unordered_set>

namespace host {

namespace {
std::map<std::string, std::unique_ptr<Mesh>> g_meshes;
std::unordered_set<const void *> g_handles;

// A mesh file as read: whether it read, why not, and what it holds.
struct Parsed {
    platform::Stamp stamp;
    bool read = false;
    std::string error;
    std::shared_ptr<const world::MeshData> data;
};
// Mesh files read in earlier sessions, by path, with what stat() told of
// them then (KeepParsedMeshes). A mesh is never changed once read, so the
// sessions share what was read.
bool g_keepParsed = false;
std::unordered_map<std::string, Parsed> g_parsed;

Parsed ReadMeshFile(const std::string &path) {
    platform::Stamp st;
    const bool known = g_keepParsed && platform::StatPath(path, st) && st.regular;
    if (known) {
        auto it = g_parsed.find(path);
        if (it != g_parsed.end() && it->second.stamp.SameFile(st)) return it->second;
    }
    Parsed p;
    auto data = std::make_shared<world::MeshData>();
    p.read = world::LoadMeshFile(path, *data, &p.error);
    p.data = std::move(data);
    if (known) {
        p.stamp = st;
        g_parsed[path] = p;
    } else {
        g_parsed.erase(path);
    }
    return p;
}
}  // namespace

void KeepParsedMeshes(bool keep) {
    g_keepParsed = keep;
    if (!keep) g_parsed.clear();
}

bool MeshCached(const std::string &name) { return g_meshes.count(name) != 0; }

Mesh *LoadMesh(const std::string &name) {
    auto it = g_meshes.find(name);
    if (it != g_meshes.end()) return it->second.get();
    std::string rel, path, error;
    // "Meshes\\" + name, as the simulator joins it: a leading separator stays inside.
    if (SafeRelativePath(name, true, rel, &error)) path = ResolveCase(RootDir(), "Meshes/" + rel + ".msh");
    Parsed file;
    if (!path.empty()) file = ReadMeshFile(path);
    if (!file.read && !file.error.empty()) error = file.error;
    if (!file.data) file.data = std::make_shared<const world::MeshData>();
    auto m = std::make_unique<Mesh>(name, path, file.data);
    const bool read = file.read;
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
