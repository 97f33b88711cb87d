// The main tower's pages in the host's scenario editor: "Main tower"
// (template IDD_EDITOR_MAIN: platforms, ground elevation, night-lights switch,
// the module's version) and "Mobile tower" (IDD_EDITOR_MOBILE: the mobile
// tower's rail station and platforms). Everything they do takes effect at
// once. They keep no state: the tower is fetched from the editor for every
// command, and a page whose vessel is not a main tower of this module (the
// class file of another class may name this module as its editor module)
// leaves it alone.
#ifndef ZELMAR_MAINTOWER_EDITORPAGES_H
#define ZELMAR_MAINTOWER_EDITORPAGES_H

#include <windows.h>

#include <OrbiterAPI.h>

class ZelmarGRVKtower1;

// The main tower behind the vessel handle, or null: no handle, no longer a
// vessel, no interface, or a vessel of another class.
ZelmarGRVKtower1 *MainTowerOf(OBJHANDLE hVessel);

// The main tower the editor is editing, asked of the editor through the
// page's window; null as for MainTowerOf.
ZelmarGRVKtower1 *EditedTower(HWND page);

// The page procedures. WM_INITDIALOG's lParam is the edited vessel's handle.
INT_PTR CALLBACK MainTowerPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MobileTowerPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// The number at the start of an edit box text, as the pages read it: after
// leading white space, the longest part that reads as a decimal number
// (sign, digits, '.', exponent); 0 when there is none. Nothing else is taken
// for a number (no "inf", "nan" or hexadecimal).
double ReadDecimal(const char *text);

// A whole edit box text as a number, for "Apply" and the spinners: one
// decimal number as ReadDecimal reads it, with nothing but white space around
// it, and finite. False (value untouched) for anything else: an empty box,
// "abc", "7.5m", "1e999".
bool ReadElevationText(const char *text, double &value);

#endif
