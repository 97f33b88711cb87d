// The main tower's control dialog (template IDD_CONTROLS): buttons that
// start the platforms' motions and send the mobile tower to a rail station
// or open and close its platforms, all animated.
//
// The dialog is modeless and opened by the tower at the step after a request
// (the hot key, or the tower's first step with the focus); its context is
// the tower object itself.
#ifndef ZELMAR_MAINTOWER_CONTROLDIALOG_H
#define ZELMAR_MAINTOWER_CONTROLDIALOG_H

#include <windows.h>

// The dialog procedure. Cancel (IDCANCEL, also the caption's close box and
// the tower's destructor, which passes the tower as lParam) clears the
// tower's dialog handle and closes the window.
INT_PTR CALLBACK ControlDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Option flags of the control dialog for oapiOpenDialogEx: several
// instances, close and help buttons on the caption.
const DWORD CONTROL_DIALOG_FLAGS = 7;

#endif
