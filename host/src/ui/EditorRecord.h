// What both builds' scenario editors keep and answer alike (the stand-in's
// ui/Editor.cpp, the Orbiter.exe build's platform/windows/Editor.cpp): the
// editor module a vessel's class names, the buttons the module added (at
// most six pages and function buttons together), and the listings.
#ifndef ZELMAR_HOST_UI_EDITORRECORD_H
#define ZELMAR_HOST_UI_EDITORRECORD_H

#include "Host.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace hostui {

struct EditorRecord {
    struct PageEntry {
        std::string label;
        int templateId = 0;
    };

    std::string vessel;
    std::string library;                  // the class file's EditorModule, as written
    std::vector<PageEntry> pages;         // in the order the module added them
    std::vector<std::string> funcButtons;
    std::vector<std::string> refused;     // labels sent after the sixth button
    std::vector<std::string> faults;      // pages whose template could not be made

    // Whether one more button fits; when not, the label is recorded as refused.
    bool Admit(const std::string &label);
    // The page with that label: exact, else ignoring case; -1 when none.
    int FindPage(const std::string &label) const;
    // `editor`: vessel, editorModule, pages, buttons, refused, faults.
    nlohmann::json Listing() const;
    // A page whose template could not be made: recorded and logged.
    void PageFault(const std::string &label, const std::string &why);
};

// The label of a page or function button record (a 32-byte field that need
// not end in a zero).
std::string ButtonLabel(const char *field);

// The vessel's editor module, loaded (loads of the same library count up).
struct EditorModule {
    typedef void (*SecInit)(HWND, OBJHANDLE);
    std::string library;         // the class file's EditorModule, as written
    void *dl = nullptr;          // platform::FreeModuleLibrary gives it back
    SecInit secInit = nullptr;   // its export, null when it has none
};
// Loads the library that the vessel's class file names as EditorModule
// (under the root's Modules/, with this platform's suffix). Throws
// hostsim::Error when the vessel, its class file, the key or the library is
// missing, or the library cannot be loaded.
EditorModule LoadEditorModule(hostsim::Host &host, const std::string &vessel);

// What either build's editor holds while it is open, but its windows: each
// build's editor state derives from it, and its CloseEditor resets it.
struct EditorState {
    bool open = false;
    EditorRecord record;
    OBJHANDLE hVessel = nullptr;
    void *dl = nullptr;  // the editor module; platform::FreeModuleLibrary gives it back
    int current = -1;    // the index of the page shown last, -1 before any
};

// `editor NAME` up to the editor's window: binds host, checks the vessel,
// closes the open editor (CloseEditor, which resets e), loads the vessel's
// editor module and opens e on it. Returns the module (its secInit).
EditorModule StartEditor(hostsim::Host &host, const std::string &vessel, EditorState &e);
// The rest once the window is made: the module's secInit(window, vessel)
// in the vessel's scope, then the listing of `editor NAME`.
nlohmann::json InitEditor(const EditorState &e, EditorModule::SecInit secInit, HWND window);

// Throws unless the editor is open.
void RequireOpen(const EditorState &e);
// The index of the page with that label (FindPage); throws when the editor
// is closed or has none.
int RequirePageLabelled(const EditorState &e, const std::string &label);
// The index of the page shown, when the editor is open, a page was chosen
// and alive(its index) says its window is still there; -1 otherwise.
int ShownPage(const EditorState &e, const std::function<bool(int)> &alive);
// ShownPage, throwing when the editor is closed or no page is shown.
int RequireShownPage(const EditorState &e, const std::function<bool(int)> &alive);
// The error of a control id that page of the record does not have.
hostsim::Error NoControl(const EditorRecord &record, int page, int id);

// A WM_SCNEDITOR request's lParam as trace records show it: the page or
// function button record the module sends ({"btnlabel", "ResId"},
// {"btnlabel"}); null for any other request.
nlohmann::json EditorRequestTrace(WPARAM wp, LPARAM lp);

// `page`, `show`, `click ID` ...: the page shown and its controls.
nlohmann::json PageListing(const EditorRecord::PageEntry &page, nlohmann::json controls, int beeps);
// `type ID TEXT`: the page's listing afterwards, the text typed and how many
// of its characters the edit box took.
nlohmann::json TypedListing(nlohmann::json page, const std::string &text, int taken);

}  // namespace hostui

#endif
