// State shared by the stand-in's UI sources.
#ifndef ZELMAR_HOST_UI_UISTATE_H
#define ZELMAR_HOST_UI_UISTATE_H

#include "Host.h"

#include <windows.h>

namespace hostui {

// Window::flags bit of dialogs opened through oapiOpenDialogEx (above the DLG_* bits).
const DWORD OPENED_BY_API = 0x10000;

// The session last bound (null before any; never dereferenced once that
// session may be gone) and its scenario file ("" before any).
hostsim::Host *BoundHost();
const std::string &BoundScenario();

// The vessel's module interface, or null.
VESSEL *InterfaceOf(hostsim::Host &host, const std::string &vessel);
// The vessel named, or the focus vessel for ""; throws hostsim::Error when there is none.
std::string VesselOrFocus(hostsim::Host &host, const std::string &vessel);

// Closes the editor without a message to its pages (between sessions).
void DropEditor();

// What each build does with its windows when a session ends (Bind, Reset):
// DropWindows forgets every window of the last session without a message to
// it (its modules may already be unloaded); CloseWindows closes them all.
void DropWindows();
void CloseWindows();

// Forgets the MFD modes (they are read again from the bound scenario);
// with keepSet, except those that oapiOpenMFD set before they were read.
void ResetMfds(bool keepSet = false);

}  // namespace hostui

#endif
