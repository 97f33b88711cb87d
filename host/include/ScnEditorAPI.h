// The scenario editor's page interface: messages a vessel module sends to the
// editor, and the records it sends with them.
#ifndef ZELMAR_STANDIN_SCNEDITORAPI_H
#define ZELMAR_STANDIN_SCNEDITORAPI_H

#include <OrbiterAPI.h>

#define WM_SCNEDITOR WM_USER

// Sub-commands, in LOWORD(wParam)
#define SE_ADDFUNCBUTTON 0x01
#define SE_ADDPAGEBUTTON 0x02
#define SE_GETVESSEL 0x04

typedef void (*CustomButtonFunc)(OBJHANDLE hVessel);

// Adds a page: the editor creates dialog ResId from module hDLL, with TabProc
// as its procedure and the edited vessel's handle as WM_INITDIALOG's lParam.
typedef struct {
    char btnlabel[32];
    HINSTANCE hDLL;
    WORD ResId;
    DLGPROC TabProc;
} EditorPageSpec;

// Adds a button that calls func with the edited vessel.
typedef struct {
    char btnlabel[32];
    CustomButtonFunc func;
} EditorFuncSpec;

#endif
