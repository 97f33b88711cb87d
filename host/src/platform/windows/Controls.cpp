// The real windows of the Orbiter.exe build as the listings show them, and
// the modules' beeps.
#include "ui/HostUi.h"
#include "platform/windows/WinUi.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace hostui {

// InternalGetWindowText sends no WM_GETTEXT: reading the caption of a
// module's dialog does not run the module's procedure (the stand-in's
// listing does not either).
std::string WindowText(HWND w) {
    WCHAR buf[1024] = L"";
    int n = InternalGetWindowText(w, buf, 1024);
    char out[4096] = "";
    int m = n > 0 ? WideCharToMultiByte(CP_ACP, 0, buf, n, out, sizeof out, nullptr, nullptr) : 0;
    return std::string(out, m > 0 ? m : 0);
}

nlohmann::json DescribeControl(HWND c) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    LONG style = GetWindowLongA(c, GWL_STYLE);
    std::string kind = "other";
    bool checkable = false;
    if (!_stricmp(cls, "Button")) {
        switch (style & 0x0F) {
            case BS_GROUPBOX: kind = "groupbox"; break;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: kind = "radio"; checkable = true; break;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX: kind = "checkbox"; checkable = true; break;
            default: kind = "button"; break;
        }
    } else if (!_stricmp(cls, "Edit")) {
        kind = "edit";
    } else if (!_stricmp(cls, "Static")) {
        kind = "label";
    } else if (!_stricmp(cls, "msctls_updown32")) {
        kind = "updown";
    }
    // An edit box keeps its text in its own buffer, which WM_GETTEXT reads
    // (the box's own procedure answers it, never a module's).
    std::string text = WindowText(c);
    if (kind == "edit") {
        int n = GetWindowTextLengthA(c);
        std::string buf(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
        int got = GetWindowTextA(c, &buf[0], n + 1);
        text.assign(buf.data(), got > 0 ? got : 0);
    }
    nlohmann::json j = {{"id", GetDlgCtrlID(c)}, {"kind", kind}, {"text", text}};
    if (checkable) j["checked"] = SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (kind == "edit") j["limit"] = static_cast<long>(SendMessageA(c, EM_GETLIMITTEXT, 0, 0));
    return j;
}

nlohmann::json DescribeControls(HWND dialog) {
    nlohmann::json controls = nlohmann::json::array();
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) controls.push_back(DescribeControl(c));
    return controls;
}

namespace {

int g_beeps = 0;

BOOL WINAPI CountedBeep(UINT type) {
    ++g_beeps;
    return MessageBeep(type);
}

}  // namespace

// The module's import table names the functions it imports (its lookup
// table, which the loader leaves as it is) beside the slots the loader
// filled with their addresses.
void HearBeeps(HMODULE module) {
    if (!module) return;
    BYTE *base = reinterpret_cast<BYTE *>(module);
    const IMAGE_DOS_HEADER *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const IMAGE_NT_HEADERS *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    for (const IMAGE_IMPORT_DESCRIPTOR *imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress);
         imp->Name; ++imp) {
        if (_stricmp(reinterpret_cast<const char *>(base + imp->Name), "user32.dll") != 0 || !imp->OriginalFirstThunk)
            continue;
        const IMAGE_THUNK_DATA *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + imp->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), "MessageBeep") != 0) continue;
            ULONG_PTR counted = reinterpret_cast<ULONG_PTR>(&CountedBeep);
            if (slots->u1.Function == counted) continue;
            DWORD was = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was)) continue;
            slots->u1.Function = counted;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
        }
    }
}

int Beeps() { return g_beeps; }

}  // namespace hostui
