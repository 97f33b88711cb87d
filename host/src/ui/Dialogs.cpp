// The dialog functions of the host API and the user's side of the dialogs.
#include "ui/HostUi.h"
#include "ui/UiState.h"

#include "session/context.h"
#include "trace/trace.h"
#include "win32/Resources.h"
#include "win32/Window.h"

#include <strings.h>

namespace hostui {

namespace {

// Makes the first two recorded arguments, module and template id. oapiFindDialog records the array
// as it is, oapiOpenDialogEx appends its other three to it.
nlohmann::json DialogTrace(HINSTANCE module, int resId) {
    return nlohmann::json::array({win32::ModuleTraceName(module), resId});
}

// Counts the API-opened dialogs of this template that are live now, whatever their module or
// vessel. With none open, template 101 is "dialog:101"; with one open, the next is "dialog:101#2".
std::string DialogName(int resId) {
    int same = 0;
    for (win32::Window *w : win32::LiveDialogs())
        if (w->templateId == resId && w->flags & OPENED_BY_API) ++same;
    return "dialog:" + std::to_string(resId) + (same ? "#" + std::to_string(same + 1) : std::string());
}

// Matches module and template but not the vessel, so two vessels served by one module find the
// same dialog.
win32::Window *OpenDialogOf(HINSTANCE module, int resId) {
    for (win32::Window *w : win32::LiveDialogs())
        if ((w->flags & OPENED_BY_API) && w->module == module && w->templateId == resId) return w;
    return nullptr;
}

// Never returns null: an unknown vessel and a vessel without a dialog each throw their own
// message.
win32::Window *RequireDialog(hostsim::Host &host, const std::string &vessel) {
    if (!host.FindVessel(vessel)) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    win32::Window *d = DialogOf(vessel);
    if (!d) throw hostsim::Error("\"" + vessel + "\" has no open dialog");
    return d;
}

}  // namespace

// The loop does not stop at a match, so of several dialogs the last in LiveDialogs' order is
// taken. Owner names compare without regard to case.
win32::Window *DialogOf(const std::string &vessel) {
    win32::Window *found = nullptr;
    for (win32::Window *w : win32::LiveDialogs())
        if ((w->flags & OPENED_BY_API) && strcasecmp(w->ownerVessel.c_str(), vessel.c_str()) == 0) found = w;
    return found;
}

bool DialogOpen(const std::string &vessel) { return DialogOf(vessel) != nullptr; }

namespace {

// A null window gives an empty array, so callers can pass a lookup's result without testing it.
nlohmann::json PlacesOf(const win32::Window *w) {
    nlohmann::json places = nlohmann::json::array();
    if (w)
        for (const win32::Window *c : w->children) places.push_back({{"x", c->x}, {"y", c->y}, {"cx", c->cx}, {"cy", c->cy}});
    return places;
}

}  // namespace

nlohmann::json DialogPlaces(const std::string &vessel) { return PlacesOf(DialogOf(vessel)); }
nlohmann::json PagePlaces() { return PlacesOf(CurrentPage()); }

// Needs a live dialog. "open" is fixed at true here; callers build the {"open": false} answer
// themselves.
nlohmann::json DescribeDialog(win32::Window *dialog) {
    nlohmann::json controls = nlohmann::json::array();
    for (win32::Window *c : dialog->children) controls.push_back(win32::Describe(c));
    return {{"open", true},
            {"caption", dialog->text},
            {"template", dialog->templateId},
            {"vessel", dialog->ownerVessel},
            {"controls", controls}};
}

// A vessel without a dialog is an ordinary answer here, {"open": false}; only an unknown name
// throws.
nlohmann::json ShowDialog(hostsim::Host &host, const std::string &vessel) {
    Bind(host);
    if (!host.FindVessel(vessel)) throw hostsim::Error("no vessel named \"" + vessel + "\"");
    win32::Window *d = DialogOf(vessel);
    return d ? DescribeDialog(d) : nlohmann::json{{"open", false}};
}

nlohmann::json ClickDialog(hostsim::Host &host, const std::string &vessel, int id) {
    Bind(host);
    // Looked up after Bind, which drops the windows when the session has changed; a pointer taken
    // earlier could be stale.
    win32::Window *d = RequireDialog(host, vessel);
    win32::Window *c = win32::Child(d, id);
    if (!c) throw hostsim::Error("the dialog of \"" + vessel + "\" has no control " + std::to_string(id));
    {
        host::VesselScope scope(host.FindVessel(d->ownerVessel));
        if (!win32::Click(c))
            throw hostsim::Error("control " + std::to_string(id) + " (" + win32::KindName(c->kind, c->className) +
                                 ") cannot be clicked");
    }
    // The click runs module code that may destroy the dialog, so d is only compared here and is
    // read again only if the lookup still returns it.
    win32::Window *after = DialogOf(vessel);
    return after == d ? DescribeDialog(d) : nlohmann::json{{"open", false}};
}

// Closes the way a user would, by sending the Cancel command instead of destroying the window. The
// module's procedure decides: if it keeps the dialog open, the answer is the dialog's description.
nlohmann::json CloseDialog(hostsim::Host &host, const std::string &vessel) {
    Bind(host);
    win32::Window *d = RequireDialog(host, vessel);
    {
        host::VesselScope scope(host.FindVessel(d->ownerVessel));
        win32::Send(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    win32::Window *after = DialogOf(vessel);
    return after == d ? DescribeDialog(d) : nlohmann::json{{"open", false}};
}

}  // namespace hostui

using hostui::OPENED_BY_API;

// Flag 0 lacks DLG_ALLOWMULTI, so this form reuses a dialog that is already open. The trace shows
// the call as oapiOpenDialogEx.
HWND oapiOpenDialog(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, void *context) {
    return oapiOpenDialogEx(hDLLInst, resourceId, msgProc, 0, context);
}

// Returns the handle of the new or reused dialog, or null on failure. When a dialog is reused, the
// msgProc, flag and context of this call are recorded but not applied to it. The record is written
// after creation, so calls the module makes during WM_INITDIALOG come before it in the trace.
HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag, void *context) {
    const char *vessel = host::CurrentVesselName();
    nlohmann::json args = hostui::DialogTrace(hDLLInst, resourceId);
    args.push_back(msgProc ? nlohmann::json("proc") : nlohmann::json(nullptr));
    args.push_back(flag);
    args.push_back(context ? nlohmann::json("context") : nlohmann::json(nullptr));
    win32::Window *w = nullptr;
    // Without DLG_ALLOWMULTI a template is open at most once.
    if (!(flag & DLG_ALLOWMULTI)) w = hostui::OpenDialogOf(hDLLInst, resourceId);
    if (!w) {
        std::string why;
        // Named before creation, so that the new window does not count itself.
        std::string name = hostui::DialogName(resourceId);
        // The context must be there for oapiGetDialogContext during WM_INITDIALOG.
        auto prepare = [context, flag](win32::Window *d) {
            d->context = context;
            // Without this mark the lookups in DialogName, OpenDialogOf and DialogOf would pass
            // the window over.
            d->flags = flag | OPENED_BY_API;
        };
        // The context travels twice: as the lParam of WM_INITDIALOG, and through prepare into the
        // window's own field, which oapiGetDialogContext reads.
        w = win32::CreateDialogFromTemplate(hDLLInst, resourceId, msgProc, reinterpret_cast<LPARAM>(context), nullptr,
                                            nullptr, name, &why, prepare);
        if (!w && !why.empty()) host::Log("oapiOpenDialogEx: " + why);
    }
    HWND r = w ? w->Handle() : nullptr;
    HOST_TRACE("oapiOpenDialogEx", vessel, std::move(args), win32::TraceHandle(r));
    return r;
}

HWND oapiFindDialog(HINSTANCE hDLLInst, int resourceId) {
    win32::Window *w = hostui::OpenDialogOf(hDLLInst, resourceId);
    HWND r = w ? w->Handle() : nullptr;
    HOST_TRACE("oapiFindDialog", host::CurrentVesselName(), hostui::DialogTrace(hDLLInst, resourceId),
               win32::TraceHandle(r));
    return r;
}

// Recorded before the window goes, while the handle can still be resolved. A handle that resolves
// to nothing, or to a window that is not a dialog, such as a control, is left alone.
void oapiCloseDialog(HWND hDlg) {
    HOST_TRACE("oapiCloseDialog", host::CurrentVesselName(), {win32::TraceHandle(hDlg)});
    win32::Window *w = win32::FromHandle(hDlg);
    if (w && w->type == win32::Window::Type::Dialog) win32::Destroy(w);
}

// The trace gets the word "context" or null, not the pointer, whose value can differ from run to
// run.
void *oapiGetDialogContext(HWND hDlg) {
    win32::Window *w = win32::FromHandle(hDlg);
    void *r = w ? w->context : nullptr;
    HOST_TRACE("oapiGetDialogContext", host::CurrentVesselName(), {win32::TraceHandle(hDlg)},
               r ? nlohmann::json("context") : nlohmann::json(nullptr));
    return r;
}

// FALSE tells the dialog manager that the message was not handled, so its default processing goes
// on.
INT_PTR oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HOST_TRACE("oapiDefDialogProc", host::CurrentVesselName(),
               {win32::TraceHandle(hDlg), uMsg, wParam, win32::TraceLParam(uMsg, wParam, lParam)}, 0);
    return FALSE;
}
