// A vessel module that reports, through what it returns and draws, what the
// host's UI mechanisms hand it: key events with the key-state table, the HUD
// callbacks in the order the host tries them, and scenario editor pages.
#include <Orbitersdk.h>
#include <ScnEditorAPI.h>
#include <commctrl.h>

#include "resources/resource.h"

#include <cstdio>
#include <cstring>

namespace {

HINSTANCE g_module = 0;

}  // namespace

namespace {

// Key results: the key code times 16 plus bits for "pressed", "a Ctrl key
// held", "a Shift key held" and "the key itself marked down in the table".
int KeyResult(DWORD key, bool down, const char *kstate) {
    return static_cast<int>(key) * 16 + (down ? 1 : 0) + (KEYMOD_CONTROL(kstate) ? 2 : 0) +
           (KEYMOD_SHIFT(kstate) ? 4 : 0) + (KEYDOWN(kstate, key) ? 8 : 0);
}

// The dialog that the D key opens: "Move" renames it, the cancel command closes it.
INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
        oapiCloseDialog(dlg);
        return 1;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDC_RAIL_MOVE) {
        SetWindowTextA(dlg, IsDlgButtonChecked(dlg, IDC_RAIL_LAUNCH) ? "moved to launch" : "moved");
        return 0;
    }
    return oapiDefDialogProc(dlg, msg, wp, lp);
}

class Probe final : public VESSEL3 {
public:
    Probe(OBJHANDLE h, int fmodel) : VESSEL3(h, fmodel) {}

    int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) override {
        if (key == OAPI_KEY_D && down) oapiOpenDialogEx(g_module, IDD_CONTROLS, DialogProc, 0, this);
        return KeyResult(key, down, kstate);
    }

    // Vessels whose names begin with "Pad" draw on the Sketchpad and report
    // it handled; the others leave the HUD to their HDC callback.
    bool clbkDrawHUD(int, const HUDPAINTSPEC *, oapi::Sketchpad *skp) override {
        if (std::strncmp(GetName(), "Pad", 3) != 0) return false;
        skp->Text(1, 2, "pad", 3);
        return true;
    }
    void clbkDrawHUD(int, const HUDPAINTSPEC *hps, HDC hdc) override {
        TextOutA(hdc, hps->W / 2, hps->H / 2, "hdc", 3);
    }
};

void ShowVessel(HWND page, OBJHANDLE h, const char *prefix) {
    VESSEL *v = h ? oapiGetVesselInterface(h) : 0;
    char text[128];
    std::snprintf(text, sizeof text, "%s%s", prefix, v ? v->GetName() : "no vessel");
    SetDlgItemTextA(page, IDC_MAIN_TITLE, text);
}

INT_PTR CALLBACK PageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: ShowVessel(page, reinterpret_cast<OBJHANDLE>(lp), "init "); return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == IDC_MAIN_DONE) {
                OBJHANDLE h = 0;
                SendMessageA(page, WM_SCNEDITOR, SE_GETVESSEL, reinterpret_cast<LPARAM>(&h));
                ShowVessel(page, h, "asked ");
                return 1;
            }
            return 0;
        case WM_NOTIFY: {
            const NMUPDOWN *nm = reinterpret_cast<const NMUPDOWN *>(lp);
            char text[32];
            std::snprintf(text, sizeof text, "%d", nm->iDelta);
            SetDlgItemTextA(page, IDC_MAIN_ELEVATION, text);
            return 1;
        }
        default: return 0;
    }
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE h) { g_module = h; }
DLLCLBK void ExitModule(HINSTANCE) {}

DLLCLBK VESSEL *ovcInit(OBJHANDLE h, int fmodel) { return new Probe(h, fmodel); }
DLLCLBK void ovcExit(VESSEL *v) { delete static_cast<Probe *>(v); }

// Seven pages, alternately of templates 174 and 175: the editor takes six.
DLLCLBK void secInit(HWND editor, OBJHANDLE) {
    for (int i = 1; i <= 7; ++i) {
        EditorPageSpec spec;
        std::memset(&spec, 0, sizeof spec);
        std::snprintf(spec.btnlabel, sizeof spec.btnlabel, "Page %d", i);
        spec.hDLL = g_module;
        spec.ResId = i % 2 ? IDD_EDITOR_MAIN : IDD_EDITOR_MOBILE;
        spec.TabProc = PageProc;
        SendMessageA(editor, WM_SCNEDITOR, SE_ADDPAGEBUTTON, reinterpret_cast<LPARAM>(&spec));
    }
}

void dummy();
void calldummy() { dummy(); }
