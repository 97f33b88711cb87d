#include "main_tower/controls/ControlDialog.h"

#include "main_tower/MainTower.h"
#include "main_tower/ModuleState.h"

#include "frame/FamilyCodes.h"
#include "resources/resource.h"

#include <cstdio>

namespace {

const size_t TITLE_SIZE = 64;
const char TITLE_SUFFIX[] = " controls";  // title: "<vessel name> controls"

// Buttons of the dialog and the platform command each one starts.
struct PlatformButton {
    int id;
    int command;
};
const PlatformButton PLATFORM_BUTTONS[] = {
    {IDC_P1_OPEN, MPC_P1_OPEN},  {IDC_P1_CLOSE, MPC_P1_CLOSE},
    {IDC_P2_OPEN, MPC_P2_OPEN},  {IDC_P2_CLOSE, MPC_P2_CLOSE},
    {IDC_P3_OPEN, MPC_P3_OPEN},  {IDC_P3_CLOSE, MPC_P3_CLOSE},
};

// Rail station radio buttons, tested in this order; the first checked one
// wins and none checked means the service position ("service position"
// itself is never read).
struct StationRadio {
    int id;
    unsigned code;
};
const StationRadio STATION_RADIOS[] = {
    {IDC_RAIL_ROCKET_SETTING, TWC_RAIL_ROCKET_SETTING},
    {IDC_RAIL_LAUNCH, TWC_RAIL_LAUNCH},
    {IDC_RAIL_FARTHEST, TWC_RAIL_FARTHEST},
};

void InitDialog(HWND hDlg, ZelmarGRVKtower1 *tower) {
    // A vessel name too long for the title is cut, keeping " controls".
    char title[TITLE_SIZE];
    snprintf(title, sizeof title, "%.*s%s", static_cast<int>(TITLE_SIZE - sizeof TITLE_SUFFIX),
             tower->GetName(), TITLE_SUFFIX);
    SetWindowTextA(hDlg, title);
    // The dialog does not show where the mobile tower stands: it always
    // opens on the service position.
    SendDlgItemMessageA(hDlg, IDC_RAIL_SERVICE, BM_SETCHECK, 1, 0);
    SendDlgItemMessageA(hDlg, IDC_RAIL_ROCKET_SETTING, BM_SETCHECK, 0, 0);
    SendDlgItemMessageA(hDlg, IDC_RAIL_LAUNCH, BM_SETCHECK, 0, 0);
    SendDlgItemMessageA(hDlg, IDC_RAIL_FARTHEST, BM_SETCHECK, 0, 0);
}

unsigned ChosenStation(HWND hDlg) {
    for (const StationRadio &radio : STATION_RADIOS)
        if (IsDlgButtonChecked(hDlg, radio.id)) return radio.code;
    return TWC_RAIL_SERVICE;
}

// Runs the action of control id; false when id has none.
bool RunAction(HWND hDlg, ZelmarGRVKtower1 *tower, int id) {
    for (const PlatformButton &button : PLATFORM_BUTTONS) {
        if (button.id != id) continue;
        tower->PlatformCommand(button.command, false);
        return true;
    }
    switch (id) {
    case IDC_RAIL_MOVE:
        tower->RelayRailStation(ChosenStation(hDlg), false);
        return true;
    case IDC_MT_OPEN:
        tower->RelayMobilePlatforms(true, false);
        return true;
    case IDC_MT_CLOSE:
        tower->RelayMobilePlatforms(false, false);
        return true;
    default:
        return false;
    }
}

}  // namespace

INT_PTR CALLBACK ControlDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    ZelmarGRVKtower1 *tower = uMsg == WM_INITDIALOG
                                  ? reinterpret_cast<ZelmarGRVKtower1 *>(lParam)
                                  : static_cast<ZelmarGRVKtower1 *>(oapiGetDialogContext(hDlg));
    if (!tower) return oapiDefDialogProc(hDlg, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_INITDIALOG:
        InitDialog(hDlg, tower);
        return 0;
    case WM_DESTROY:
        tower->dialogHandle = 0;
        return 0;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            tower->dialogHandle = 0;
            oapiCloseDialog(hDlg);
            return 1;
        }
        if (RunAction(hDlg, tower, id)) return 0;
        break;
    }
    default:
        break;
    }
    return oapiDefDialogProc(hDlg, uMsg, wParam, lParam);
}

void ZelmarGRVKtower1::OpenPendingDialog() {
    if (!openDialogPending || !hasFocus) return;
    if (!dialogHandle)
        dialogHandle = oapiOpenDialogEx(moduleInstance, IDD_CONTROLS, ControlDialogProc,
                                        CONTROL_DIALOG_FLAGS, this);
    openDialogPending = false;
}

void ZelmarGRVKtower1::CloseControls() {
    if (dialogHandle) oapiCloseDialog(dialogHandle);
}
