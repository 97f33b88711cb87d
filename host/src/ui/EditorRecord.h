// What both builds' scenario editors keep and answer alike (the stand-in's
// ui/Editor.cpp, the Orbiter.exe build's platform/windows/Editor.cpp): the
// editor module a vessel's class names, the buttons the module added (at
// most six pages and function buttons together), and the listings.
#ifndef ZELMAR_HOST_UI_EDITORRECORD_H
#define ZELMAR_HOST_UI_EDITORRECORD_H

#include "Host.h"

#include <nlohmann/json.hpp>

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

// A WM_SCNEDITOR request's lParam as trace records show it: the page or
// function button record the module sends ({"btnlabel", "ResId"},
// {"btnlabel"}); null for any other request.
nlohmann::json EditorRequestTrace(WPARAM wp, LPARAM lp);

// `page`, `show`, `click ID` ...: the page shown and its controls.
nlohmann::json PageListing(const EditorRecord::PageEntry &page, nlohmann::json controls, int beeps);

}  // namespace hostui

#endif
