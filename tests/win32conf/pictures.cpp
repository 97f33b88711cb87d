// Pictures of the main tower module's windows as real Win32 draws them: the
// control dialog (template 166) with its caption, and the two scenario editor
// pages (174, 175) in a plain frame as the editor holds them. Each is shown,
// painted, copied from its window's device context into a DIB and written as
// a 24-bit BMP file:
//
//   win32pictures.exe DIR     writes DIR/controls.bmp, DIR/editor-main.bmp,
//                             DIR/editor-mobile.bmp
//
// Windows only (it needs a display driver: under Wine, X11 on Xvfb). The
// dialogs are filled as the modules fill them when they open.
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include "resources/resource.h"

namespace {

INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? FALSE : FALSE; }

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// Lets the windows paint.
void Settle() {
    for (int round = 0; round < 20; ++round) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(25);
    }
}

bool WriteBmp(const char *path, HWND window, bool whole) {
    RECT r;
    if (whole)
        GetWindowRect(window, &r);
    else
        GetClientRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC src = whole ? GetWindowDC(window) : GetDC(window);
    HDC mem = CreateCompatibleDC(src);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up, as a BMP file stores it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCCOPY);
    GdiFlush();
    DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh;
    memset(&fh, 0, sizeof fh);
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + size;
    bool ok = false;
    if (FILE *f = fopen(path, "wb")) {
        ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
             fwrite(bits, size, 1, f) == 1;
        ok = fclose(f) == 0 && ok;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(window, src);
    printf("%s: %dx%d %s\n", path, w, h, ok ? "written" : "FAILED");
    return ok;
}

void Path(char *out, size_t size, const char *dir, const char *name) { snprintf(out, size, "%s\\%s", dir, name); }

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        printf("usage: win32pictures DIR\n");
        return 2;
    }
    const char *dir = argv[1];
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    HINSTANCE self = GetModuleHandleA(nullptr);
    char path[MAX_PATH + 32];
    bool ok = true;

    // The control dialog, as it opens for the vessel "Pad1".
    HWND dlg = CreateDialogParamA(self, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, Proc, 0);
    if (!dlg) return 1;
    SetWindowTextA(dlg, "Pad1 controls");
    CheckDlgButton(dlg, IDC_RAIL_SERVICE, BST_CHECKED);
    SetWindowPos(dlg, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Settle();
    Path(path, sizeof path, dir, "controls.bmp");
    ok = WriteBmp(path, dlg, true) && ok;
    DestroyWindow(dlg);

    // The editor pages in a frame of the editor's size.
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = self;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "Win32PicturesFrame";
    RegisterClassA(&wc);
    static const struct {
        int id;
        const char *file;
    } pages[] = {{IDD_EDITOR_MAIN, "editor-main.bmp"}, {IDD_EDITOR_MOBILE, "editor-mobile.bmp"}};
    for (const auto &p : pages) {
        RECT units = {0, 0, 267, 239};  // the page (263 x 235 at 2, 2) and its margin
        HWND frame = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 40, 40, 10, 10, nullptr, nullptr, self, nullptr);
        HWND page = CreateDialogParamA(self, MAKEINTRESOURCEA(p.id), frame, Proc, 0);
        if (!page) return 1;
        MapDialogRect(page, &units);
        SetWindowPos(frame, HWND_TOP, 40, 40, units.right, units.bottom, SWP_SHOWWINDOW);
        if (p.id == IDD_EDITOR_MAIN) {
            SetDlgItemTextA(page, IDC_MAIN_ELEVATION, "6.0");
            SetDlgItemTextA(page, IDC_MAIN_VERSION, "ver. 5.1.0.0");
            CheckDlgButton(page, IDC_MAIN_LIGHTS, BST_CHECKED);
        } else {
            CheckDlgButton(page, IDC_MOBILE_SERVICE, BST_CHECKED);
        }
        ShowWindow(page, SW_SHOW);
        Settle();
        Path(path, sizeof path, dir, p.file);
        ok = WriteBmp(path, frame, false) && ok;
        DestroyWindow(frame);
    }
    return ok ? 0 : 1;
}

// No C runtime start-up object is linked: the entry point is the program's
// own; msvcrt.dll splits the command line.
extern "C" int __cdecl __getmainargs(int *argc, char ***argv, char ***env, int expand, void *startup);
extern "C" void __cdecl mainCRTStartup() {
    int argc = 0;
    char **argv = nullptr, **env = nullptr;
    int startup[1] = {0};
    __getmainargs(&argc, &argv, &env, 0, startup);
    ExitProcess(static_cast<UINT>(main(argc, argv)));
}
