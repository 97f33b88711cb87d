// The user's side of the stand-in host: what a person at the simulator does
// with the modules' dialogs, the keyboard, the HUD and the scenario editor,
// and the host state behind the UI functions of the API (open dialogs, MFD
// modes). hostsim's UI commands and the tests drive the session through
// these functions.
//
// Every call into module code (dialog and page procedures, key and HUD
// callbacks, secInit) runs inside a host::VesselScope of the vessel it
// belongs to, so the trace names that vessel. Failures that leave nothing to
// do (unknown vessel, no open dialog, no such control) throw hostsim::Error.
#ifndef ZELMAR_HOST_UI_HOSTUI_H
#define ZELMAR_HOST_UI_HOSTUI_H

#include "Host.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace win32 {
struct Window;
}

namespace hostui {

// Makes host the session behind the UI functions of the API (MFD modes come
// from its scenario). Every function below binds its host itself; a session
// other than the last bound one starts the UI state afresh (dialogs of the
// old session closed, editor closed, MFD modes re-read).
void Bind(hostsim::Host &host);
// Closes every window and forgets the MFD modes (between sessions).
void Reset();

// ---------------------------------------------------------------------------
// Dialogs opened through oapiOpenDialogEx.

// The newest open dialog that vessel's code opened (its control dialog), or
// null.
win32::Window *DialogOf(const std::string &vessel);
// Whether that vessel's code has a dialog open (in either build: DialogOf is
// the stand-in's window, which the Windows build does not have).
bool DialogOpen(const std::string &vessel);
// Caption, template, and every control in template order: id, kind, text,
// checked (check boxes and radio buttons), limit (edit boxes).
nlohmann::json DescribeDialog(win32::Window *dialog);
// Where each control of the vessel's open dialog stands, in dialog units as
// its template lays it out: {x, y, cx, cy} a control, in the listing's
// order; an empty array when none is open.
nlohmann::json DialogPlaces(const std::string &vessel);
// `dialog NAME`: DescribeDialog of the vessel's dialog, {"open": false} if none is open.
nlohmann::json ShowDialog(hostsim::Host &host, const std::string &vessel);
// `click NAME ID`: a click on control id of the vessel's open dialog. Returns
// the dialog afterwards ({"open": false} when the click closed it).
nlohmann::json ClickDialog(hostsim::Host &host, const std::string &vessel, int id);
// `close NAME`: the caption's close box (WM_COMMAND IDCANCEL).
nlohmann::json CloseDialog(hostsim::Host &host, const std::string &vessel);

// ---------------------------------------------------------------------------
// Keys. A combo is key names joined by '+': modifiers ctrl (left), rctrl,
// shift, rshift, alt, ralt, then one key (space, a-z, 0-9, f1-f12, return,
// escape, tab, back, up, down, left, right, home, end, insert, delete,
// prior, next, numpad0-numpad9, ...); a lone modifier is a key too.

// The key codes of a combo in press order; throws hostsim::Error for an
// unknown name or an empty combo.
std::vector<int> ParseCombo(const std::string &combo);
// `key [NAME] COMBO`: presses the keys in order and releases them in reverse,
// each event delivered to the vessel's clbkConsumeBufferedKey with the key
// state table as it is after the event. vessel "" means the focus vessel.
// Returns {"vessel", "events": [{"key", "code", "down", "ret"}...]}.
nlohmann::json Key(hostsim::Host &host, const std::string &vessel, const std::string &combo);

// ---------------------------------------------------------------------------
// HUD

// `hud [NAME] W H [RRGGBB] [--no-dc]`: draws the vessel's HUD (vessel "" =
// focus) on a W x H surface whose text colour is color (0x00BBGGRR): the
// Sketchpad callback first and, for a VESSEL3 or later vessel only when it
// returns false and the pad has a device context, the HDC callback. Without
// deviceContext the pad has none (GetDC answers null, as on a graphics client
// that does not draw with GDI). Returns what was drawn through the device
// context ("drawn") and through the pad ("sketchpad": texts with font,
// colour, alignment, position), the fonts left unreleased, and whether the
// device context's and the pad's state were restored.
nlohmann::json DrawHud(hostsim::Host &host, const std::string &vessel, int width, int height, COLORREF color,
                       bool deviceContext = true);

// ---------------------------------------------------------------------------
// MFDs: the modes of the scenario's BEGIN_MFD blocks (Left, Right, 3 ... 12;
// a missing block is MFD_NONE), then as oapiOpenMFD sets them.

int MfdMode(hostsim::Host &host, int mfd);
// `mfd`: {"left": {"mode", "name"}, "right": {...}}.
nlohmann::json Mfds(hostsim::Host &host);
// The mode of a TYPE line's name ("Orbit" 1 ... "COM/NAV" 10), MFD_NONE for
// an unknown one.
int MfdModeOfName(const std::string &name);
std::string MfdModeName(int mode);

// ---------------------------------------------------------------------------
// Scenario editor

// `editor NAME`: opens the editor for the vessel: loads the library that the
// class file's EditorModule names (from Modules/), calls its secInit(editor
// window, vessel) and lists the pages and buttons it added (at most 6).
nlohmann::json OpenEditor(hostsim::Host &host, const std::string &vessel);
void CloseEditor();
bool EditorOpen();
// The name of the vessel the open editor edits ("" when closed).
std::string EditorVessel();
// `page LABEL`: shows the page with that label (exact, else ignoring case).
nlohmann::json SelectPage(hostsim::Host &host, const std::string &label);
// On the shown page: `click ID`, `type ID TEXT`, `spin ID up|down`, `show`.
nlohmann::json PageClick(hostsim::Host &host, int id);
nlohmann::json PageType(hostsim::Host &host, int id, const std::string &text);
nlohmann::json PageSpin(hostsim::Host &host, int id, bool up);
nlohmann::json PageShow(hostsim::Host &host);
// The places of the shown page's controls, as DialogPlaces gives them.
nlohmann::json PagePlaces();
// The shown page's window, or null.
win32::Window *CurrentPage();

// MessageBeep calls so far.
int Beeps();

}  // namespace hostui

#endif
