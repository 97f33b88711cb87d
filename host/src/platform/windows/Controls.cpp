// The real windows of the Orbiter.exe build as the listings show them, and
// the modules' beeps.
#include "ui/HostUi.h"
#include "platform/windows/WinUi.h"

#include "session/context.h"
#include "trace/trace.h"
#include "win32/DialogTemplate.h"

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

nlohmann::json TemplatePlaces(HINSTANCE module, int templateId) {
    nlohmann::json places = nlohmann::json::array();
    HRSRC info = module ? FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5)) : nullptr;
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void *bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return places;
    try {
        win32::DialogTemplate t =
            win32::ParseDialogTemplate(static_cast<const std::uint8_t *>(bytes), SizeofResource(module, info));
        for (const win32::DialogItemTemplate &item : t.items)
            places.push_back({{"x", item.x}, {"y", item.y}, {"cx", item.cx}, {"cy", item.cy}});
    } catch (const std::exception &) {
        places = nlohmann::json::array();
    }
    return places;
}

namespace {

int g_beeps = 0;

// Traced as the stand-in traces it.
BOOL WINAPI CountedBeep(UINT type) {
    ++g_beeps;
    BOOL r = MessageBeep(type);
    HOST_TRACE("MessageBeep", host::CurrentVesselName(), {type}, r ? TRUE : FALSE);
    return r;
}

}  // namespace

void HearBeeps(HMODULE module) {
    RedirectImport(module, "user32.dll", "MessageBeep", reinterpret_cast<const void *>(&CountedBeep));
}

int Beeps() { return g_beeps; }

}  // namespace hostui
