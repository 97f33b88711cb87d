// The Win32 calls of module code (windows, dialog items, messages): each
// traced, then done by the window model of Window.cpp.
#include "win32/Window.h"

#include "session/context.h"
#include "trace/trace.h"
#include "win32/Resources.h"

#include <ScnEditorAPI.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

using win32::FromHandle;
using win32::TraceHandle;

namespace {

const char *Vessel() { return host::CurrentVesselName(); }

}  // namespace

// The arguments are captured before delivery because the receiving procedure may destroy the
// window, after which TraceHandle would name it "invalid". The record itself is written after Send
// returns, so calls made by the procedure while it handles the message come earlier in the trace
// than the call that caused them.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    nlohmann::json args = nlohmann::json::array({TraceHandle(hWnd), Msg, wParam, win32::TraceLParam(Msg, wParam, lParam)});
    LRESULT r = win32::Send(FromHandle(hWnd), Msg, wParam, lParam);
    HOST_TRACE("SendMessageA", Vessel(), std::move(args), static_cast<long long>(r));
    return r;
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    nlohmann::json args =
        nlohmann::json::array({TraceHandle(hDlg), nIDDlgItem, Msg, wParam, win32::TraceLParam(Msg, wParam, lParam)});
    // A missing control is not an error for the caller: the result is 0, the same as a control
    // that answers 0, and the call is still traced.
    win32::Window *c = win32::Child(FromHandle(hDlg), nIDDlgItem);
    LRESULT r = c ? win32::Send(c, Msg, wParam, lParam) : 0;
    HOST_TRACE("SendDlgItemMessageA", Vessel(), std::move(args), static_cast<long long>(r));
    return r;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    win32::Window *w = FromHandle(hWnd);
    // A null text is delivered as an empty string, so the WM_SETTEXT handling gets a readable
    // pointer; the trace below is given the caller's original pointer instead.
    BOOL r = w ? static_cast<BOOL>(win32::Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) != 0)
               : FALSE;
    HOST_TRACE("SetWindowTextA", Vessel(), {TraceHandle(hWnd), host::trace::Text(lpString)}, r);
    return r;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    win32::Window *w = FromHandle(hWnd);
    int r = 0;
    if (lpString && nMaxCount > 0) {
        // The buffer is terminated before the window is asked, so a dead handle leaves an empty
        // string and the trace can read the buffer as text. This needs room for one character,
        // hence the test for nMaxCount above 0; otherwise the buffer is left alone and traced as
        // null.
        lpString[0] = '\0';
        if (w) r = static_cast<int>(win32::Send(w, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
    }
    HOST_TRACE("GetWindowTextA", Vessel(),
               {TraceHandle(hWnd), lpString && nMaxCount > 0 ? nlohmann::json(lpString) : nlohmann::json(nullptr), nMaxCount},
               r);
    return r;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    win32::Window *c = win32::Child(FromHandle(hDlg), nIDDlgItem);
    BOOL r = c ? static_cast<BOOL>(win32::Send(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) != 0) : FALSE;
    HOST_TRACE("SetDlgItemTextA", Vessel(), {TraceHandle(hDlg), nIDDlgItem, host::trace::Text(lpString)}, r);
    return r;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    win32::Window *c = win32::Child(FromHandle(hDlg), nIDDlgItem);
    UINT r = 0;
    if (lpString && cchMax > 0) {
        lpString[0] = '\0';
        // WM_GETTEXT takes the buffer's size in wParam, terminator included, so cchMax is passed
        // on unreduced.
        if (c) r = static_cast<UINT>(win32::Send(c, WM_GETTEXT, static_cast<WPARAM>(cchMax), reinterpret_cast<LPARAM>(lpString)));
    }
    HOST_TRACE("GetDlgItemTextA", Vessel(),
               {TraceHandle(hDlg), nIDDlgItem, lpString && cchMax > 0 ? nlohmann::json(lpString) : nlohmann::json(nullptr), cchMax},
               r);
    return r;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    win32::Window *c = win32::Child(FromHandle(hDlg), nIDButton);
    if (c) win32::Send(c, BM_SETCHECK, uCheck, 0);
    // The result tells only whether the control exists; what it answered to BM_SETCHECK is
    // dropped.
    BOOL r = c ? TRUE : FALSE;
    HOST_TRACE("CheckDlgButton", Vessel(), {TraceHandle(hDlg), nIDButton, uCheck}, r);
    return r;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    win32::Window *c = win32::Child(FromHandle(hDlg), nIDButton);
    // The 0 for a missing control equals BST_UNCHECKED, so the caller cannot tell the two apart.
    UINT r = c ? static_cast<UINT>(win32::Send(c, BM_GETCHECK, 0, 0)) : 0;
    HOST_TRACE("IsDlgButtonChecked", Vessel(), {TraceHandle(hDlg), nIDButton}, r);
    return r;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    win32::Window *c = win32::Child(FromHandle(hDlg), nIDDlgItem);
    HWND r = c ? c->Handle() : nullptr;
    HOST_TRACE("GetDlgItem", Vessel(), {TraceHandle(hDlg), nIDDlgItem}, TraceHandle(r));
    return r;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    win32::Window *w = FromHandle(hWnd);
    // Only controls report an id; dialogs, host windows and dead handles give 0.
    int r = w && w->type == win32::Window::Type::Control ? w->id : 0;
    HOST_TRACE("GetDlgCtrlID", Vessel(), {TraceHandle(hWnd)}, r);
    return r;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    // The name must be taken while the window is still live, since Destroy removes it from the
    // live set.
    nlohmann::json args = nlohmann::json::array({TraceHandle(hWnd)});
    win32::Window *w = FromHandle(hWnd);
    if (w) win32::Destroy(w);
    // After Destroy, w serves only as a record that the handle was live. It must not be
    // dereferenced here, as its memory may be released once no message is being delivered.
    BOOL r = w ? TRUE : FALSE;
    HOST_TRACE("DestroyWindow", Vessel(), std::move(args), r);
    return r;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    // This turns FALSE as soon as the window leaves the live set, even while its memory is still
    // kept.
    BOOL r = FromHandle(hWnd) ? TRUE : FALSE;
    HOST_TRACE("IsWindow", Vessel(), {TraceHandle(hWnd)}, r);
    return r;
}

BOOL WINAPI MessageBeep(UINT uType) {
    win32::CountBeep();
    HOST_TRACE("MessageBeep", Vessel(), {uType}, TRUE);
    return TRUE;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    win32::Window *w = FromHandle(hWnd);
    LONG_PTR r = 0;
    if (w) {
        // Indexing the map creates an unused slot with 0, so the first store returns 0. Storing 1
        // and then 5 under one index returns 0, then 1.
        r = w->longs[nIndex];
        w->longs[nIndex] = dwNewLong;
    }
    HOST_TRACE("SetWindowLongPtrA", Vessel(), {TraceHandle(hWnd), nIndex, static_cast<long long>(dwNewLong)},
               static_cast<long long>(r));
    return r;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    win32::Window *w = FromHandle(hWnd);
    LONG_PTR r = 0;
    if (w && nIndex == GWL_STYLE) {
        // The cast through LONG keeps the sign when LONG_PTR has 64 bits: style 0x80000000
        // (WS_POPUP) comes back as -2147483648, not as 2147483648.
        r = static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    } else if (w && nIndex == GWL_ID) {
        r = w->type == win32::Window::Type::Control ? w->id : 0;
    } else if (w) {
        // Looking up with find keeps a read from adding a slot; an index never stored reads as 0.
        auto it = w->longs.find(nIndex);
        if (it != w->longs.end()) r = it->second;
    }
    HOST_TRACE("GetWindowLongPtrA", Vessel(), {TraceHandle(hWnd), nIndex}, static_cast<long long>(r));
    return r;
}

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    // A numeric template id travels in the pointer itself (MAKEINTRESOURCE), so a value up to
    // 0xFFFF is an id and must not be read as a string. Larger values are real pointers, which are
    // traced only as "name" and end in a null handle.
    ULONG_PTR name = reinterpret_cast<ULONG_PTR>(lpTemplateName);
    nlohmann::json args = nlohmann::json::array({win32::ModuleTraceName(hInstance),
                                                 name <= 0xFFFF ? nlohmann::json(name) : nlohmann::json("name"),
                                                 TraceHandle(hWndParent), "pointer", static_cast<long long>(dwInitParam)});
    win32::Window *w = nullptr;
    // Templates by name are not among the modules' resources.
    if (name <= 0xFFFF && (!hWndParent || FromHandle(hWndParent))) {
        int id = static_cast<int>(name);
        // A null parent is allowed, but a non-null one must be live to get here. The empty handler
        // lets lpDialogFunc see messages first, and id 101 gives the trace name "dialog:101".
        // WM_INITDIALOG is delivered inside this call, so the procedure runs before the caller has
        // the handle.
        w = win32::CreateDialogFromTemplate(hInstance, id, lpDialogFunc, dwInitParam, FromHandle(hWndParent), {},
                                            "dialog:" + std::to_string(id));
    }
    HWND r = w ? w->Handle() : nullptr;
    HOST_TRACE("CreateDialogParamA", Vessel(), std::move(args), TraceHandle(r));
    return r;
}

HWND WINAPI GetParent(HWND hWnd) {
    win32::Window *w = FromHandle(hWnd);
    // The parent pointer can outlast the parent's life, so the alive flag is checked before its
    // handle is given out.
    HWND r = w && w->parent && w->parent->alive ? w->parent->Handle() : nullptr;
    HOST_TRACE("GetParent", Vessel(), {TraceHandle(hWnd)}, TraceHandle(r));
    return r;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    win32::Window *w = FromHandle(hWnd);
    BOOL r = FALSE;
    if (w && lpRect) {
        *lpRect = win32::ClientRect(w);
        r = TRUE;
    }
    // r is TRUE only when lpRect was filled, which makes reading it here valid. On failure the
    // caller's rectangle stays untouched and null is traced.
    HOST_TRACE("GetClientRect", Vessel(),
               {TraceHandle(hWnd), r ? nlohmann::json::array({lpRect->right, lpRect->bottom})
                                                           : nlohmann::json(nullptr)},
               r);
    return r;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    // Filters are not needed by any caller: only "any message" is served.
    BOOL r = FALSE;
    // A window handle or a message range gives FALSE even when messages are waiting. Without
    // PM_REMOVE the message stays queued, so the next call finds it again.
    if (lpMsg && !hWnd && wMsgFilterMin == 0 && wMsgFilterMax == 0)
        r = win32::NextPosted(*lpMsg, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
    HOST_TRACE("PeekMessageA", Vessel(), {TraceHandle(hWnd), wMsgFilterMin, wMsgFilterMax, wRemoveMsg},
               r);
    return r;
}

// Nothing is translated or posted, and the call leaves no trace record.
BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg) {
    if (!lpMsg) return 0;
    nlohmann::json args = nlohmann::json::array({TraceHandle(lpMsg->hwnd), lpMsg->message, lpMsg->wParam,
                                                 win32::TraceLParam(lpMsg->message, lpMsg->wParam, lpMsg->lParam)});
    // The handle is resolved at dispatch, not when the message was posted, because the window may
    // have been destroyed in between.
    LRESULT r = win32::Send(FromHandle(lpMsg->hwnd), lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    HOST_TRACE("DispatchMessageA", Vessel(), std::move(args), static_cast<long long>(r));
    return r;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    // The answer is null whatever the name, so callers see every module as not loaded.
    HOST_TRACE("GetModuleHandleA", Vessel(), {host::trace::Text(lpModuleName)}, nullptr);
    return nullptr;
}
