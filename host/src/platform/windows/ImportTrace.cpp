// The DLLs' own Win32 calls on the host's windows (the dialogs the host
// opened for them, the scenario editor and its pages, their controls),
// traced as the stand-in's Win32 traces them. The DLLs call user32
// directly; their import slots of these functions are pointed at wrappers
// that call user32 and write the stand-in's record (the same call name,
// arguments in the same order and form, the same result). Calls on other
// windows go straight on, untraced.
#include "platform/windows/WinUi.h"
#include "ui/EditorRecord.h"

#include "session/context.h"
#include "trace/trace.h"

#include <ScnEditorAPI.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace hostui {

std::string ModuleFileName(HMODULE m) {
    char buf[MAX_PATH * 4] = "";
    DWORD n = GetModuleFileNameA(m, buf, sizeof buf);
    std::string s(buf, n);
    std::size_t at = s.find_last_of("\\/");
    return at == std::string::npos ? s : s.substr(at + 1);
}

// The module's import table names the functions it imports (its lookup
// table, which the loader leaves as it is) beside the slots the loader
// filled with their addresses.
void RedirectImport(HMODULE module, const char *dll, const char *name, const void *to) {
    // A failed load reaches this point as a null module, since LoadModuleLibrary passes on
    // whatever LoadLibraryA returned.
    if (!module) return;
    BYTE *base = reinterpret_cast<BYTE *>(module);
    const IMAGE_DOS_HEADER *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    // The offsets read below count from base, the address the module is mapped at. The two
    // signature checks stop the walk before e_lfanew or the data directory is followed in
    // something that is not a PE image.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const IMAGE_NT_HEADERS *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    // The descriptor array carries no count: an entry whose Name is zero ends it.
    for (const IMAGE_IMPORT_DESCRIPTOR *imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress);
         imp->Name; ++imp) {
        // DLL names are compared without case, because a module may spell them either way
        // ("USER32.dll" matches "user32.dll"). A descriptor without a lookup table is passed over,
        // as its slots hold addresses and no names to compare. The scan goes on after a match, so
        // a DLL listed twice is handled twice.
        if (_stricmp(reinterpret_cast<const char *>(base + imp->Name), dll) != 0 || !imp->OriginalFirstThunk) continue;
        const IMAGE_THUNK_DATA *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + imp->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
        // The two arrays run in parallel: entry 3 of names describes the function whose address is
        // in slot 3. They must advance together, also on each continue. A zero entry ends the
        // list.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal holds a number where the others hold an offset to a name, so it
            // must be skipped before that offset is followed.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), name) != 0) continue;
            ULONG_PTR target = reinterpret_cast<ULONG_PTR>(to);
            // PrepareModule may be handed a module that was redirected already. A slot that holds
            // the wrapper is then left alone, without touching the page protection again.
            if (slots->u1.Function == target) continue;
            DWORD was = 0;
            // The slots may lie on a read-only page, so it is opened for the one store and then
            // given its former protection back. If Windows refuses, the slot keeps its address and
            // that function stays untraced.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was)) continue;
            slots->u1.Function = target;
            // VirtualProtect fails when its last argument is null, so the variable is reused to
            // receive the old protection.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
        }
    }
}

namespace {

const char *Vessel() { return host::CurrentVesselName(); }

// Null for a window the host does not name: its calls are not traced.
nlohmann::json WindowName(HWND h) {
    // With tracing off every window counts as unnamed, which spares the wrappers the name lookup
    // and the record.
    if (!host::trace::On()) return nullptr;
    nlohmann::json name = DialogTraceName(h);
    return name.is_null() ? EditorTraceName(h) : name;
}

// Chooses the form in which a message's lParam is recorded. The order of the tests matters: text
// and editor requests are known by the message, then a window is tried, then a small number, and
// what is left is only called "pointer", as an address may differ from run to run.
nlohmann::json LParam(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT) return host::trace::Text(reinterpret_cast<const char *>(lp)).ToJson();
    if (msg == WM_SCNEDITOR) {
        nlohmann::json request = EditorRequestTrace(wp, lp);
        // A request that gets no trace of its own falls through to the general cases below.
        if (!request.is_null()) return request;
    }
    // Windows are tried before numbers because a handle can be small: a handle of 0x5A2 would
    // otherwise be recorded as 1442. A window without a name goes on to the number test.
    if (lp && IsWindow(reinterpret_cast<HWND>(lp))) {
        nlohmann::json name = WindowName(reinterpret_cast<HWND>(lp));
        if (!name.is_null()) return name;
    }
    // Both bounds are exclusive: 65535 is recorded as a number, while 65536, which is also what
    // MAKELPARAM(0, 1) gives, becomes "pointer".
    if (lp > -0x10000 && lp < 0x10000) return static_cast<long long>(lp);
    return "pointer";
}

LRESULT WINAPI TracedSendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    nlohmann::json name = WindowName(hDlg);
    if (name.is_null()) return SendDlgItemMessageA(hDlg, id, msg, wp, lp);
    // The window's name and the arguments are taken before the message is sent, since handling it
    // may change or destroy the windows they refer to. HOST_TRACE runs after the return, so calls
    // a handler makes through the wrappers reach the trace before this one.
    nlohmann::json args = nlohmann::json::array({name, id, msg, wp, LParam(msg, wp, lp)});
    LRESULT r = SendDlgItemMessageA(hDlg, id, msg, wp, lp);
    HOST_TRACE("SendDlgItemMessageA", Vessel(), std::move(args), static_cast<long long>(r));
    return r;
}

LRESULT WINAPI TracedSendMessageA(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp) {
    nlohmann::json name = WindowName(hWnd);
    if (name.is_null()) return SendMessageA(hWnd, msg, wp, lp);
    // Built before the send for the same reason as in TracedSendDlgItemMessageA; there is no
    // control id here, so the record has four arguments and not five.
    nlohmann::json args = nlohmann::json::array({name, msg, wp, LParam(msg, wp, lp)});
    LRESULT r = SendMessageA(hWnd, msg, wp, lp);
    HOST_TRACE("SendMessageA", Vessel(), std::move(args), static_cast<long long>(r));
    return r;
}

BOOL WINAPI TracedSetWindowTextA(HWND hWnd, LPCSTR text) {
    BOOL r = SetWindowTextA(hWnd, text);
    nlohmann::json name = WindowName(hWnd);
    // Win32 promises only a nonzero value for success, so the record reduces the result to 1 or 0
    // while the caller gets r as it came.
    if (!name.is_null()) HOST_TRACE("SetWindowTextA", Vessel(), {name, host::trace::Text(text)}, r ? TRUE : FALSE);
    return r;
}

int WINAPI TracedGetWindowTextA(HWND hWnd, LPSTR text, int max) {
    int r = GetWindowTextA(hWnd, text, max);
    nlohmann::json name = WindowName(hWnd);
    // The buffer is an output, so it is read after the call. With a max of 0 nothing is written to
    // it, not even a terminator, and null is recorded in its place.
    if (!name.is_null())
        HOST_TRACE("GetWindowTextA", Vessel(),
                   {name, text && max > 0 ? host::trace::Value(text) : host::trace::Value(nullptr), max}, r);
    return r;
}

UINT WINAPI TracedIsDlgButtonChecked(HWND hDlg, int id) {
    UINT r = IsDlgButtonChecked(hDlg, id);
    nlohmann::json name = WindowName(hDlg);
    // The result is recorded as it is, not reduced to TRUE or FALSE: a three-state button can also
    // answer 2, indeterminate.
    if (!name.is_null()) HOST_TRACE("IsDlgButtonChecked", Vessel(), {name, id}, r);
    return r;
}

BOOL WINAPI TracedCheckDlgButton(HWND hDlg, int id, UINT check) {
    BOOL r = CheckDlgButton(hDlg, id, check);
    nlohmann::json name = WindowName(hDlg);
    if (!name.is_null()) HOST_TRACE("CheckDlgButton", Vessel(), {name, id, check}, r ? TRUE : FALSE);
    return r;
}

HWND WINAPI TracedGetDlgItem(HWND hDlg, int id) {
    HWND r = GetDlgItem(hDlg, id);
    nlohmann::json name = WindowName(hDlg);
    // The control is recorded by its name and not by its handle. A control that does not exist and
    // one the host does not name both give null; the caller receives the real handle.
    if (!name.is_null()) HOST_TRACE("GetDlgItem", Vessel(), {name, id}, r ? WindowName(r) : nlohmann::json());
    return r;
}

// The version calls the modules make as they load (their version texts):
// kernel32's GetModuleFileNameA and lstrcpynA, version.dll's three. Files
// under the root are named relative to it, as the stand-in names them.
std::string UnderRoot(const char *path) {
    if (!path) return std::string();
    char full[MAX_PATH * 4] = "", root[MAX_PATH * 4] = "";
    // Both paths are made absolute first, so that a relative path and a root written with ".." can
    // be compared as text. If either cannot be resolved, the path is recorded as given.
    if (!GetFullPathNameA(path, sizeof full, full, nullptr) ||
        !GetFullPathNameA(host::RootDir().c_str(), sizeof root, root, nullptr))
        return path;
    std::string f = full, r = root;
    for (char &c : f)
        if (c == '/') c = '\\';
    for (char &c : r)
        if (c == '/') c = '\\';
    // The closing backslash keeps a sibling folder from matching: with the root C:\Sim, the file
    // C:\SimOld\a.cfg must not count as being under it.
    if (!r.empty() && r.back() != '\\') r += '\\';
    // With the root "C:\Sim\" (7 characters), "C:\Sim\Modules\a.dll" becomes "Modules\a.dll". Case
    // is ignored, as in Windows file names. The root itself is not longer than r and comes back as
    // given.
    return f.size() > r.size() && _strnicmp(f.c_str(), r.c_str(), r.size()) == 0 ? f.substr(r.size()) : std::string(path);
}

// Keeps a null path apart from an empty one in the record, which UnderRoot alone would not do.
nlohmann::json PathText(const char *path) { return path ? nlohmann::json(UnderRoot(path)) : nlohmann::json(nullptr); }
nlohmann::json BlockText(LPCVOID p) { return p ? nlohmann::json("block") : nlohmann::json(nullptr); }

DWORD WINAPI TracedGetModuleFileNameA(HMODULE module, LPSTR file, DWORD size) {
    DWORD r = GetModuleFileNameA(module, file, size);
    if (host::trace::On()) {
        // The length of the path as traced, unless the path was cut (then the buffer's size).
        std::string traced = r ? UnderRoot(file) : std::string();
        // For "C:\Sim\Modules\a.dll" under the root C:\Sim the record says 13, the length of
        // "Modules\a.dll", while the caller still gets 20 and the full path.
        DWORD tracedRet = r == 0 ? 0 : r == size ? size : static_cast<DWORD>(traced.size());
        HOST_TRACE("GetModuleFileNameA", Vessel(),
                   {ModuleFileName(module), r ? nlohmann::json(traced) : nlohmann::json(nullptr), size}, tracedRet);
    }
    return r;
}

DWORD WINAPI TracedGetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
    DWORD r = GetFileVersionInfoSizeA(file, handle);
    // The handle argument is recorded as a plain 0, whatever pointer the module passed.
    HOST_TRACE("GetFileVersionInfoSizeA", Vessel(), {PathText(file), 0}, r);
    return r;
}

BOOL WINAPI TracedGetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD len, LPVOID data) {
    BOOL r = GetFileVersionInfoA(file, handle, len, data);
    HOST_TRACE("GetFileVersionInfoA", Vessel(), {PathText(file), handle, len, BlockText(data)}, r ? TRUE : FALSE);
    return r;
}

BOOL WINAPI TracedVerQueryValueA(LPCVOID block, LPCSTR sub, LPVOID *buffer, PUINT len) {
    BOOL r = VerQueryValueA(block, sub, buffer, len);
    // The values under StringFileInfo are texts, the others (the fixed
    // block, the translations) binary: the record shows a text only.
    bool text = r && sub && buffer && *buffer && _strnicmp(sub, "\\StringFileInfo\\", 16) == 0;
    // Queries such as "\VarFileInfo\Translation" fail the 16-character prefix test and are
    // recorded with a null value. The length is read after the call that sets it, and is 0 when
    // the module asked for none.
    HOST_TRACE("VerQueryValueA", Vessel(),
               {BlockText(block), host::trace::Text(sub).ToJson(),
                text ? nlohmann::json(static_cast<const char *>(*buffer)) : nlohmann::json(nullptr), len ? *len : 0u},
               r ? TRUE : FALSE);
    return r;
}

LPSTR WINAPI TracedLstrcpynA(LPSTR to, LPCSTR from, int max) {
    LPSTR r = lstrcpynA(to, from, max);
    // The destination is recorded after the copy, so a cut shows: with a max of 4, "Atlantis" is
    // recorded as "Atl", three characters and the terminator.
    HOST_TRACE("lstrcpynA", Vessel(),
               {to && max > 0 ? nlohmann::json(to) : nlohmann::json(nullptr), host::trace::Text(from).ToJson(), max});
    return r;
}

// The HUD's GDI calls. The one device context the host hands a module is
// the HUD's (Sketchpad::GetDC): "hud". Fonts are named by the order the
// modules created them ("font:0" ...; a handle Windows hands out again is
// the newest font of that handle), any other font, the device context's own,
// "font:stock".
std::vector<HGDIOBJ> g_fonts;

nlohmann::json DcText(HDC dc) {
    if (!dc) return nullptr;
    // GetObjectType answers 0 for a handle that is no GDI object, which is recorded as "invalid",
    // as is an object of another kind.
    DWORD type = GetObjectType(dc);
    return type == OBJ_MEMDC || type == OBJ_DC ? "hud" : "invalid";
}

nlohmann::json ObjectText(HGDIOBJ h) {
    if (!h) return nullptr;
    // The search runs from the newest font to the oldest. If entries 0 and 2 hold the same handle,
    // the answer is "font:2".
    for (std::size_t i = g_fonts.size(); i-- > 0;)
        if (g_fonts[i] == h) return "font:" + std::to_string(i);
    return GetObjectType(h) == OBJ_FONT ? "font:stock" : "invalid";
}

COLORREF WINAPI TracedGetTextColor(HDC dc) {
    COLORREF r = GetTextColor(dc);
    HOST_TRACE("GetTextColor", Vessel(), {DcText(dc)}, r);
    return r;
}

COLORREF WINAPI TracedSetTextColor(HDC dc, COLORREF colour) {
    COLORREF r = SetTextColor(dc, colour);
    HOST_TRACE("SetTextColor", Vessel(), {DcText(dc), colour}, r);
    return r;
}

UINT WINAPI TracedGetTextAlign(HDC dc) {
    UINT r = GetTextAlign(dc);
    HOST_TRACE("GetTextAlign", Vessel(), {DcText(dc)}, r);
    return r;
}

UINT WINAPI TracedSetTextAlign(HDC dc, UINT align) {
    UINT r = SetTextAlign(dc, align);
    HOST_TRACE("SetTextAlign", Vessel(), {DcText(dc), align}, r);
    return r;
}

HFONT WINAPI TracedCreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                               DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                               DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    HFONT r = CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                          outPrecision, clipPrecision, quality, pitchAndFamily, face);
    // The font must be in the list before the record is made, or ObjectText would not find its
    // number. A failed creation uses up no number. Entries are not removed on deletion, because
    // the index is the name and later fonts would be renumbered.
    if (r) g_fonts.push_back(r);
    HOST_TRACE("CreateFontA", Vessel(),
               {height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet, outPrecision,
                clipPrecision, quality, pitchAndFamily, host::trace::Text(face).ToJson()},
               ObjectText(r));
    return r;
}

HGDIOBJ WINAPI TracedSelectObject(HDC dc, HGDIOBJ h) {
    // The arguments are named as they stand before the call; the result is the object that was
    // selected until then, often "font:stock" the first time.
    nlohmann::json args = nlohmann::json::array({DcText(dc), ObjectText(h)});
    HGDIOBJ r = SelectObject(dc, h);
    HOST_TRACE("SelectObject", Vessel(), std::move(args), ObjectText(r));
    return r;
}

BOOL WINAPI TracedDeleteObject(HGDIOBJ h) {
    // The name has to be taken before the object is gone: afterwards GetObjectType could no longer
    // tell that a handle missing from g_fonts was a font.
    nlohmann::json args = nlohmann::json::array({ObjectText(h)});
    BOOL r = DeleteObject(h);
    HOST_TRACE("DeleteObject", Vessel(), std::move(args), r ? TRUE : FALSE);
    return r;
}

BOOL WINAPI TracedTextOutA(HDC dc, int x, int y, LPCSTR text, int n) {
    BOOL r = TextOutA(dc, x, y, text, n);
    // TextOutA goes by the count and needs no terminator, so exactly n characters are recorded:
    // "ALT 120" with an n of 3 gives "ALT".
    HOST_TRACE("TextOutA", Vessel(),
               {DcText(dc), x, y, text && n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string(), n},
               r ? TRUE : FALSE);
    return r;
}

struct Traced {
    const char *dll;
    const char *name;
    const void *wrapper;
};
// The cast to a plain pointer drops the type, so the compiler cannot check a row: each wrapper
// must have the parameters, result and WINAPI convention of the function it replaces. Function
// names are matched with case.
const Traced kTraced[] = {
    {"user32.dll", "SendDlgItemMessageA", reinterpret_cast<const void *>(&TracedSendDlgItemMessageA)},
    {"user32.dll", "SendMessageA", reinterpret_cast<const void *>(&TracedSendMessageA)},
    {"user32.dll", "SetWindowTextA", reinterpret_cast<const void *>(&TracedSetWindowTextA)},
    {"user32.dll", "GetWindowTextA", reinterpret_cast<const void *>(&TracedGetWindowTextA)},
    {"user32.dll", "IsDlgButtonChecked", reinterpret_cast<const void *>(&TracedIsDlgButtonChecked)},
    {"user32.dll", "CheckDlgButton", reinterpret_cast<const void *>(&TracedCheckDlgButton)},
    {"user32.dll", "GetDlgItem", reinterpret_cast<const void *>(&TracedGetDlgItem)},
    {"gdi32.dll", "GetTextColor", reinterpret_cast<const void *>(&TracedGetTextColor)},
    {"gdi32.dll", "SetTextColor", reinterpret_cast<const void *>(&TracedSetTextColor)},
    {"gdi32.dll", "GetTextAlign", reinterpret_cast<const void *>(&TracedGetTextAlign)},
    {"gdi32.dll", "SetTextAlign", reinterpret_cast<const void *>(&TracedSetTextAlign)},
    {"gdi32.dll", "CreateFontA", reinterpret_cast<const void *>(&TracedCreateFontA)},
    {"gdi32.dll", "SelectObject", reinterpret_cast<const void *>(&TracedSelectObject)},
    {"gdi32.dll", "DeleteObject", reinterpret_cast<const void *>(&TracedDeleteObject)},
    {"gdi32.dll", "TextOutA", reinterpret_cast<const void *>(&TracedTextOutA)},
    {"kernel32.dll", "GetModuleFileNameA", reinterpret_cast<const void *>(&TracedGetModuleFileNameA)},
    {"kernel32.dll", "lstrcpynA", reinterpret_cast<const void *>(&TracedLstrcpynA)},
    {"version.dll", "GetFileVersionInfoSizeA", reinterpret_cast<const void *>(&TracedGetFileVersionInfoSizeA)},
    {"version.dll", "GetFileVersionInfoA", reinterpret_cast<const void *>(&TracedGetFileVersionInfoA)},
    {"version.dll", "VerQueryValueA", reinterpret_cast<const void *>(&TracedVerQueryValueA)},
};

}  // namespace

// Only this module's own import slots change. The host's calls, those of other DLLs, and functions
// the module looks up with GetProcAddress are not redirected.
void TraceWindowCalls(HMODULE module) {
    for (const Traced &t : kTraced) RedirectImport(module, t.dll, t.name, t.wrapper);
    HearBeeps(module);
}

}  // namespace hostui
