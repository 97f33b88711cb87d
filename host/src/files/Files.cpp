#include "files/Files.h"
#include <vector>
#include <filesystem>

#include <dirent.h>
#include "platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace host {

std::string StripCR(std::string s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

std::string LineAsRead(std::string s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();  // the CRLF line end, first: "x\r\0\r" is "x\r"
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::string CleanLine(const std::string &raw) {
    std::string s = raw.substr(0, raw.find(';'));
    size_t e = s.find_last_not_of(" \t");
    if (e == std::string::npos) return "";
    s.erase(e + 1);
    size_t b = s.find_first_not_of(" \t");
    return s.substr(b);
}

std::string LineText(const std::string &raw) { return CleanLine(raw); }

void WriteLine(std::string &out, const std::string &line) {
    out += line;
    if (!line.empty() && line.back() == '\r') out += ' ';
    out += '\n';
}

bool IEquals(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

bool IStartsWith(const std::string &s, const char *prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)prefix[i])) return false;
    return true;
}

std::string Lower(std::string s) {
    for (char &c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

bool SafeRelativePath(const std::string &name, bool allowLeadingSeparator, std::string &rel, std::string *why) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':') {
        if (why) *why = "a drive path";
        return false;
    }
    if (!s.empty() && s[0] == '/' && !allowLeadingSeparator) {
        if (why) *why = "an absolute path";
        return false;
    }
    std::vector<std::string> parts;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (why) *why = "a \"..\" part";
            return false;
        }
        parts.push_back(part);
    }
    if (parts.empty()) {
        if (why) *why = "an empty name";
        return false;
    }
    rel.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) rel += '/';
        rel += parts[i];
    }
    return true;
}

static bool Exists(const std::string &p, bool *isDir = nullptr) {
    platform::Stamp st;
    if (!platform::StatPath(p, st)) return false;
    if (isDir) *isDir = st.directory;
    return true;
}

// The entry of dir named part, as spelled or else without case; "" if none.
static std::string MatchEntry(const std::string &dir, const std::string &part) {
    if (Exists(dir + "/" + part)) return part;
    DIR *d = opendir(dir.c_str());
    if (!d) return "";
    std::string found;
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    // Directory order is arbitrary: take the smallest match so the choice is stable.
    std::sort(names.begin(), names.end());
    for (const std::string &n : names)
        if (IEquals(n, part)) return n;
    return found;
}

static std::vector<std::string> Split(const std::string &rel) {
    std::vector<std::string> parts;
    std::stringstream ss(rel);
    std::string p;
    while (std::getline(ss, p, '/'))
        if (!p.empty()) parts.push_back(p);
    return parts;
}

namespace {

// What a session found in its install tree. The tree is taken to hold still
// while a session runs: a path once found is found again without asking the
// file system (every vessel of a class resolves the same class file, module
// and project file); a path not found is looked for again, so a file made
// meanwhile is found. A file's lines are kept with what stat() told of it and
// read again when that changes (a file the session wrote, say).
std::unordered_map<std::string, std::string> g_found;

struct Read {
    platform::Stamp stamp;
    std::vector<std::string> lines;
};
std::unordered_map<std::string, Read> g_read;
std::unordered_map<std::string, std::string> g_classes;  // class files found, by (root, class)

// Classes without a class file, by (root, class): what the session found of
// them (the reason, with its hint of a near class, once a caller asked for
// it). A session looks for them again on every call, so a class file made
// meanwhile is found; what it found is taken on by the next session of a
// host that keeps its tree (ForgetFiles(true)), and then stands.
struct Missing {
    bool whyKnown = false;
    std::string why;
};
std::unordered_map<std::string, Missing> g_missing, g_missingKept;

}  // namespace

void ForgetLines(const std::string &path) { g_read.erase(path); }

void ForgetFiles(bool keepTree) {
    if (keepTree) {
        for (auto &[key, m] : g_missing) {
            Missing &kept = g_missingKept[key];
            if (m.whyKnown || !kept.whyKnown) kept = std::move(m);
        }
        g_missing.clear();
        return;
    }
    g_found.clear();
    g_read.clear();
    g_classes.clear();
    g_missing.clear();
    g_missingKept.clear();
}

static std::string ClassConfigFileFresh(const std::string &root, const std::string &className, std::string *why);

static std::string ResolveCaseFresh(const std::string &dir, const std::string &rel);

std::string ResolveCase(const std::string &dir, const std::string &rel) {
    std::string key = dir;
    key += '\0';
    key += rel;
    auto it = g_found.find(key);
    if (it != g_found.end()) return it->second;
    std::string found = ResolveCaseFresh(dir, rel);
    if (!found.empty()) g_found.emplace(std::move(key), found);
    return found;
}

static std::string ResolveCaseFresh(const std::string &dir, const std::string &rel) {
    std::string cur = dir;
    for (const std::string &p : Split(rel)) {
        std::string m = MatchEntry(cur, p);
        if (m.empty()) return "";
        cur += "/" + m;
    }
    return Exists(cur) ? cur : "";
}

std::string ResolveCaseForWrite(const std::string &dir, const std::string &rel) {
    std::vector<std::string> parts = Split(rel);
    if (parts.empty()) return "";
    std::string cur = dir;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string m = MatchEntry(cur, parts[i]);
        if (m.empty()) return "";
        cur += "/" + m;
    }
    std::string m = MatchEntry(cur, parts.back());
    return cur + "/" + (m.empty() ? parts.back() : m);
}

std::string ClassConfigFile(const std::string &root, const std::string &className, std::string *why) {
    // Asked for every vessel, up to three times: a class found is found again.
    std::string key = root;
    key += '\0';
    key += className;
    auto it = g_classes.find(key);
    if (it != g_classes.end()) return it->second;
    auto kept = g_missingKept.find(key);
    if (kept != g_missingKept.end() && (kept->second.whyKnown || !why)) {
        if (why) *why = kept->second.why;
        return "";
    }
    std::string reason;
    std::string p = ClassConfigFileFresh(root, className, why ? &reason : nullptr);
    if (!p.empty()) {
        g_classes.emplace(std::move(key), p);
        return p;
    }
    Missing &m = g_missing[key];
    if (why) {
        m.whyKnown = true;
        m.why = reason;
        *why = std::move(reason);
    }
    return p;
}

// Edits (insert, delete, change) from a to b, letter case ignored.
static size_t EditDistanceNoCase(const std::string &a, const std::string &b) {
    std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (same ? 0 : 1)});
        }
        std::swap(row, next);
    }
    return row[b.size()];
}

// For a class that has no class file: the class of the install tree's class
// files (Config/Vessels/ and Config/, at most a few folders deep) nearest to
// it, at most two edits away, spelt with '\\' as scenarios name classes; "".
static std::string NearestClass(const std::string &root, const std::string &className) {
    namespace fs = std::filesystem;
    std::string best;
    size_t bestDistance = 3;
    for (const char *top : {"Config/Vessels", "Config"}) {
        const fs::path base = fs::path(root) / top;
        std::error_code ec;
        size_t seen = 0;
        for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end && seen < 5000; it.increment(ec), ++seen) {
            if (it.depth() > 3) it.disable_recursion_pending();
            if (!it->is_regular_file(ec) || it->path().extension() != ".cfg") continue;
            fs::path rel = it->path().lexically_relative(base);
            rel.replace_extension();
            std::string name = rel.generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            // At least as many edits as the lengths differ: a long name is
            // not compared letter by letter with every class.
            const size_t gap = className.size() > name.size() ? className.size() - name.size() : name.size() - className.size();
            if (gap >= bestDistance) continue;
            size_t d = EditDistanceNoCase(className, name);
            if (d < bestDistance && d > 0) bestDistance = d, best = name;
        }
    }
    return best;
}

static std::string ClassConfigFileFresh(const std::string &root, const std::string &className, std::string *why) {
    std::string rel, bad;
    if (!SafeRelativePath(className, true, rel, &bad)) {
        if (why) *why = "refused: " + bad + " would lead outside the install tree";
        return "";
    }
    std::string p = ResolveCase(root, "Config/Vessels/" + rel + ".cfg");
    if (p.empty()) p = ResolveCase(root, "Config/" + rel + ".cfg");
    if (p.empty() && why) {
        *why = "no class file Config/Vessels/" + rel + ".cfg or Config/" + rel + ".cfg";
        std::string near = NearestClass(root, className);
        if (!near.empty()) *why += " (did you mean the class \"" + near + "\"?)";
    }
    return p;
}

static std::unordered_set<File *> g_files;

File *NewFile(File::Kind kind) {
    File *f = new File;
    f->kind = kind;
    g_files.insert(f);
    return f;
}

void FreeFile(File *f) {
    if (g_files.erase(f)) delete f;
}

File *FileOf(FILEHANDLE h) {
    File *f = static_cast<File *>(h);
    return g_files.count(f) ? f : nullptr;
}

bool ReadLines(const std::string &path, std::vector<std::string> &lines) {
    platform::Stamp st;
    bool known = platform::StatPath(path, st) && st.regular;
    if (known) {
        auto it = g_read.find(path);
        if (it != g_read.end() && it->second.stamp.SameFile(st)) {
            lines = it->second.lines;
            return true;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    lines.clear();
    std::string l;
    while (std::getline(in, l)) lines.push_back(LineAsRead(l));
    if (known) g_read[path] = Read{st, lines};
    return true;
}

namespace {

bool IEqualsView(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// LineText without making a string.
std::string_view CleanView(std::string_view s) {
    s = s.substr(0, s.find(';'));
    size_t e = s.find_last_not_of(" \t");
    if (e == std::string_view::npos) return {};
    s = s.substr(0, e + 1);
    return s.substr(s.find_first_not_of(" \t"));
}

}  // namespace

bool FindItem(const File *f, const char *item, std::string &value) {
    if (!f || !item) return false;
    // Every vessel's class set-up asks for a dozen keys: the lines are read
    // in place, and only the value found is copied.
    const std::string_view want(item);
    for (const std::string &raw : f->lines) {
        if (raw.size() > 511) return false;  // the host's 512-byte line buffer ends the search
        std::string_view l = CleanView(raw);
        if (IEqualsView(l, "END_PARSE")) return false;
        size_t eq = l.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = l.substr(0, eq);
        size_t e = key.find_last_not_of(" \t");
        key = (e == std::string_view::npos) ? std::string_view() : key.substr(0, e + 1);
        if (!IEqualsView(key, want)) continue;
        std::string_view val = l.substr(eq + 1);
        size_t b = val.find_first_not_of(" \t");
        if (b == std::string_view::npos) return false;
        value.assign(val.substr(b));
        return true;
    }
    return false;
}

bool ParseIntItem(const std::string &value, int &i) {
    int v;
    if (std::sscanf(value.c_str(), "%d", &v) != 1) return false;
    i = v;
    return true;
}

bool ParseFloatItem(const std::string &value, double &d) {
    double v;
    if (std::sscanf(value.c_str(), "%lf", &v) != 1) return false;
    d = v;
    return true;
}

bool ParseBoolItem(const std::string &value, bool &b) {
    if (IStartsWith(value, "true")) { b = true; return true; }
    if (IStartsWith(value, "false")) { b = false; return true; }
    return false;
}

bool ParseVecItem(const std::string &value, VECTOR3 &v) {
    double x, y, z;
    if (std::sscanf(value.c_str(), "%lf%lf%lf", &x, &y, &z) != 3) return false;
    v = _V(x, y, z);
    return true;
}

std::string FormatFloat2024(double d) {
    std::string s = Fixed(d, 6);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.push_back('0');
    }
    return s;
}

std::string FormatFloatCfg(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

std::string Fixed(double d, int n) {
    char buf[400];
    // std::to_chars writes what "%.*f" writes in the C locale, without the
    // format's parsing and the multi-precision digits printf works through:
    // a save writes a few of these for every vessel.
    if (std::isfinite(d) && n >= 0) {
        std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, n);
        if (r.ec == std::errc()) return std::string(buf, r.ptr);
    }
    std::snprintf(buf, sizeof buf, "%.*f", n, d);
    return buf;
}

std::string FixedPose(double d, int n) {
    std::string s = Fixed(d, n);
    // The pose lines are worked out again on every load, and the sign of a
    // rounding error (-1e-12 or 1e-12) must not change what a save writes.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    return s;
}

std::string MapPath(const std::string &root, const char *fname, PathRoot proot, bool forWrite, std::string *why) {
    if (!fname) {
        if (why) *why = "no file name";
        return "";
    }
    std::string name = fname, prefix, ext;
    switch (proot) {
        case CONFIG: prefix = "Config/"; break;
        case SCENARIOS: prefix = "Scenarios/"; ext = ".scn"; break;
        case MESHES: prefix = "Meshes/"; ext = ".msh"; break;
        case TEXTURES: prefix = "Textures/"; ext = ".dds"; break;
        case TEXTURES2: prefix = "Textures2/"; ext = ".dds"; break;
        default: break;
    }
    std::string rel;
    // Under a named root the simulator joins the root's folder and the name, so a
    // leading separator stays inside; from the root itself it would be absolute.
    if (!SafeRelativePath(name, !prefix.empty(), rel, why)) return "";
    rel = prefix + rel + ext;
    return forWrite ? ResolveCaseForWrite(root, rel) : ResolveCase(root, rel);
}

}  // namespace host
