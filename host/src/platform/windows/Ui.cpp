// The user's side of the Orbiter.exe build, with real user32: the dialogs
// that modules open through oapiOpenDialogEx are made by CreateDialogParamA
// from the module's own template, and hostsim's dialog commands read and
// drive those windows as a person would (a click is BM_CLICK, which user32
// turns into the button's own behaviour and its WM_COMMAND).
//
// The scenario editor is Editor.cpp's, the HUD Hud.cpp's.
#include "ui/HostUi.h"
#include "ui/UiState.h"
#include "platform/windows/WinUi.h"

#include "session/context.h"
#include "trace/trace.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <string>

namespace hostui {

namespace {

// What the host knows of a dialog it opened for a module.
struct Opened {
    HINSTANCE module = nullptr;
    int templateId = 0;
    void *context = nullptr;
    std::string name;    // how trace records name it ("dialog:166", "dialog:166#2")
    std::string vessel;  // the vessel whose code opened it
    long order = 0;
};
std::map<HWND, Opened> g_dialogs;
long g_opened = 0;
// The dialog being made: its procedure may ask for its context during
// WM_INITDIALOG, before CreateDialogParamA has returned the handle.
Opened g_pending;
bool g_pendingSet = false;

void Adopt(HWND h) {
    if (!g_pendingSet || !h) return;
    g_dialogs[h] = g_pending;
    g_pendingSet = false;
}

nlohmann::json TraceLParam(UINT msg, LPARAM lp) {
    if (msg == WM_SETTEXT) {
        const char *text = reinterpret_cast<const char *>(lp);
        return text ? nlohmann::json(text) : nlohmann::json(nullptr);
    }
    auto it = g_dialogs.find(reinterpret_cast<HWND>(lp));
    if (lp && it != g_dialogs.end()) return it->second.name;
    // A control of a known dialog: "dialog:166/1019", as the stand-in names it.
    HWND w = reinterpret_cast<HWND>(lp);
    if (lp && IsWindow(w)) {
        auto parent = g_dialogs.find(GetParent(w));
        if (parent != g_dialogs.end()) return parent->second.name + "/" + std::to_string(GetDlgCtrlID(w));
    }
    if (lp > -0x10000 && lp < 0x10000) return static_cast<long long>(lp);
    return "pointer";
}

void Forget() {
    for (auto &d : g_dialogs)
        if (IsWindow(d.first)) DestroyWindow(d.first);
    g_dialogs.clear();
}

nlohmann::json TraceHandle(HWND h) {
    if (!h) return nullptr;
    if (!g_dialogs.count(h) && IsWindow(h)) Adopt(h);
    auto it = g_dialogs.find(h);
    if (it != g_dialogs.end() && IsWindow(h)) return it->second.name;
    return "invalid";
}

std::string DialogName(int resId) {
    int same = 0;
    for (auto &d : g_dialogs)
        if (d.second.templateId == resId && IsWindow(d.first)) ++same;
    return "dialog:" + std::to_string(resId) + (same ? "#" + std::to_string(same + 1) : std::string());
}

HWND OpenDialogOf(HINSTANCE module, int resId) {
    for (auto &d : g_dialogs)
        if (d.second.module == module && d.second.templateId == resId && IsWindow(d.first)) return d.first;
    return nullptr;
}

HWND NewestOf(const std::string &vessel) {
    HWND found = nullptr;
    long order = -1;
    for (auto &d : g_dialogs)
        if (IsWindow(d.first) && _stricmp(d.second.vessel.c_str(), vessel.c_str()) == 0 && d.second.order > order) {
            found = d.first;
            order = d.second.order;
        }
    return found;
}

nlohmann::json Describe(HWND d) {
    const Opened &o = g_dialogs[d];
    return {{"open", true}, {"caption", WindowText(d)}, {"template", o.templateId}, {"vessel", o.vessel},
            {"controls", DescribeControls(d)}};
}

HWND RequireDialog(hostsim::Host &host, const std::string &vessel) {
    if (!host.FindVessel(vessel)) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    HWND d = NewestOf(vessel);
    if (!d) throw hostsim::Error("\"" + vessel + "\" has no open dialog");
    return d;
}

}  // namespace

nlohmann::json DialogTraceName(HWND h) {
    if (!h || !IsWindow(h)) return nullptr;
    // The dialog being made: its WM_INITDIALOG runs before CreateDialogParamA returns its handle.
    HWND top = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : h;
    if (top && !g_dialogs.count(top) && !(GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) Adopt(top);
    auto it = g_dialogs.find(top);
    if (it == g_dialogs.end()) return nullptr;
    return top == h ? it->second.name : it->second.name + "/" + std::to_string(GetDlgCtrlID(h));
}

// The last session's dialogs are forgotten, not destroyed: their modules
// may be unloaded, and DestroyWindow would run their procedures.
void DropWindows() {
    DropEditor();
    g_dialogs.clear();
}

void CloseWindows() {
    CloseEditor();
    Forget();
}

win32::Window *DialogOf(const std::string &) { return nullptr; }
bool DialogOpen(const std::string &vessel) { return NewestOf(vessel) != nullptr; }

nlohmann::json DialogPlaces(const std::string &vessel) {
    HWND d = NewestOf(vessel);
    if (!d) return nlohmann::json::array();
    const Opened &o = g_dialogs[d];
    return TemplatePlaces(o.module, o.templateId);
}

nlohmann::json ShowDialog(hostsim::Host &host, const std::string &vessel) {
    Bind(host);
    if (!host.FindVessel(vessel)) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    HWND d = NewestOf(vessel);
    return d ? Describe(d) : nlohmann::json{{"open", false}};
}

nlohmann::json ClickDialog(hostsim::Host &host, const std::string &vessel, int id) {
    Bind(host);
    HWND d = RequireDialog(host, vessel);
    HWND c = GetDlgItem(d, id);
    if (!c) throw hostsim::Error("the dialog of \"" + vessel + "\" has no control " + std::to_string(id));
    {
        host::VesselScope scope(host.FindVessel(g_dialogs[d].vessel));
        SendMessageA(c, BM_CLICK, 0, 0);
    }
    return NewestOf(vessel) == d ? Describe(d) : nlohmann::json{{"open", false}};
}

nlohmann::json CloseDialog(hostsim::Host &host, const std::string &vessel) {
    Bind(host);
    HWND d = RequireDialog(host, vessel);
    {
        host::VesselScope scope(host.FindVessel(g_dialogs[d].vessel));
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return NewestOf(vessel) == d ? Describe(d) : nlohmann::json{{"open", false}};
}


}  // namespace hostui

HWND oapiOpenDialog(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, void *context) {
    return oapiOpenDialogEx(hDLLInst, resourceId, msgProc, 0, context);
}

HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag, void *context) {
    using namespace hostui;
    const char *vessel = host::CurrentVesselName();
    nlohmann::json args = nlohmann::json::array({ModuleFileName(hDLLInst), resourceId});
    args.push_back(msgProc ? nlohmann::json("proc") : nlohmann::json(nullptr));
    args.push_back(flag);
    args.push_back(context ? nlohmann::json("context") : nlohmann::json(nullptr));
    HWND w = nullptr;
    HearBeeps(hDLLInst);
    // Without DLG_ALLOWMULTI a template is open at most once.
    if (!(flag & DLG_ALLOWMULTI)) w = OpenDialogOf(hDLLInst, resourceId);
    if (!w) {
        // The context must be known for oapiGetDialogContext during
        // WM_INITDIALOG, before CreateDialogParamA returns the handle: the
        // entry is keyed by the handle WM_INITDIALOG sees (its lParam is
        // the context, as the simulator passes it).
        Opened o;
        o.module = hDLLInst;
        o.templateId = resourceId;
        o.context = context;
        o.name = DialogName(resourceId);
        o.vessel = vessel ? vessel : "";
        o.order = ++g_opened;
        g_pending = o;
        g_pendingSet = true;
        w = CreateDialogParamA(hDLLInst, MAKEINTRESOURCEA(resourceId), nullptr, msgProc,
                               reinterpret_cast<LPARAM>(context));
        Adopt(w);
        g_pendingSet = false;
        if (!w) host::Log("oapiOpenDialogEx: template " + std::to_string(resourceId) + " cannot be made");
    }
    HOST_TRACE("oapiOpenDialogEx", vessel, std::move(args), TraceHandle(w));
    return w;
}

HWND oapiFindDialog(HINSTANCE hDLLInst, int resourceId) {
    HWND r = hostui::OpenDialogOf(hDLLInst, resourceId);
    HOST_TRACE("oapiFindDialog", host::CurrentVesselName(),
               nlohmann::json::array({hostui::ModuleFileName(hDLLInst), resourceId}), hostui::TraceHandle(r));
    return r;
}

void oapiCloseDialog(HWND hDlg) {
    HOST_TRACE("oapiCloseDialog", host::CurrentVesselName(), nlohmann::json::array({hostui::TraceHandle(hDlg)}));
    // The dialog stays known while it is destroyed: its procedure asks for
    // its context on WM_DESTROY.
    if (hostui::g_dialogs.count(hDlg)) {
        if (IsWindow(hDlg)) DestroyWindow(hDlg);
        hostui::g_dialogs.erase(hDlg);
    }
}

void *oapiGetDialogContext(HWND hDlg) {
    if (!hostui::g_dialogs.count(hDlg)) hostui::Adopt(hDlg);
    auto it = hostui::g_dialogs.find(hDlg);
    void *r = it != hostui::g_dialogs.end() ? it->second.context : nullptr;
    HOST_TRACE("oapiGetDialogContext", host::CurrentVesselName(), nlohmann::json::array({hostui::TraceHandle(hDlg)}),
               r ? nlohmann::json("context") : nlohmann::json(nullptr));
    return r;
}

INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HOST_TRACE("oapiDefDialogProc", host::CurrentVesselName(),
               nlohmann::json::array({hostui::TraceHandle(hDlg), uMsg, wParam, hostui::TraceLParam(uMsg, lParam)}), 0);
    return FALSE;
}
