// What the Orbiter.exe build's user side (Ui.cpp: the modules' dialogs;
// Editor.cpp: the scenario editor) shares: how a real window is listed, and
// the beeps of the modules.
#ifndef ZELMAR_HOST_PLATFORM_WINDOWS_WINUI_H
#define ZELMAR_HOST_PLATFORM_WINDOWS_WINUI_H

#include <windows.h>

#include <nlohmann/json.hpp>

#include <string>

namespace hostui {

// A window's text as the user sees it, read without sending it WM_GETTEXT
// (so reading it runs no module procedure).
std::string WindowText(HWND w);
// A control as the stand-in's listings show it: id, kind, text, checked
// (check boxes, radio buttons), limit (edit boxes).
nlohmann::json DescribeControl(HWND c);
// Every child control of a dialog in creation order (the template's).
nlohmann::json DescribeControls(HWND dialog);

// Where each control of the module's dialog template stands, in dialog
// units: {x, y, cx, cy} an item, in template order (the order of the
// dialog's children and so of its listing); empty when the template cannot
// be read.
nlohmann::json TemplatePlaces(HINSTANCE module, int templateId);

// The file name of a loaded module, without its folder, as trace records
// name modules ("ZelmarGRVKtower.dll").
std::string ModuleFileName(HMODULE module);

// From now on the module's calls of MessageBeep are counted (Beeps) before
// they reach user32: its import of MessageBeep is pointed at the host's
// counter. Calling it again for a module is harmless.
void HearBeeps(HMODULE module);

// Points the module's import slot of the function `name` of `dll` at `to`
// (the module then calls `to` instead). No slot, no change.
void RedirectImport(HMODULE module, const char *dll, const char *name, const void *to);
// From now on the module's Win32 calls on the host's windows (the dialogs
// it opened for the module, the scenario editor and its pages, and their
// controls) are traced as the stand-in traces them: SendDlgItemMessageA,
// SendMessageA, SetWindowTextA, GetWindowTextA, IsDlgButtonChecked,
// CheckDlgButton, GetDlgItem.
void TraceWindowCalls(HMODULE module);
// How trace records name a dialog the host opened ("dialog:166") or one of
// its controls ("dialog:166/1019"); null for any other window.
nlohmann::json DialogTraceName(HWND h);
// How trace records name the scenario editor's window ("editor"), a page
// ("page:174") or a control of a page ("page:174/1014"); null for any other.
nlohmann::json EditorTraceName(HWND h);

}  // namespace hostui

#endif
