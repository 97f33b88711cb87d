// The scenario editor's page mechanism. Opening the editor for a vessel
// loads the library that the vessel's class file names as EditorModule and
// calls its secInit(editor window, vessel). The module answers with
// WM_SCNEDITOR messages to the editor window: SE_ADDPAGEBUTTON with an
// EditorPageSpec (the page is created at once from the module's template,
// with the vessel's handle as WM_INITDIALOG's lParam) or SE_ADDFUNCBUTTON;
// at most six of them together. Each page answers SE_GETVESSEL itself by
// writing the vessel's handle; every other message goes to the page's
// procedure.
#include "ui/HostUi.h"
#include "ui/UiState.h"

#include "session/context.h"
#include "win32/Resources.h"
#include "win32/Window.h"

#include <ScnEditorAPI.h>

#include "platform/Platform.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace hostui {

namespace {

const int MAX_BUTTONS = 6;

struct Page {
    std::string label;
    HINSTANCE module = nullptr;
    int templateId = 0;
    win32::Window *window = nullptr;
};

struct Editor {
    bool open = false;
    std::string vessel;
    OBJHANDLE hVessel = nullptr;
    std::string library;
    void *dl = nullptr;
    win32::Window *window = nullptr;
    std::vector<Page> pages;
    std::vector<std::string> funcButtons;
    std::vector<std::string> refused;  // labels sent after the sixth button
    std::vector<std::string> faults;   // pages whose template could not be made
    int current = -1;
};

Editor g_editor;

std::string Trim(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The value of key in a configuration file ("" when absent).
std::string ReadKey(const std::string &path, const char *key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t semi = line.find(';');
        if (semi != std::string::npos) line.erase(semi);
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (strcasecmp(Trim(line.substr(0, eq)).c_str(), key) == 0) return Trim(line.substr(eq + 1));
    }
    return std::string();
}

bool IsFile(const std::string &p) {
    platform::Stamp st;
    return platform::StatPath(p, st) && st.regular;
}

std::string LabelOf(const char *label) { return std::string(label, strnlen(label, 32)); }

// The editor takes at most MAX_BUTTONS page and function buttons together.
bool Full(const Editor &e) { return static_cast<int>(e.pages.size() + e.funcButtons.size()) >= MAX_BUTTONS; }

bool EditorMessage(win32::Window *, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    if (msg != WM_SCNEDITOR) return false;
    Editor &e = g_editor;
    switch (LOWORD(wp)) {
        case SE_ADDPAGEBUTTON: {
            const EditorPageSpec *spec = reinterpret_cast<const EditorPageSpec *>(lp);
            result = FALSE;
            if (!spec) return true;
            std::string label = LabelOf(spec->btnlabel);
            if (Full(e)) {
                e.refused.push_back(label);
                return true;
            }
            Page page;
            page.label = label;
            page.module = spec->hDLL;
            page.templateId = spec->ResId;
            OBJHANDLE hVessel = e.hVessel;
            win32::HostHandler wrapper = [hVessel](win32::Window *, UINT m, WPARAM w, LPARAM l, LRESULT &r) {
                if (m == WM_SCNEDITOR && LOWORD(w) == SE_GETVESSEL) {
                    if (l) *reinterpret_cast<OBJHANDLE *>(l) = hVessel;
                    r = 0;
                    return true;
                }
                return false;
            };
            std::string why;
            page.window = win32::CreateDialogFromTemplate(spec->hDLL, spec->ResId, spec->TabProc,
                                                          reinterpret_cast<LPARAM>(hVessel), e.window, wrapper,
                                                          "page:" + std::to_string(spec->ResId), &why);
            if (!page.window) {
                e.faults.push_back(label + ": " + why);
                host::Log("scenario editor: page \"" + label + "\": " + why);
                return true;
            }
            e.pages.push_back(page);
            result = TRUE;
            return true;
        }
        case SE_ADDFUNCBUTTON: {
            const EditorFuncSpec *spec = reinterpret_cast<const EditorFuncSpec *>(lp);
            result = FALSE;
            if (!spec) return true;
            std::string label = LabelOf(spec->btnlabel);
            if (Full(e)) {
                e.refused.push_back(label);
                return true;
            }
            e.funcButtons.push_back(label);
            result = TRUE;
            return true;
        }
        case SE_GETVESSEL:
            if (lp) *reinterpret_cast<OBJHANDLE *>(lp) = e.hVessel;
            result = 0;
            return true;
        default: return false;
    }
}

nlohmann::json Listing() {
    const Editor &e = g_editor;
    nlohmann::json pages = nlohmann::json::array();
    for (const Page &p : e.pages) pages.push_back({{"label", p.label}, {"template", p.templateId}});
    return {{"vessel", e.vessel},
            {"editorModule", e.library},
            {"pages", pages},
            {"buttons", e.funcButtons},
            {"refused", e.refused},
            {"faults", e.faults}};
}

Page &RequirePage() {
    Editor &e = g_editor;
    if (!e.open) throw hostsim::Error("the scenario editor is not open (editor NAME)");
    if (e.current < 0 || e.current >= static_cast<int>(e.pages.size()) || !win32::FromHandle(e.pages[e.current].window->Handle()))
        throw hostsim::Error("no editor page is shown (page LABEL)");
    return e.pages[e.current];
}

win32::Window *RequireControl(Page &page, int id) {
    win32::Window *c = win32::Child(page.window, id);
    if (!c) throw hostsim::Error("page \"" + page.label + "\" has no control " + std::to_string(id));
    return c;
}

nlohmann::json DescribePage(const Page &page) {
    nlohmann::json controls = nlohmann::json::array();
    for (win32::Window *c : page.window->children) controls.push_back(win32::Describe(c));
    return {{"page", page.label}, {"template", page.templateId}, {"controls", controls}, {"beeps", win32::BeepCount()}};
}

void Release(bool silent) {
    Editor &e = g_editor;
    if (e.window) {
        if (silent)
            e.window = nullptr;  // DiscardAll forgets the windows
        else
            win32::Destroy(e.window);
    }
    platform::FreeModuleLibrary(e.dl);
    g_editor = Editor();
}

}  // namespace

nlohmann::json OpenEditor(hostsim::Host &host, const std::string &vessel) {
    Bind(host);
    OBJHANDLE h = host.FindVessel(vessel);
    if (!h) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    CloseEditor();

    std::string cfg = host.ClassConfigPath(vessel);
    if (cfg.empty()) throw hostsim::Error("\"" + vessel + "\" has no class file");
    std::string library = ReadKey(cfg, "EditorModule");
    if (library.empty()) throw hostsim::Error("the class file of \"" + vessel + "\" names no EditorModule");
    std::string rel = library;
    for (char &c : rel)
        if (c == '\\') c = '/';
    if (rel.size() > 4 && strcasecmp(rel.c_str() + rel.size() - 4, ".dll") == 0) rel.erase(rel.size() - 4);
    std::string path = host.Root() + "/Modules/" + rel + platform::kModuleSuffix;
    if (!IsFile(path)) throw hostsim::Error("EditorModule " + library + ": no library " + path);

    std::string why;
    void *dl = platform::LoadModuleLibrary(path, &why);
    if (!dl) throw hostsim::Error("EditorModule " + library + ": " + why);
    typedef void (*SecInit)(HWND, OBJHANDLE);
    SecInit secInit = reinterpret_cast<SecInit>(platform::ModuleExport(dl, "secInit"));

    Editor &e = g_editor;
    e.open = true;
    e.vessel = vessel;
    e.hVessel = h;
    e.library = library;
    e.dl = dl;
    e.window = win32::CreateHostWindow("editor", EditorMessage);
    if (secInit) {
        host::VesselScope scope(h);
        secInit(e.window->Handle(), h);
    }
    nlohmann::json out = Listing();
    out["secInit"] = secInit != nullptr;
    return out;
}

void CloseEditor() { Release(false); }
void DropEditor() { Release(true); }
bool EditorOpen() { return g_editor.open; }
std::string EditorVessel() { return g_editor.vessel; }

win32::Window *CurrentPage() {
    const Editor &e = g_editor;
    if (!e.open || e.current < 0 || e.current >= static_cast<int>(e.pages.size())) return nullptr;
    return win32::FromHandle(e.pages[e.current].window->Handle());
}

nlohmann::json SelectPage(hostsim::Host &host, const std::string &label) {
    Bind(host);
    Editor &e = g_editor;
    if (!e.open) throw hostsim::Error("the scenario editor is not open (editor NAME)");
    int found = -1;
    for (std::size_t i = 0; i < e.pages.size() && found < 0; ++i)
        if (e.pages[i].label == label) found = static_cast<int>(i);
    for (std::size_t i = 0; i < e.pages.size() && found < 0; ++i)
        if (strcasecmp(e.pages[i].label.c_str(), label.c_str()) == 0) found = static_cast<int>(i);
    if (found < 0) throw hostsim::Error("the editor has no page \"" + label + "\"");
    e.current = found;
    return DescribePage(RequirePage());
}

nlohmann::json PageClick(hostsim::Host &host, int id) {
    Bind(host);
    Page &page = RequirePage();
    win32::Window *c = RequireControl(page, id);
    host::VesselScope scope(g_editor.hVessel);
    if (!win32::Click(c))
        throw hostsim::Error("control " + std::to_string(id) + " (" + win32::KindName(c->kind, c->className) +
                             ") cannot be clicked");
    return DescribePage(RequirePage());
}

nlohmann::json PageType(hostsim::Host &host, int id, const std::string &text) {
    Bind(host);
    Page &page = RequirePage();
    win32::Window *c = RequireControl(page, id);
    if (c->kind != win32::ControlKind::Edit) throw hostsim::Error("control " + std::to_string(id) + " is not an edit box");
    int taken;
    {
        host::VesselScope scope(g_editor.hVessel);
        taken = win32::TypeText(c, text);
    }
    nlohmann::json out = DescribePage(RequirePage());
    out["typed"] = text;
    out["taken"] = taken;
    return out;
}

nlohmann::json PageSpin(hostsim::Host &host, int id, bool up) {
    Bind(host);
    Page &page = RequirePage();
    win32::Window *c = RequireControl(page, id);
    if (c->kind != win32::ControlKind::UpDown) throw hostsim::Error("control " + std::to_string(id) + " is not an up-down control");
    {
        host::VesselScope scope(g_editor.hVessel);
        win32::Spin(c, up);
    }
    return DescribePage(RequirePage());
}

nlohmann::json PageShow(hostsim::Host &host) {
    Bind(host);
    return DescribePage(RequirePage());
}

}  // namespace hostui
