// A stand-in Orbiter.exe for loading the module DLLs under Wine with real
// Win32, as the simulator loads them. It exports every name of the 2016
// executable (OrbiterStub.def, which windows/tests/CMakeLists.txt writes):
// InitLib and Date2Int for real, the rest as one trap that returns 0 (nothing
// the checks run calls a member function of the API, whose callee-cleans
// convention a shared trap could not honour).
//
//   Orbiter.exe MODULE.dll [-exit] [-spin T EDIT SPIN DELTA START EXPECT]... [-editor] [-dialog ID]...
//
// Loads the module with LoadLibrary and checks: InitLib ran once with the
// module's instance and called its InitModule (when it exports one);
// ModuleDate and GetModuleVersion answer; the version block reads 5.1.0.0
// through the version API.
//   -dialog ID  template ID is created by user32 (its controls are printed,
//               "control" and one JSON object a line, to compare with the
//               stand-in host's: windows/tests/load_test.sh);
//   -editor     secInit adds its scenario editor pages to a window acting as
//               the editor; each is created with the module's own page
//               procedure and printed likewise;
//   -spin ...   (before -editor) on page T, with edit box EDIT holding START,
//               up-down SPIN steps by DELTA; the box must then hold EXPECT;
//   -exit       FreeLibrary calls the module's ExitModule with its instance.
// Prints "ok ..." or "FAIL ..." a check; exits 0 when all pass.
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

__declspec(dllexport) int Date2Int(char *date);

namespace {

HINSTANCE g_initLibInstance = 0;
int g_initLibCalls = 0;
int g_initModuleCalls = 0;
HINSTANCE g_exitInstance = 0;
int g_exitCalls = 0;
int g_failures = 0;

void Check(bool ok, const char *what) {
    printf("%s %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++g_failures;
}

typedef void (*ModuleHook)(HINSTANCE);

void ExitRecorder(HINSTANCE instance) {
    ++g_exitCalls;
    g_exitInstance = instance;
}

// Makes the module's export jump to our recorder, so that a call of it is
// seen even when its body is empty. The 5-byte jump may run past a 1-byte
// body into the padding before the next function (functions are 16-byte
// aligned), never into code that runs afterwards.
bool RedirectExport(HMODULE module, const char *name, void *to) {
    BYTE *at = reinterpret_cast<BYTE *>(GetProcAddress(module, name));
    if (!at) return false;
    DWORD old = 0;
    if (!VirtualProtect(at, 5, PAGE_EXECUTE_READWRITE, &old)) return false;
    LONG rel = static_cast<LONG>(reinterpret_cast<BYTE *>(to) - (at + 5));
    at[0] = 0xE9;  // jmp rel32
    memcpy(at + 1, &rel, sizeof rel);
    VirtualProtect(at, 5, old, &old);
    FlushInstructionCache(GetCurrentProcess(), at, 5);
    return true;
}

void PrintJsonString(const char *s) {
    putchar('"');
    for (; *s; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') printf("\\%c", c);
        else if (c < 0x20) printf("\\u%04x", c);
        else putchar(c);
    }
    putchar('"');
}

const char *KindOf(HWND control) {
    char cls[64] = "";
    GetClassNameA(control, cls, sizeof cls);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (!lstrcmpiA(cls, "Button")) {
        switch (style & 0x0F) {
        case BS_GROUPBOX: return "groupbox";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return "radio";
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: return "checkbox";
        default: return "button";
        }
    }
    if (!lstrcmpiA(cls, "Edit")) return "edit";
    if (!lstrcmpiA(cls, "Static")) return "label";
    if (!lstrcmpiA(cls, UPDOWN_CLASSA)) return "updown";
    return "other";
}

struct DialogListing {
    int controls;
};

// One line a control, "control {...}", its members named and ordered as the
// stand-in host's `dialog` and `page` print them.
BOOL CALLBACK PrintControl(HWND control, LPARAM param) {
    DialogListing *listing = reinterpret_cast<DialogListing *>(param);
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    const char *kind = KindOf(control);
    printf("control {");
    if (!strcmp(kind, "radio") || !strcmp(kind, "checkbox"))
        printf("\"checked\":%s,", SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "true" : "false");
    printf("\"id\":%d,\"kind\":\"%s\",", GetDlgCtrlID(control), kind);
    if (!strcmp(kind, "edit")) printf("\"limit\":%ld,", static_cast<long>(SendMessageA(control, EM_GETLIMITTEXT, 0, 0)));
    printf("\"text\":");
    PrintJsonString(text);
    printf("}\n");
    ++listing->controls;
    return TRUE;
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The scenario editor's side of secInit: the pages a module adds.
const UINT SCNEDITOR_MESSAGE = WM_USER;
const WORD SCNEDITOR_ADDPAGEBUTTON = 0x02;
struct EditorPage {
    char label[32];
    HINSTANCE hDLL;
    WORD resId;
    DLGPROC proc;
};
EditorPage g_pages[8];
int g_pageCount = 0;

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == SCNEDITOR_MESSAGE && LOWORD(wParam) == SCNEDITOR_ADDPAGEBUTTON) {
        if (g_pageCount == 8) return FALSE;
        memcpy(&g_pages[g_pageCount++], reinterpret_cast<const void *>(lParam), sizeof(EditorPage));
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void PrintControls(HWND dlg, int id);

// The editor pages are child templates: they need a parent, as the
// scenario editor's window is.
void CheckDialog(HMODULE module, int id, HWND parent) {
    char what[96];
    HWND dlg = CreateDialogParamA(module, MAKEINTRESOURCEA(id), parent, PlainDialogProc, 0);
    snprintf(what, sizeof what - 1, "dialog %d created from the module's template", id);
    what[sizeof what - 1] = '\0';
    Check(dlg != 0, what);
    if (!dlg) return;
    PrintControls(dlg, id);
    DestroyWindow(dlg);
}

void PrintControls(HWND dlg, int id) {
    char what[96];
    printf("dialog %d\n", id);
    DialogListing listing = {0};
    EnumChildWindows(dlg, PrintControl, reinterpret_cast<LPARAM>(&listing));
    snprintf(what, sizeof what - 1, "dialog %d has controls", id);
    what[sizeof what - 1] = '\0';
    Check(listing.controls > 0, what);
}

// An up-down step on a page, as the spinner's UDN_DELTAPOS reaches the
// page's procedure: the edit box starts with a text, the step's result is
// what the module writes back into it.
struct SpinCase {
    int templateId, editId, spinId, delta;
    const char *start, *expect;
};
SpinCase g_spins[8];
int g_spinCount = 0;

void CheckSpins(HWND page, int templateId) {
    for (int i = 0; i < g_spinCount; ++i) {
        const SpinCase &c = g_spins[i];
        if (c.templateId != templateId) continue;
        SetDlgItemTextA(page, c.editId, c.start);
        NMUPDOWN notice;
        memset(&notice, 0, sizeof notice);
        notice.hdr.hwndFrom = GetDlgItem(page, c.spinId);
        notice.hdr.idFrom = c.spinId;
        notice.hdr.code = UDN_DELTAPOS;
        notice.iDelta = c.delta;
        SendMessageA(page, WM_NOTIFY, c.spinId, reinterpret_cast<LPARAM>(&notice));
        char text[64] = "";
        GetDlgItemTextA(page, c.editId, text, sizeof text);
        char what[160];
        snprintf(what, sizeof what - 1, "spin %d by %d from \"%s\" shows \"%s\" (got \"%s\")", c.spinId, c.delta,
                 c.start, c.expect, text);
        what[sizeof what - 1] = '\0';
        Check(!strcmp(text, c.expect), what);
    }
}

// As the scenario editor does: secInit adds the pages, each page is created
// from its template with the module's own procedure (no vessel: lParam 0).
void CheckEditorPages(HMODULE module) {
    typedef void (*SecInitFunc)(HWND, void *);
    SecInitFunc secInit = reinterpret_cast<SecInitFunc>(GetProcAddress(module, "secInit"));
    Check(secInit != 0, "the module exports secInit");
    if (!secInit) return;
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = EditorWindowProc;
    wc.hInstance = GetModuleHandleA(0);
    wc.lpszClassName = "ZelmarStubEditor";
    RegisterClassA(&wc);
    HWND editor = CreateWindowExA(0, wc.lpszClassName, "Scenario editor", WS_POPUP, 0, 0, 400, 300, 0, 0,
                                  wc.hInstance, 0);
    Check(editor != 0, "editor window");
    if (!editor) return;
    secInit(editor, 0);
    Check(g_pageCount == 2, "secInit added two pages");
    for (int i = 0; i < g_pageCount; ++i) {
        const EditorPage &p = g_pages[i];
        printf("page \"%.*s\" template %u\n", static_cast<int>(sizeof p.label), p.label, unsigned(p.resId));
        Check(p.hDLL == module && p.proc != 0, "the page names the module's instance and a procedure");
        HWND page = CreateDialogParamA(p.hDLL, MAKEINTRESOURCEA(p.resId), editor, p.proc, 0);
        Check(page != 0, "page created from the module's template with its procedure");
        if (!page) continue;
        PrintControls(page, p.resId);
        CheckSpins(page, p.resId);
        DestroyWindow(page);
    }
    DestroyWindow(editor);
}

void CheckVersionBlock(HMODULE module) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    Check(n > 0 && n < MAX_PATH, "GetModuleFileName names the module");
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    Check(size > 0, "the module has a version block");
    if (!size) return;
    BYTE *block = static_cast<BYTE *>(malloc(size));
    if (GetFileVersionInfoA(path, handle, size, block)) {
        VS_FIXEDFILEINFO *info = 0;
        UINT length = 0;
        bool read = VerQueryValueA(block, "\\", reinterpret_cast<LPVOID *>(&info), &length) && info;
        Check(read && info->dwSignature == VS_FFI_SIGNATURE, "VerQueryValue reads the fixed version");
        if (read) {
            printf("version %u.%u.%u.%u\n", unsigned(HIWORD(info->dwFileVersionMS)),
                   unsigned(LOWORD(info->dwFileVersionMS)), unsigned(HIWORD(info->dwFileVersionLS)),
                   unsigned(LOWORD(info->dwFileVersionLS)));
            Check(info->dwFileVersionMS == 0x00050001 && info->dwFileVersionLS == 0, "file version 5.1.0.0");
            Check(info->dwProductVersionMS == 0x00050001 && info->dwProductVersionLS == 0,
                  "product version 5.1.0.0");
        }
    } else {
        Check(false, "GetFileVersionInfo reads the version block");
    }
    free(block);
}

int Run(int argc, char **argv) {
    if (argc < 2) {
        printf("usage: Orbiter.exe MODULE.dll [-exit] [-spin T EDIT SPIN DELTA START EXPECT]... [-editor] [-dialog ID]...\n");
        return 2;
    }
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    HMODULE module = LoadLibraryA(argv[1]);
    if (!module) {
        printf("FAIL LoadLibrary(%s): error %lu\n", argv[1], GetLastError());
        return 1;
    }
    Check(true, "LoadLibrary");
    Check(g_initLibCalls == 1 && g_initLibInstance == module, "InitLib ran once with the module's instance");
    bool hasInit = GetProcAddress(module, "InitModule") != 0;
    Check(g_initModuleCalls == (hasInit ? 1 : 0), "InitLib called the module's InitModule");

    typedef char *(*ModuleDateFunc)();
    typedef int (*VersionFunc)();
    ModuleDateFunc moduleDate = reinterpret_cast<ModuleDateFunc>(GetProcAddress(module, "ModuleDate"));
    VersionFunc version = reinterpret_cast<VersionFunc>(GetProcAddress(module, "GetModuleVersion"));
    Check(moduleDate && moduleDate() && strlen(moduleDate()) == 11 && Date2Int(moduleDate()) > 0,
          "ModuleDate answers a date \"Mmm dd yyyy\"");
    if (moduleDate) printf("ModuleDate %s (build %d)\n", moduleDate(), Date2Int(moduleDate()));
    Check(version && version() == 160828, "GetModuleVersion answers 160828");

    CheckVersionBlock(module);

    bool checkExit = false;
    HWND parent = CreateWindowExA(0, "STATIC", "editor", WS_POPUP, 0, 0, 400, 300, 0, 0, 0, 0);
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "-exit")) checkExit = true;
        else if (!strcmp(argv[i], "-editor")) CheckEditorPages(module);
        else if (!strcmp(argv[i], "-spin") && i + 6 < argc && g_spinCount < 8) {
            SpinCase &c = g_spins[g_spinCount++];
            c.templateId = atoi(argv[i + 1]);
            c.editId = atoi(argv[i + 2]);
            c.spinId = atoi(argv[i + 3]);
            c.delta = atoi(argv[i + 4]);
            c.start = argv[i + 5];
            c.expect = argv[i + 6];
            i += 6;
        }
        else if (!strcmp(argv[i], "-dialog") && i + 1 < argc) CheckDialog(module, atoi(argv[++i]), parent);
    }

    if (parent) DestroyWindow(parent);
    if (checkExit) Check(RedirectExport(module, "ExitModule", reinterpret_cast<void *>(&ExitRecorder)),
                         "the module exports ExitModule");
    Check(FreeLibrary(module) != 0, "FreeLibrary");
    if (checkExit) Check(g_exitCalls == 1 && g_exitInstance == module, "FreeLibrary called ExitModule with the instance");
    printf("%s: %d failed\n", argv[1], g_failures);
    return g_failures ? 1 : 0;
}

}  // namespace

extern "C" int ZelmarTrap() { return 0; }

__declspec(dllexport) void InitLib(HINSTANCE hModule) {
    ++g_initLibCalls;
    g_initLibInstance = hModule;
    ModuleHook init = reinterpret_cast<ModuleHook>(GetProcAddress(hModule, "InitModule"));
    if (init) {
        init(hModule);
        ++g_initModuleCalls;
    }
}

// "Mmm dd yyyy" as yymmdd, the simulator's API version format.
__declspec(dllexport) int Date2Int(char *date) {
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char mon[4] = {0};
    int day = 0, year = 0;
    if (!date || sscanf(date, "%3s %d %d", mon, &day, &year) != 3) return 0;
    for (int i = 0; i < 12; ++i)
        if (!strncmp(mon, months + 3 * i, 3)) return (year % 100) * 10000 + (i + 1) * 100 + day;
    return 0;
}

extern "C" int __cdecl __getmainargs(int *argc, char ***argv, char ***env, int wildcard, void *startup);

// The entry point: no C runtime start-up, as in the modules.
extern "C" void StubEntry() {
    int argc = 0;
    char **argv = 0, **env = 0;
    int startup = 0;
    __getmainargs(&argc, &argv, &env, 0, &startup);
    int rc = Run(argc, argv);
    fflush(0);  // all streams: the stdout macro is the UCRT's, which msvcrt.dll lacks
    ExitProcess(rc);
}
