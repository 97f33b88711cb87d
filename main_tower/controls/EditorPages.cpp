#include "main_tower/controls/EditorPages.h"

#include "main_tower/MainTower.h"
#include "main_tower/ModuleState.h"
#include "resources/resource.h"

#include "frame/FamilyCodes.h"
#include "frame/TextFormat.h"

#include <ScnEditorAPI.h>
#include <commctrl.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The user can type 5 characters into the edit box; the page reads and writes
// more, so that everything typed is read and a spinner's "100.0" is shown
// whole and read back as shown.
const int ELEVATION_TEXT_SIZE = 16;
const int ELEVATION_TYPED_LIMIT = 5;
const double SPIN_TENTH_STEP = 0.1;  // [m]
const double SPIN_ONE_STEP = 1.0;    // [m]
const UINT SIMPLE_BEEP = 0xFFFFFFFF;

void AddPage(HWND hEditor, const char *label, WORD templateId, DLGPROC proc) {
    EditorPageSpec page;
    std::memset(&page, 0, sizeof page);
    std::snprintf(page.btnlabel, sizeof page.btnlabel, "%s", label);
    page.hDLL = moduleInstance;
    page.ResId = templateId;
    page.TabProc = proc;
    SendMessageA(hEditor, WM_SCNEDITOR, SE_ADDPAGEBUTTON, reinterpret_cast<LPARAM>(&page));
}

void ReadElevationBox(HWND page, char (&text)[ELEVATION_TEXT_SIZE]) {
    text[0] = '\0';
    GetWindowTextA(GetDlgItem(page, IDC_MAIN_ELEVATION), text, ELEVATION_TEXT_SIZE);
}

void ShowElevation(HWND page, double metres) {
    char text[ELEVATION_TEXT_SIZE];
    FormatText(text, sizeof text, "%3.1f", metres);
    SetWindowTextA(GetDlgItem(page, IDC_MAIN_ELEVATION), text);
}

// The value the tower took, in "%3.1f" when that reads back as the value
// (6.0, 50.0), else with the few decimals it needs (12.55, 0.125): the box
// never shows a value the tower does not hold.
void ShowTakenElevation(HWND page, double metres) {
    char text[ELEVATION_TEXT_SIZE];
    static const char *const formats[] = {"%3.1f", "%.2f", "%.3f", "%.4f"};
    for (const char *format : formats) {
        FormatText(text, sizeof text, format, metres);
        double shown;
        if (ReadElevationText(text, shown) && shown == metres) break;
    }
    SetWindowTextA(GetDlgItem(page, IDC_MAIN_ELEVATION), text);
}

void InitMainPage(HWND page, OBJHANDLE hVessel) {
    ZelmarGRVKtower1 *tower = MainTowerOf(hVessel);
    if (!tower) return;
    CheckDlgButton(page, IDC_MAIN_LIGHTS, tower->LightsEnabled() == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowElevation(page, tower->GroundElevation());
    SendDlgItemMessageA(page, IDC_MAIN_ELEVATION, EM_LIMITTEXT, ELEVATION_TYPED_LIMIT, 0);
    char version[64];
    std::snprintf(version, sizeof version, "ver. %u.%u.%u.%u", unsigned(moduleVersion[0]),
                  unsigned(moduleVersion[1]), unsigned(moduleVersion[2]), unsigned(moduleVersion[3]));
    SetWindowTextA(GetDlgItem(page, IDC_MAIN_VERSION), version);
}

// "Apply": a text that is not a number is refused with a beep, and the box
// shows the elevation the tower keeps; a number is handed to the tower, the
// box then shows the value the tower took, and a beep tells that the tower
// clamped it.
void ApplyElevation(HWND page) {
    char text[ELEVATION_TEXT_SIZE];
    ReadElevationBox(page, text);
    ZelmarGRVKtower1 *tower = EditedTower(page);
    if (!tower) return;
    double value;
    const bool taken = ReadElevationText(text, value) && tower->SetGroundElevation(value);
    ShowTakenElevation(page, tower->GroundElevation());
    if (!taken) MessageBeep(SIMPLE_BEEP);
}

bool PlatformCommandOf(int id, int &code) {
    switch (id) {
    case IDC_MAIN_P1_OPEN: code = MPC_P1_OPEN; return true;
    case IDC_MAIN_P1_CLOSE: code = MPC_P1_CLOSE; return true;
    case IDC_MAIN_P2_OPEN: code = MPC_P2_OPEN; return true;
    case IDC_MAIN_P2_CLOSE: code = MPC_P2_CLOSE; return true;
    case IDC_MAIN_P3_OPEN: code = MPC_P3_OPEN; return true;
    case IDC_MAIN_P3_CLOSE: code = MPC_P3_CLOSE; return true;
    default: return false;
    }
}

INT_PTR MainPageCommand(HWND page, int id) {
    int platformCode;
    if (PlatformCommandOf(id, platformCode)) {
        if (ZelmarGRVKtower1 *tower = EditedTower(page)) tower->PlatformCommand(platformCode, true);
        return 1;
    }
    switch (id) {
    case IDC_MAIN_APPLY:
        ApplyElevation(page);
        return 1;
    case IDC_MAIN_LIGHTS:
        if (ZelmarGRVKtower1 *tower = EditedTower(page))
            tower->EnableLights(static_cast<int>(IsDlgButtonChecked(page, IDC_MAIN_LIGHTS)));
        return 1;
    default:
        return 0;
    }
}

// A spinner's proposed change: the upper arrow (a negative change with the
// default range) raises the value by the spinner's step, the lower lowers it.
// Only the box changes; "Apply" hands the value to the tower.
INT_PTR MainPageNotify(HWND page, const NMHDR *hdr) {
    if (!hdr || hdr->code != static_cast<UINT>(UDN_DELTAPOS)) return 0;
    if (hdr->idFrom != IDC_MAIN_SPIN_TENTH && hdr->idFrom != IDC_MAIN_SPIN_ONE) return 0;
    char text[ELEVATION_TEXT_SIZE];
    ReadElevationBox(page, text);
    double value;
    if (!ReadElevationText(text, value)) return 1;  // nothing to step
    const double step = hdr->idFrom == IDC_MAIN_SPIN_TENTH ? SPIN_TENTH_STEP : SPIN_ONE_STEP;
    const int delta = reinterpret_cast<const NMUPDOWN *>(hdr)->iDelta;
    ShowElevation(page, value + (delta < 0 ? step : -step));
    return 1;
}

// The first checked station wins; "service position" is what none gives.
unsigned CheckedRailStation(HWND page) {
    if (IsDlgButtonChecked(page, IDC_MOBILE_ROCKET_SETTING) == BST_CHECKED) return TWC_RAIL_ROCKET_SETTING;
    if (IsDlgButtonChecked(page, IDC_MOBILE_LAUNCH) == BST_CHECKED) return TWC_RAIL_LAUNCH;
    if (IsDlgButtonChecked(page, IDC_MOBILE_FARTHEST) == BST_CHECKED) return TWC_RAIL_FARTHEST;
    return TWC_RAIL_SERVICE;
}

INT_PTR MobilePageCommand(HWND page, int id) {
    switch (id) {
    case IDC_MOBILE_CLOSE:
    case IDC_MOBILE_OPEN:
        if (ZelmarGRVKtower1 *tower = EditedTower(page)) tower->RelayMobilePlatforms(id == IDC_MOBILE_OPEN, true);
        return 1;
    case IDC_MOBILE_APPLY:
        if (ZelmarGRVKtower1 *tower = EditedTower(page)) tower->RelayRailStation(CheckedRailStation(page), true);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

DLLCLBK void secInit(HWND hEditor, OBJHANDLE) {
    AddPage(hEditor, "Main tower", IDD_EDITOR_MAIN, MainTowerPageProc);
    AddPage(hEditor, "Mobile tower", IDD_EDITOR_MOBILE, MobileTowerPageProc);
}

ZelmarGRVKtower1 *MainTowerOf(OBJHANDLE hVessel) {
    if (!hVessel || !oapiIsVessel(hVessel)) return 0;
    VESSEL *vessel = oapiGetVesselInterface(hVessel);
    // Only VESSEL2 and later have a dynamic type to test.
    if (!vessel || vessel->Version() < 1) return 0;
    return dynamic_cast<ZelmarGRVKtower1 *>(static_cast<VESSEL2 *>(vessel));
}

ZelmarGRVKtower1 *EditedTower(HWND page) {
    OBJHANDLE hVessel = 0;
    SendMessageA(page, WM_SCNEDITOR, SE_GETVESSEL, reinterpret_cast<LPARAM>(&hVessel));
    return MainTowerOf(hVessel);
}

INT_PTR CALLBACK MainTowerPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        InitMainPage(page, reinterpret_cast<OBJHANDLE>(lParam));
        return 0;
    case WM_COMMAND:
        return MainPageCommand(page, LOWORD(wParam));
    case WM_NOTIFY:
        return MainPageNotify(page, reinterpret_cast<const NMHDR *>(lParam));
    default:
        return 0;
    }
}

INT_PTR CALLBACK MobileTowerPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(page, IDC_MOBILE_SERVICE, BM_SETCHECK, BST_CHECKED, 0);
        SendDlgItemMessageA(page, IDC_MOBILE_ROCKET_SETTING, BM_SETCHECK, BST_UNCHECKED, 0);
        SendDlgItemMessageA(page, IDC_MOBILE_LAUNCH, BM_SETCHECK, BST_UNCHECKED, 0);
        SendDlgItemMessageA(page, IDC_MOBILE_FARTHEST, BM_SETCHECK, BST_UNCHECKED, 0);
        return 0;
    case WM_COMMAND:
        return MobilePageCommand(page, LOWORD(wParam));
    default:
        return 0;
    }
}

namespace {

// The decimal number at s (sign, digits, '.', exponent) into value; the end
// of the number, or null when s does not start with one.
const char *ScanDecimal(const char *s, double &value) {
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    // A few characters at most: the digits are exact in a double.
    double digits = 0.0;
    int scale = 0;
    bool any = false;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s, any = true) digits = digits * 10 + (*s - '0');
    if (*s == '.') {
        for (++s; std::isdigit(static_cast<unsigned char>(*s)); ++s, any = true) {
            digits = digits * 10 + (*s - '0');
            --scale;
        }
    }
    if (!any) return 0;
    if (*s == 'e' || *s == 'E') {
        const char *e = s + 1;
        bool negativeExp = false;
        if (*e == '+' || *e == '-') negativeExp = *e++ == '-';
        if (std::isdigit(static_cast<unsigned char>(*e))) {
            int exponent = 0;
            for (; std::isdigit(static_cast<unsigned char>(*e)); ++e)
                if (exponent < 1000) exponent = exponent * 10 + (*e - '0');
            scale += negativeExp ? -exponent : exponent;
            s = e;
        }
    }
    // Dividing by an exact power of ten rounds correctly (12.5 is 125 / 10).
    const double magnitude = scale < 0 ? digits / std::pow(10.0, -scale) : digits * std::pow(10.0, scale);
    value = negative ? -magnitude : magnitude;
    return s;
}

const char *SkipSpace(const char *s) {
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    return s;
}

}  // namespace

double ReadDecimal(const char *text) {
    double value = 0.0;
    return ScanDecimal(SkipSpace(text), value) ? value : 0.0;
}

bool ReadElevationText(const char *text, double &value) {
    double read;
    const char *end = ScanDecimal(SkipSpace(text), read);
    if (!end || *SkipSpace(end) || !std::isfinite(read)) return false;
    value = read;
    return true;
}
