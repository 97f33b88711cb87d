// The scenario editor's page mechanism. Opening the editor for a vessel
// loads the library that the vessel's class file names as EditorModule and
// calls its secInit(editor window, vessel). The module answers with
// WM_SCNEDITOR messages to the editor window: SE_ADDPAGEBUTTON with an
// EditorPageSpec (the page is created at once from the module's template,
// with the vessel's handle as WM_INITDIALOG's lParam) or SE_ADDFUNCBUTTON;
// at most six of them together. Each page answers SE_GETVESSEL itself by
// writing the vessel's handle; every other message goes to the page's
// procedure.
#include "ui/EditorRecord.h"
#include "ui/HostUi.h"
#include "ui/UiState.h"

#include "session/context.h"
#include "win32/Resources.h"
#include "win32/Window.h"

#include <ScnEditorAPI.h>

#include "platform/Platform.h"

#include <vector>

namespace hostui {

namespace {

// Adds the windows to the state that EditorRecord.cpp works on. pageWindows[i] belongs to
// record.pages[i], so the two must grow together.
struct Editor : EditorState {
    win32::Window *window = nullptr;
    std::vector<win32::Window *> pageWindows;  // by the record's page index
};

// There is one editor at a time. Release puts this back to its default state.
Editor g_editor;

// Returns true when the message is dealt with, its answer then being in result; false leaves it to
// default handling. It runs inside secInit, while the module is sending its requests.
bool EditorMessage(win32::Window *, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result) {
    if (msg != WM_SCNEDITOR) return false;
    Editor &e = g_editor;
    switch (LOWORD(wp)) {
        case SE_ADDPAGEBUTTON: {
            const EditorPageSpec *spec = reinterpret_cast<const EditorPageSpec *>(lp);
            // Set first, so that each early return below answers the module with a refusal.
            result = FALSE;
            if (!spec) return true;
            std::string label = ButtonLabel(spec->btnlabel);
            // Asked before the window is made: a request over the limit creates nothing and only
            // leaves its label among the refused.
            if (!e.record.Admit(label)) return true;
            OBJHANDLE hVessel = e.hVessel;
            // Holds the vessel's handle by value, so a page answers without going through
            // g_editor.
            win32::HostHandler wrapper = [hVessel](win32::Window *, UINT m, WPARAM w, LPARAM l, LRESULT &r) {
                if (m == WM_SCNEDITOR && LOWORD(w) == SE_GETVESSEL) {
                    if (l) *reinterpret_cast<OBJHANDLE *>(l) = hVessel;
                    r = 0;
                    return true;
                }
                return false;
            };
            std::string why;
            // The page enters the record only once its window exists. A failed one is noted as a
            // fault and uses up none of the six places. During WM_INITDIALOG the page is therefore
            // not yet in the record.
            win32::Window *page = win32::CreateDialogFromTemplate(spec->hDLL, spec->ResId, spec->TabProc,
                                                                  reinterpret_cast<LPARAM>(hVessel), e.window, wrapper,
                                                                  "page:" + std::to_string(spec->ResId), &why);
            if (!page) {
                e.record.PageFault(label, why);
                return true;
            }
            // Both lists are extended here and nowhere else, which keeps one index valid for both.
            e.record.pages.push_back({label, spec->ResId});
            e.pageWindows.push_back(page);
            result = TRUE;
            return true;
        }
        case SE_ADDFUNCBUTTON: {
            const EditorFuncSpec *spec = reinterpret_cast<const EditorFuncSpec *>(lp);
            result = FALSE;
            if (!spec) return true;
            std::string label = ButtonLabel(spec->btnlabel);
            if (!e.record.Admit(label)) return true;
            // Only the label is kept from the spec.
            e.record.funcButtons.push_back(label);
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

// Whether the page's window is still there.
bool PageAlive(int page) { return win32::FromHandle(g_editor.pageWindows[page]->Handle()) != nullptr; }

// The shown page's index.
int RequirePage() { return RequireShownPage(g_editor, PageAlive); }

// The page must be an index from RequirePage; it is not checked again here.
win32::Window *RequireControl(int page, int id) {
    win32::Window *c = win32::Child(g_editor.pageWindows[page], id);
    if (!c) throw NoControl(g_editor.record, page, id);
    return c;
}

// Reads the window directly, so the index must come fresh from RequirePage, which has tested that
// the window is alive.
nlohmann::json DescribePage(int page) {
    nlohmann::json controls = nlohmann::json::array();
    for (win32::Window *c : g_editor.pageWindows[page]->children) controls.push_back(win32::Describe(c));
    return PageListing(g_editor.record.pages[page], std::move(controls), win32::BeepCount());
}

// The windows go before the library, because the page procedures are code inside it and destroying
// a page can still call them. With silent set nothing is destroyed, only forgotten.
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

// The window must exist before InitEditor, since secInit sends its requests to it. StartEditor
// comes first because it closes the previous editor, which resets g_editor and would lose a window
// stored earlier.
nlohmann::json OpenEditor(hostsim::Host &host, const std::string &vessel) {
    EditorModule m = StartEditor(host, vessel, g_editor);
    g_editor.window = win32::CreateHostWindow("editor", EditorMessage);
    return InitEditor(g_editor, m.secInit, g_editor.window->Handle());
}

void CloseEditor() { Release(false); }
void DropEditor() { Release(true); }
bool EditorOpen() { return g_editor.open; }
std::string EditorVessel() { return g_editor.record.vessel; }

// The counterpart of RequirePage that does not throw: a closed editor, no selection or a destroyed
// page gives null.
win32::Window *CurrentPage() {
    int page = ShownPage(g_editor, PageAlive);
    return page < 0 ? nullptr : win32::FromHandle(g_editor.pageWindows[page]->Handle());
}

nlohmann::json SelectPage(hostsim::Host &host, const std::string &label) {
    Bind(host);
    // An unknown label throws before the assignment, so the earlier selection stays.
    g_editor.current = RequirePageLabelled(g_editor, label);
    return DescribePage(RequirePage());
}

nlohmann::json PageClick(hostsim::Host &host, int id) {
    Bind(host);
    int page = RequirePage();
    win32::Window *c = RequireControl(page, id);
    host::VesselScope scope(g_editor.hVessel);
    if (!win32::Click(c))
        throw hostsim::Error("control " + std::to_string(id) + " (" + win32::KindName(c->kind, c->className) +
                             ") cannot be clicked");
    // Asks for the page again instead of reusing the index: the click may have destroyed the page
    // or closed the editor, and then this throws instead of reading a dead window.
    return DescribePage(RequirePage());
}

// Only an edit box is accepted, and that is checked before anything is typed. The answer is the
// page after typing, with the text and the number TypeText returned added.
nlohmann::json PageType(hostsim::Host &host, int id, const std::string &text) {
    Bind(host);
    int page = RequirePage();
    win32::Window *c = RequireControl(page, id);
    if (c->kind != win32::ControlKind::Edit) throw hostsim::Error("control " + std::to_string(id) + " is not an edit box");
    int taken;
    {
        host::VesselScope scope(g_editor.hVessel);
        taken = win32::TypeText(c, text);
    }
    return TypedListing(DescribePage(RequirePage()), text, taken);
}

// The control's kind is tested before Spin, so a wrong id throws without changing the page.
nlohmann::json PageSpin(hostsim::Host &host, int id, bool up) {
    Bind(host);
    int page = RequirePage();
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
