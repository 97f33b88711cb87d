/*
 * Does the part of the scenario editor that needs no window type: it finds and loads a vessel's
 * editor module, runs its secInit and keeps the record of what the module registered. StartEditor
 * closes the old editor, loads the library and fills the EditorState; the caller then creates its
 * window and hands it to InitEditor, which runs secInit and lists the result. Later requests check
 * that state through RequireOpen and RequireShownPage. Whether a page's window still exists is
 * asked through a callback, so the window code stays with the caller.
 */
#include "ui/EditorRecord.h"
#include "ui/HostUi.h"

#include "platform/Platform.h"
#include "session/context.h"

#include <ScnEditorAPI.h>

#include <cctype>
#include <cstring>
#include <fstream>

namespace hostui {

namespace {

const int MAX_BUTTONS = 6;

// Blank text gives "". The casts matter because isspace is undefined for negative char values.
std::string Trim(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool SameIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The strict comparison means a bare ".dll" does not match, so cutting the ending never leaves an
// empty name.
bool EndsWithIgnoringCase(const std::string &s, const std::string &end) {
    return s.size() > end.size() && SameIgnoringCase(s.substr(s.size() - end.size()), end);
}

// The value of key in a configuration file ("" when absent).
std::string ReadKey(const std::string &path, const char *key) {
    // A file that cannot be opened yields no lines, and so the same "" as an absent key.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Everything from the first semicolon is dropped before the line is split, so
        // "EditorModule = A\B ; note" gives "A\B". The first line with the key wins, even if its
        // value is empty.
        std::size_t semi = line.find(';');
        if (semi != std::string::npos) line.erase(semi);
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (SameIgnoringCase(Trim(line.substr(0, eq)), key)) return Trim(line.substr(eq + 1));
    }
    return std::string();
}

}  // namespace

// Pages and function buttons share the limit: with four pages and two buttons, the next request of
// either kind is refused. Admit adds only refused labels; the caller records an accepted one
// itself once it has succeeded.
bool EditorRecord::Admit(const std::string &label) {
    if (static_cast<int>(pages.size() + funcButtons.size()) < MAX_BUTTONS) return true;
    refused.push_back(label);
    return false;
}

// Exact matches are tried over the whole list first, so that "Fuel" and "FUEL" can both be
// reached. Returns -1 when neither pass finds the label.
int EditorRecord::FindPage(const std::string &label) const {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].label == label) return static_cast<int>(i);
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (SameIgnoringCase(pages[i].label, label)) return static_cast<int>(i);
    return -1;
}

nlohmann::json EditorRecord::Listing() const {
    nlohmann::json list = nlohmann::json::array();
    for (const PageEntry &p : pages) list.push_back({{"label", p.label}, {"template", p.templateId}});
    return {{"vessel", vessel},       {"editorModule", library}, {"pages", list},
            {"buttons", funcButtons}, {"refused", refused},      {"faults", faults}};
}

// Kept in the record so that the listing shows it, and logged as well.
void EditorRecord::PageFault(const std::string &label, const std::string &why) {
    faults.push_back(label + ": " + why);
    host::Log("scenario editor: page \"" + label + "\": " + why);
}

// The vessel is checked before CloseEditor, so a mistyped name leaves the open editor as it was. A
// module that fails to load leaves no editor open, since the old one is closed by then. The state
// is filled last because CloseEditor resets the same object.
EditorModule StartEditor(hostsim::Host &host, const std::string &vessel, EditorState &e) {
    Bind(host);
    OBJHANDLE h = host.FindVessel(vessel);
    if (!h) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    CloseEditor();
    EditorModule m = LoadEditorModule(host, vessel);
    e.open = true;
    e.record.vessel = vessel;
    e.record.library = m.library;
    e.hVessel = h;
    e.dl = m.dl;
    return m;
}

nlohmann::json InitEditor(const EditorState &e, EditorModule::SecInit secInit, HWND window) {
    // A module without secInit is no error: the listing then says "secInit": false.
    if (secInit) {
        host::VesselScope scope(e.hVessel);
        secInit(window, e.hVessel);
    }
    // Must follow secInit: the module's messages change the record behind this const reference
    // while that call runs.
    nlohmann::json out = e.record.Listing();
    out["secInit"] = secInit != nullptr;
    return out;
}

void RequireOpen(const EditorState &e) {
    if (!e.open) throw hostsim::Error("the scenario editor is not open (editor NAME)");
}

int RequirePageLabelled(const EditorState &e, const std::string &label) {
    RequireOpen(e);
    int found = e.record.FindPage(label);
    if (found < 0) throw hostsim::Error("the editor has no page \"" + label + "\"");
    return found;
}

// Gives -1 for a closed editor, no selection, an index out of range or a destroyed window. The
// callback comes last because it uses the index unchecked.
int ShownPage(const EditorState &e, const std::function<bool(int)> &alive) {
    if (!e.open || e.current < 0 || e.current >= static_cast<int>(e.record.pages.size()) || !alive(e.current)) return -1;
    return e.current;
}

int RequireShownPage(const EditorState &e, const std::function<bool(int)> &alive) {
    RequireOpen(e);
    int page = ShownPage(e, alive);
    if (page < 0) throw hostsim::Error("no editor page is shown (page LABEL)");
    return page;
}

// Returns the error instead of throwing it, so the throw stands at the call site.
hostsim::Error NoControl(const EditorRecord &record, int page, int id) {
    return hostsim::Error("page \"" + record.pages[page].label + "\" has no control " + std::to_string(id));
}

// The field may fill its 32 bytes without a terminating null, so the length is bounded.
std::string ButtonLabel(const char *field) { return std::string(field, strnlen(field, 32)); }

// Turns the class file's EditorModule into a library path. "A\B.dll" becomes "A/B.dll", then
// "A/B", then Root()/Modules/A/B plus the platform's suffix. Each step that fails throws with its
// own message, and the library is loaded only after all the checks have passed.
EditorModule LoadEditorModule(hostsim::Host &host, const std::string &vessel) {
    if (!host.FindVessel(vessel)) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    std::string cfg = host.ClassConfigPath(vessel);
    if (cfg.empty()) throw hostsim::Error("\"" + vessel + "\" has no class file");
    std::string name = ReadKey(cfg, "EditorModule");
    if (name.empty()) throw hostsim::Error("the class file of \"" + vessel + "\" names no EditorModule");
    std::string rel = name;
    for (char &c : rel)
        if (c == '\\') c = '/';
    if (EndsWithIgnoringCase(rel, ".dll")) rel.erase(rel.size() - 4);
    std::string path = host.Root() + "/Modules/" + rel + platform::kModuleSuffix;
    // Tested before loading, so that a missing file is reported with its full path.
    platform::Stamp st;
    if (!platform::StatPath(path, st) || !st.regular) throw hostsim::Error("EditorModule " + name + ": no library " + path);
    EditorModule m;
    m.library = name;
    std::string why;
    m.dl = platform::LoadModuleLibrary(path, &why);
    if (!m.dl) throw hostsim::Error("EditorModule " + name + ": " + why);
    // May be null; InitEditor tests it before calling.
    m.secInit = reinterpret_cast<EditorModule::SecInit>(platform::ModuleExport(m.dl, "secInit"));
    return m;
}

nlohmann::json PageListing(const EditorRecord::PageEntry &page, nlohmann::json controls, int beeps) {
    return {{"page", page.label}, {"template", page.templateId}, {"controls", std::move(controls)}, {"beeps", beeps}};
}

nlohmann::json TypedListing(nlohmann::json page, const std::string &text, int taken) {
    page["typed"] = text;
    page["taken"] = taken;
    return page;
}

// Describes a request for the trace. lParam is read as a spec only for the two requests that carry
// one; a null lParam or any other request gives null.
nlohmann::json EditorRequestTrace(WPARAM wp, LPARAM lp) {
    if (!lp) return nullptr;
    if (LOWORD(wp) == SE_ADDPAGEBUTTON) {
        const EditorPageSpec *spec = reinterpret_cast<const EditorPageSpec *>(lp);
        return {{"btnlabel", std::string(spec->btnlabel, strnlen(spec->btnlabel, sizeof spec->btnlabel))},
                {"ResId", spec->ResId}};
    }
    if (LOWORD(wp) == SE_ADDFUNCBUTTON) {
        const EditorFuncSpec *spec = reinterpret_cast<const EditorFuncSpec *>(lp);
        return {{"btnlabel", std::string(spec->btnlabel, strnlen(spec->btnlabel, sizeof spec->btnlabel))}};
    }
    return nullptr;
}

}  // namespace hostui
