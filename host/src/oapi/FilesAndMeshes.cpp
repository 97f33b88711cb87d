// The oapi* free functions of the host for scenario and configuration files
// and meshes, traced with the current vessel's name.
// The SDK declares some results const-qualified (const OBJHANDLE, const MESHHANDLE).
#pragma GCC diagnostic ignored "-Wignored-qualifiers"

#include "world/Internal.h"
#include "session/context.h"
#include "trace/trace.h"

#include <cstdio>
#include <fstream>

using host::trace::Text;
using host::trace::Vec;
using nlohmann::json;

namespace {

// Gives modules their scenario and configuration files and their meshes, and traces the calls. A
// handle is turned into its host::File by FileOf on each call, so a dead handle ends in a false
// result or an ignored write. Readers take lines from the object's memory, and writers append to
// its out text. For a file opened here for writing, that text reaches the disk only in
// oapiCloseFile, which also frees the object. Scenario files pass through the same helpers but are
// not closed here.
json FileJson(FILEHANDLE h) {
    host::File *f = host::FileOf(h);
    if (!f) return nullptr;
    const std::string &root = host::RootDir();
    std::string p = f->path;
    // The slash is part of the comparison, so with root "/a/sim" the path "/a/sim/Config/x.cfg" is
    // traced as "Config/x.cfg", while "/a/sim2/x.cfg" keeps its full path.
    if (!root.empty() && p.compare(0, root.size() + 1, root + "/") == 0) p = p.substr(root.size() + 1);
    return p;
}

const char *Cur() { return host::CurrentVesselName(); }

// Shared by the scenario writers and oapiWriteLine, so it takes both kinds of output file. The
// text must bring its own LF: "a\r\n" goes to WriteLine as "a\r", which puts the LF back, and
// other text is appended unchanged.
void Write(FILEHANDLE scn, const std::string &text) {
    host::File *f = host::FileOf(scn);
    if (!f || (f->kind != host::File::OUT && f->kind != host::File::SCENARIO_OUT)) {
        host::Log("Warning: a scenario write to a file that is not open for writing was ignored");
        return;
    }
    // A line that ends in '\r' before its LF is written so that it reads back
    // with that '\r' (see host::WriteLine).
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        host::WriteLine(f->out, text.substr(0, text.size() - 1));
    else
        f->out += text;
}

std::string Item(const char *item) { return item ? item : ""; }

}  // namespace

// Scenario files -----------------------------------------------------------

bool oapiReadScenario_nextline(FILEHANDLE scn, char *&line) {
    // False at the end of the lines, at END in any letter case, and for a handle that is no
    // scenario input; line is then left as it was. The position moves on before the END test, so
    // END itself is used up.
    host::File *f = host::FileOf(scn);
    bool ok = false;
    if (f && f->kind == host::File::SCENARIO_IN && f->next < f->lines.size()) {
        // The text every reader takes the line to say (ParseScenarioText ended
        // the vessel's lines by it): the module reads it, and writes it back.
        std::string l = host::LineText(f->lines[f->next++]);
        if (!host::IEquals(l, "END")) {
            // The buffer belongs to the file object and is filled anew by the next successful
            // call, so a module must copy what it wants to keep.
            f->lineBuf.assign(l.begin(), l.end());
            f->lineBuf.push_back(0);
            line = f->lineBuf.data();
            ok = true;
        }
    }
    HOST_TRACE("oapiReadScenario_nextline", Cur(), {FileJson(scn)}, ok ? json(line) : json(false));
    return ok;
}

void oapiWriteScenario_string(FILEHANDLE scn, char *item, char *string) {
    HOST_TRACE("oapiWriteScenario_string", Cur(), {FileJson(scn), Text(item), Text(string)});
    // A null item or string is written as empty text, so the line keeps its two leading blanks and
    // its separator.
    Write(scn, "  " + Item(item) + " " + (string ? string : "") + "\n");
}

void WriteScenario_state(FILEHANDLE f, char *tag, const AnimState &s) {
    HOST_TRACE("WriteScenario_state", Cur(), {FileJson(f), Text(tag), {(int)s.action, s.pos}});
    char buf[64];
    // The file holds the action one lower than in memory, and sscan_state adds the one back:
    // action 2 at 0.25 is written as "1 0.2500". The position keeps four decimals only.
    std::snprintf(buf, sizeof buf, "%d %0.4f", (int)s.action - 1, s.pos);
    Write(f, "  " + Item(tag) + " " + buf + "\n");
}

void sscan_state(char *str, AnimState &s) {
    HOST_TRACE("sscan_state", Cur(), {Text(str)});
    int action = 0;
    double pos = 0;
    // The action's range is checked before the cast, and %lf also accepts "nan" and "inf", hence
    // the finite test. On failure s keeps its old state; text after the two numbers is ignored.
    if (!str || std::sscanf(str, "%d%lf", &action, &pos) != 2 || action + 1 < AnimState::STOPPED ||
        action + 1 > AnimState::OPENING || !std::isfinite(pos)) {
        host::Logf("Warning: sscan_state: \"%s\" is not an action and a position", str ? str : "");
        return;
    }
    s.action = static_cast<AnimState::Action>(action + 1);
    s.pos = pos;
}

void oapiWriteScenario_int(FILEHANDLE scn, char *item, int i) {
    HOST_TRACE("oapiWriteScenario_int", Cur(), {FileJson(scn), Text(item), i});
    Write(scn, "  " + Item(item) + " " + std::to_string(i) + "\n");
}

void oapiWriteScenario_float(FILEHANDLE scn, char *item, double d) {
    HOST_TRACE("oapiWriteScenario_float", Cur(), {FileJson(scn), Text(item), d});
    // Six decimals are kept at most: 2.5 is written as "2.5", and 0.0000001 as "0.0".
    Write(scn, "  " + Item(item) + " " + host::FormatFloat2024(d) + "\n");
}

void oapiWriteScenario_vec(FILEHANDLE scn, char *item, const VECTOR3 &vec) {
    HOST_TRACE("oapiWriteScenario_vec", Cur(), {FileJson(scn), Text(item), Vec(vec)});
    Write(scn, "  " + Item(item) + " " + host::FormatFloat2024(vec.x) + " " + host::FormatFloat2024(vec.y) + " " +
                   host::FormatFloat2024(vec.z) + "\n");
}

void oapiWriteLine(FILEHANDLE file, char *line) {
    HOST_TRACE("oapiWriteLine", Cur(), {FileJson(file), Text(line)});
    // No indent and no item name are added, and a null line gives an empty one. Through Write this
    // works on configuration files as well as scenarios.
    Write(file, std::string(line ? line : "") + "\n");
}

// Configuration files ------------------------------------------------------

FILEHANDLE oapiOpenFile(const char *fname, FileAccessMode mode, PathRoot root) {
    host::File *f = nullptr;
    std::string why;
    bool write = mode == FILE_OUT || mode == FILE_APP;
    // Without a session the path stays empty: a write mode then returns null, while FILE_IN still
    // gets an empty file object.
    std::string path = host::g_session ? host::MapPath(host::RootDir(), fname, root, write, &why) : "";
    if (path.empty() && !why.empty() && host::g_session)
        host::Logf("Warning: oapiOpenFile(\"%s\") refused: %s", fname ? fname : "", why.c_str());
    if (!write) {
        std::vector<std::string> lines;
        bool ok = !path.empty() && host::ReadLines(path, lines);
        // FILE_IN returns a handle even for a file that cannot be read, with exists false, no path
        // and no lines. Another reading mode returns null in that case.
        if (ok || mode == FILE_IN) {
            f = host::NewFile(host::File::IN);
            f->mode = mode;
            f->path = ok ? path : "";
            f->exists = ok;
            f->lines = std::move(lines);
        }
    } else if (!path.empty()) {
        // Nothing on disk is touched yet. FILE_OUT starts with empty text, so an existing file
        // keeps its content until the close replaces it.
        f = host::NewFile(host::File::OUT);
        f->mode = mode;
        f->path = path;
        f->exists = true;
        if (mode == FILE_APP) {
            // Appending loads the old text first, because the close writes the whole file again.
            // Binary mode keeps its line ends as they are, and a missing file gives empty text.
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            if (in) ss << in.rdbuf();
            f->out = ss.str();
        }
    }
    HOST_TRACE("oapiOpenFile", Cur(), {Text(fname), (int)mode, (int)root}, f ? FileJson(f) : json(nullptr));
    return f;
}

void oapiCloseFile(FILEHANDLE file, FileAccessMode mode) {
    // Traced before the object is freed, since FileJson needs it for the path. The mode is only
    // traced; the object's own kind decides what happens.
    HOST_TRACE("oapiCloseFile", Cur(), {FileJson(file), (int)mode});
    host::File *f = host::FileOf(file);
    // Scenario objects stay alive here, and closing a handle that is already dead does nothing.
    if (!f || f->kind == host::File::SCENARIO_IN || f->kind == host::File::SCENARIO_OUT) return;
    if (f->kind == host::File::OUT) {
        // Binary mode writes the text byte for byte, so a '\r' kept by WriteLine is not changed on
        // the way.
        std::ofstream out(f->path, std::ios::binary | std::ios::trunc);
        out << f->out;
        if (!out) host::Logf("Warning: %s could not be written", f->path.c_str());
        // Done after a failed write too, since opening with trunc may already have emptied the
        // file.
        host::ForgetLines(f->path);
    }
    host::FreeFile(f);
}

bool oapiReadItem_string(FILEHANDLE f, char *item, char *string) {
    std::string val;
    // An item with an empty value counts as absent, as FindItem reports it so.
    bool ok = host::FindItem(host::FileOf(f), item, val) && string;
    if (ok) std::strcpy(string, val.c_str());
    HOST_TRACE("oapiReadItem_string", Cur(), {FileJson(f), Text(item)}, ok ? json(val) : json(false));
    return ok;
}

bool oapiReadItem_float(FILEHANDLE f, char *item, double &d) {
    std::string val;
    // The parser runs only when the item was found, and d keeps the caller's default if either
    // step fails. The int, bool and vector readers work alike.
    bool ok = host::FindItem(host::FileOf(f), item, val) && host::ParseFloatItem(val, d);
    HOST_TRACE("oapiReadItem_float", Cur(), {FileJson(f), Text(item)}, ok ? json(d) : json(false));
    return ok;
}

bool oapiReadItem_int(FILEHANDLE f, char *item, int &i) {
    std::string val;
    bool ok = host::FindItem(host::FileOf(f), item, val) && host::ParseIntItem(val, i);
    HOST_TRACE("oapiReadItem_int", Cur(), {FileJson(f), Text(item)}, ok ? json(i) : json(false));
    return ok;
}

bool oapiReadItem_bool(FILEHANDLE f, char *item, bool &b) {
    std::string val;
    bool ok = host::FindItem(host::FileOf(f), item, val) && host::ParseBoolItem(val, b);
    // A failure is traced as "not found", because false is a proper value of a bool item.
    HOST_TRACE("oapiReadItem_bool", Cur(), {FileJson(f), Text(item)}, ok ? json(b) : json("not found"));
    return ok;
}

bool oapiReadItem_vec(FILEHANDLE f, char *item, VECTOR3 &vec) {
    std::string val;
    bool ok = host::FindItem(host::FileOf(f), item, val) && host::ParseVecItem(val, vec);
    HOST_TRACE("oapiReadItem_vec", Cur(), {FileJson(f), Text(item)}, ok ? Vec(vec) : json(false));
    return ok;
}

static void WriteItem(FILEHANDLE fh, const char *item, const std::string &value) {
    host::File *f = host::FileOf(fh);
    // Stricter than Write: an item line goes only into a configuration file, never into a
    // scenario.
    if (!f || f->kind != host::File::OUT) {
        host::Log("Warning: oapiWriteItem to a file that is not open for writing was ignored");
        return;
    }
    // WriteLine adds the LF, so none is given here; item "Mass" with value "5" becomes "Mass = 5".
    host::WriteLine(f->out, Item(item) + " = " + value);
}

void oapiWriteItem_string(FILEHANDLE f, char *item, char *string) {
    HOST_TRACE("oapiWriteItem_string", Cur(), {FileJson(f), Text(item), Text(string)});
    WriteItem(f, item, string ? string : "");
}

void oapiWriteItem_float(FILEHANDLE f, char *item, double d) {
    HOST_TRACE("oapiWriteItem_float", Cur(), {FileJson(f), Text(item), d});
    // Six significant digits are kept, so 0.12345678 is written as 0.123457 and does not read back
    // exactly.
    WriteItem(f, item, host::FormatFloatCfg(d));
}

void oapiWriteItem_int(FILEHANDLE f, char *item, int i) {
    HOST_TRACE("oapiWriteItem_int", Cur(), {FileJson(f), Text(item), i});
    WriteItem(f, item, std::to_string(i));
}

void oapiWriteItem_bool(FILEHANDLE f, char *item, bool b) {
    HOST_TRACE("oapiWriteItem_bool", Cur(), {FileJson(f), Text(item), b});
    WriteItem(f, item, b ? "TRUE" : "FALSE");
}

void oapiWriteItem_vec(FILEHANDLE f, char *item, const VECTOR3 &vec) {
    HOST_TRACE("oapiWriteItem_vec", Cur(), {FileJson(f), Text(item), Vec(vec)});
    WriteItem(f, item,
              host::FormatFloatCfg(vec.x) + " " + host::FormatFloatCfg(vec.y) + " " + host::FormatFloatCfg(vec.z));
}

// Meshes -------------------------------------------------------------------

const MESHHANDLE oapiLoadMeshGlobal(const char *fname) {
    host::Mesh *m = fname ? host::LoadMesh(fname) : nullptr;
    HOST_TRACE("oapiLoadMeshGlobal", Cur(), {Text(fname)}, m ? json(m->name) : json(nullptr));
    return m;
}

const MESHHANDLE oapiLoadMeshGlobal(const char *fname, LoadMeshClbkFunc fClbk) {
    // Must be asked before LoadMesh, as the answer afterwards would reflect the load just made.
    bool first = fname && !host::MeshCached(fname);
    host::Mesh *m = fname ? host::LoadMesh(fname) : nullptr;
    HOST_TRACE("oapiLoadMeshGlobal", Cur(), {Text(fname), fClbk != nullptr}, m ? json(m->name) : json(nullptr));
    // Called after the trace entry, so whatever the callback traces follows the load it belongs
    // to. A failed load makes no call.
    if (m && fClbk) fClbk(m, first);
    return m;
}

DWORD oapiMeshGroupCount(MESHHANDLE hMesh) {
    // The handle is checked before the cast; anything that is not a mesh counts as 0 groups.
    DWORD n = host::IsMesh(hMesh) ? (DWORD)static_cast<host::Mesh *>(hMesh)->data.groups.size() : 0;
    HOST_TRACE("oapiMeshGroupCount", Cur(), {host::IsMesh(hMesh) ? json(static_cast<host::Mesh *>(hMesh)->name) : json(nullptr)}, n);
    return n;
}
