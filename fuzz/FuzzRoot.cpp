#include "FuzzRoot.h"

#include "Host.h"
#include "world/Mesh.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// The mesh at from written to to with every group cut to one triangle: the
// groups, their labels and materials stay (the towers animate them by
// number), and the host reads the file in a fraction of the time the full
// geometry takes, on every session.
void LightMesh(const fs::path &from, const fs::path &to) {
    fs::create_directories(to.parent_path());
    host::world::MeshData mesh;
    std::string error;
    if (from.extension() != ".msh" || !host::world::LoadMeshFile(from.string(), mesh, &error)) {
        fs::copy_file(from, to);
        return;
    }
    for (host::world::MeshGroup &g : mesh.groups) {
        g.vertices.resize(3, _V(0, 0, 0));
        if (!g.normals.empty()) g.normals.resize(3, _V(0, 1, 0));
        if (!g.texcoords.empty()) g.texcoords.resize(3);
        g.triangles.assign(1, {0u, 1u, 2u});
    }
    std::ofstream out(to, std::ios::binary);
    host::world::WriteMesh(out, mesh);
}

struct Tree {
    std::string path;
    Tree() {
        // In memory where there is such a file system: every input writes
        // and renames its saves, and a disk's file system would write them out.
        char pattern[] = "/dev/shm/zelmar-fuzz-XXXXXX";
        char fallback[] = "/tmp/zelmar-fuzz-XXXXXX";
        if (!mkdtemp(pattern) && !mkdtemp(std::strcpy(pattern, fallback))) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
        const fs::path build = ZELMAR_ROOT;
        fs::create_directories(path + "/Modules");
        for (const auto &e : fs::directory_iterator(build / "Modules")) {
            fs::create_symlink(e.path(), path + "/Modules/" + e.path().filename().string());
            // Held for the whole process: libFuzzer keeps reading the coverage
            // counters of every library it saw loaded, so the host's unloading
            // of a module at the end of a session must not unmap it.
            if (e.path().extension() == ".so") dlopen(e.path().c_str(), RTLD_NOW | RTLD_NODELETE);
        }
        fs::copy(build / "Config", path + "/Config", fs::copy_options::recursive);
        if (fs::exists(build / "Meshes"))
            for (const auto &e : fs::recursive_directory_iterator(build / "Meshes"))
                if (e.is_regular_file()) LightMesh(e.path(), path + "/Meshes/" + fs::relative(e.path(), build / "Meshes").string());
        fs::create_directories(path + "/Scenarios");
        // A scenario without a readable date starts at the clock's time:
        // fixed here, so that an input makes the same in every run.
        setenv("SOURCE_DATE_EPOCH", "1742860800", 1);
        // The tree's meshes are written once, above: every session may take
        // them as parsed by the first.
        hostsim::Host::KeepParsedMeshes(true);
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string Save(hostsim::Host &host, const std::string &name) {
    const std::string file = Root() + "/Scenarios/" + name;
    host.SaveScenario(file);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The parent of every vessel of the host ("" for none), by name.
std::map<std::string, std::string> Parents(hostsim::Host &host) {
    std::map<std::string, std::string> parents;
    for (const std::string &name : host.VesselNames()) parents[name] = host.ParentName(name);
    return parents;
}

struct Block {
    std::string vessel;  // "" for the lines around the ship list
    std::vector<std::string> lines;
};

// A save cut into the vessels' blocks (header to END) and the lines between.
std::vector<Block> Blocks(const std::string &text) {
    std::vector<Block> blocks(1);
    std::istringstream in(text);
    bool ships = false, header = false;
    for (std::string line; std::getline(in, line);) {
        if (header && line != "END_SHIPS") {
            blocks.push_back({line.substr(0, line.find(':')), {}});
            header = false;
        }
        blocks.back().lines.push_back(line);
        if (!ships && line == "BEGIN_SHIPS") ships = header = true;
        if (ships && line == "END") {
            blocks.push_back({});
            header = true;
        }
        if (line == "END_SHIPS") ships = header = false;
    }
    return blocks;
}

// Both saves, with the place and attachment lines left out of the blocks of
// vessels that hang from another parent (or none) in one save than in the
// other. A tower attaches its mobile tower once, when it is made, so a point
// that another vessel of the scenario took then is free after a reload (the
// modules' rule, not the files'): the vessel's place is then another one. A
// vessel that hangs from the same parent in both saves is placed the same,
// and every line of its block must come back as it was, refused lines kept
// by the host included.
void WithoutMovedHangers(std::string &first, std::string &second, const std::map<std::string, std::string> &p1,
                         const std::map<std::string, std::string> &p2) {
    std::vector<Block> a = Blocks(first), b = Blocks(second);
    auto parent = [](const std::map<std::string, std::string> &m, const std::string &name) {
        auto it = m.find(name);
        return it == m.end() ? std::string() : it->second;
    };
    auto join = [](const Block &block, bool moved) {
        std::string out;
        for (const std::string &l : block.lines) {
            bool place = false;
            for (const char *k : {"  STATUS ", "  POS ", "  HEADING ", "  ALT ", "  AROT ", "  RPOS ", "  RVEL ",
                                  "  VROT ", "  ATTACHED "})
                place = place || l.compare(0, std::strlen(k), k) == 0;
            if (!(moved && place)) out += l + "\n";
        }
        return out;
    };
    std::string x, y;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        static const Block none;
        const Block &p = i < a.size() ? a[i] : none, &q = i < b.size() ? b[i] : none;
        const bool moved = !p.vessel.empty() && p.vessel == q.vessel && parent(p1, p.vessel) != parent(p2, q.vessel);
        x += join(p, moved);
        y += join(q, moved);
    }
    first = x;
    second = y;
}

// The round trips checked so far. The second half of a round trip (the
// first save loaded in a new session and saved again, and the comparison)
// depends on nothing but the first save and the parents of the first
// session (the replay driver shows that the kept host leaves nothing behind
// from one session to the next), and more than half of the fuzzer's inputs
// save as an earlier one did: a first save checked once is not loaded
// again. Kept as two independent 64-bit hashes in a table made once, so
// that an input allocates nothing that outlives it (libFuzzer takes an
// input that keeps allocations for a leak and runs it again).
class Checked {
public:
    // True when the key was in the table; puts it in.
    bool Seen(const std::string &key) {
        const Slot k{Fnv(key) | 1, std::hash<std::string>()(key)};
        if (used * 2 >= slots.size()) {
            std::fill(slots.begin(), slots.end(), Slot{});
            used = 0;
        }
        for (size_t i = k.a & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].a == k.a && slots[i].b == k.b) return true;
            if (slots[i].a == 0) {
                slots[i] = k;
                ++used;
                return false;
            }
        }
    }

private:
    struct Slot {
        uint64_t a = 0, b = 0;
    };
    static uint64_t Fnv(const std::string &s) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h;
    }
    std::vector<Slot> slots = std::vector<Slot>(size_t(1) << 18);
    size_t used = 0;
};

}  // namespace

const std::string &Root() {
    static Tree tree;
    return tree.path;
}

Mode &RunMode() {
    static Mode mode;
    return mode;
}

namespace {

// The kept host; made after the tree, so deleted before it at exit.
std::unique_ptr<hostsim::Host> &Kept() {
    static std::unique_ptr<hostsim::Host> kept;
    return kept;
}

hostsim::Host &Begin() {
    static NullBuffer nullBuffer;
    static std::ostream nullStream(&nullBuffer);
    const std::string &root = Root();
    std::unique_ptr<hostsim::Host> &kept = Kept();
    if (!kept || !RunMode().reuse) {
        kept.reset();
        kept = std::make_unique<hostsim::Host>(root);
    }
    kept->SetLogStream(&nullStream);
    return *kept;
}

}  // namespace

Session::Session() : host(Begin()) {}

Session::~Session() {
    if (RunMode().reuse)
        host.Reset();
    else
        Kept().reset();
}

void WriteFile(const std::string &relative, const std::string &text) {
    fs::path p = fs::path(Root()) / relative;
    fs::create_directories(p.parent_path());
    // Written anew and renamed into place: another file for stat(), so
    // that the kept host reads it again even when it has the size of the
    // last and is written within the same clock tick.
    fs::path tmp = p;
    tmp += ".new";
    std::ofstream(tmp, std::ios::binary) << text;
    fs::rename(tmp, p);
}

std::string &Output() {
    static std::string output;
    return output;
}

void Note(const std::string &text) {
    if (RunMode().record) Output() += text;
}

std::string Text(const uint8_t *data, size_t size) { return std::string(reinterpret_cast<const char *>(data), size); }

void Split(const std::string &text, std::string &first, std::string &second) {
    size_t nul = text.find('\0');
    first = text.substr(0, nul);
    second = nul == std::string::npos ? "" : text.substr(nul + 1);
}

void Check(bool ok, const char *what, const std::string &text) {
    if (ok) return;
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

void RoundTrip(const std::string &scenario) {
    const std::string input = Root() + "/Scenarios/input.scn";
    {
        std::ofstream(input, std::ios::binary) << scenario;
    }
    std::string first, second;
    std::map<std::string, std::string> parents1, parents2;
    {
        Session session;
        hostsim::Host &host = session.host;
        try {
            host.LoadScenario(input);
        } catch (const hostsim::Error &) {
            return;  // refused with a message: a sound result
        }
        host.Step(0.25);
        host.Step(0.0);
        host.Step(1.0);
        first = Save(host, "first.scn");
        parents1 = Parents(host);
        for (const std::string &l : host.LogLines()) Note(l + "\n");
    }
    // The replay driver records what every input makes: there each round
    // trip runs whole.
    if (!RunMode().record) {
        static Checked checked;
        std::string key = first;
        for (const auto &[vessel, parent] : parents1) key += '\0' + vessel + '\0' + parent;
        if (checked.Seen(key)) return;
    }
    {
        Session session;
        hostsim::Host &host = session.host;
        try {
            host.LoadScenario(Root() + "/Scenarios/first.scn");
        } catch (const hostsim::Error &e) {
            Check(false, (std::string("the host refuses its own save: ") + e.what()).c_str(), first);
        }
        second = Save(host, "second.scn");
        parents2 = Parents(host);
        for (const std::string &l : host.LogLines()) Note(l + "\n");
    }
    Note("--- first save:\n" + first + "--- second save:\n" + second);
    // Saves the same: the lines left out below would go from both alike.
    if (first == second) return;
    std::string x = first, y = second;
    WithoutMovedHangers(x, y, parents1, parents2);
    Check(x == y, "a saved scenario does not save back the same",
          "--- input:\n" + scenario + "\n--- first save:\n" + first + "\n--- second save:\n" + second);
}

}  // namespace fuzz
