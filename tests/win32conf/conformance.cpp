// The Win32 behaviour the modules rely on, exercised through Win32 calls only
// and written out as a transcript: one JSON object a line, for every call
// (its arguments and results) and every message a dialog procedure receives,
// in order. The same source is built against the stand-in on Linux and as a
// Windows program run against real user32, gdi32, comctl32 and version.dll;
// tests/win32conf/compare.cpp compares the two transcripts.
//
// Only C headers: the Windows build has no C++ standard library. Nothing in
// the transcript depends on addresses or paths: windows are named after their
// template and control id, files after their role.
//
// Beside the program: conf-mobile (the mobile tower's resource script alone)
// and conf-bare (no resources), as .dll on Windows and .so elsewhere.
#include <windows.h>
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include "resources/resource.h"

namespace {

// ---------------------------------------------------------------------------
// Output

char line[4096];
// Length of the text in line, terminator not counted. Raw keeps it at 4095 or less, so line stays
// a C string after each append.
size_t used;

// Appends s to the record being built. Text that does not fit is cut without notice: with 4090
// bytes used, a string of 10 gives 4100, so only 5 are copied and the terminator goes into the
// last byte.
void Raw(const char *s) {
    size_t n = strlen(s);
    if (used + n >= sizeof line) n = sizeof line - 1 - used;
    memcpy(line + used, s, n);
    used += n;
    line[used] = '\0';
}

// Writes s as a JSON string, or null without quotes for a null pointer, which keeps "no window"
// apart from an empty text. The output is plain ASCII: bytes outside 0x20 to 0x7E are escaped one
// by one by their value and not decoded, so a two-byte character becomes two escapes.
void Str(const char *s) {
    if (!s) {
        Raw("null");
        return;
    }
    Raw("\"");
    char esc[8];
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            esc[0] = '\\';
            esc[1] = static_cast<char>(*p);
            esc[2] = 0;
        } else if (*p < 0x20 || *p >= 0x7F) {
            snprintf(esc, sizeof esc, "\\u%04x", *p);
        } else {
            esc[0] = static_cast<char>(*p);
            esc[1] = 0;
        }
        Raw(esc);
    }
    Raw("\"");
}

void Num(long long v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%lld", v);
    Raw(buf);
}

bool firstField;

// Starts a record with its first pair, so Key can put a comma before every later one.
// Begin("call", "IsWindow"), KeyStr, KeyBool and End give
// {"call":"IsWindow","window":"dlg166","ret":false}. It empties the shared buffer: a record still
// open is lost unless Save was called first.
void Begin(const char *kind, const char *name) {
    used = 0;
    line[0] = 0;
    Raw("{");
    Str(kind);
    Raw(":");
    Str(name);
    firstField = false;
}
void Key(const char *k) {
    Raw(",");
    Str(k);
    Raw(":");
}
void KeyNum(const char *k, long long v) {
    Key(k);
    Num(v);
}
void KeyStr(const char *k, const char *v) {
    Key(k);
    Str(v);
}
void KeyBool(const char *k, bool v) {
    Key(k);
    Raw(v ? "true" : "false");
}
// Standard output: unbuffered on Windows, where msvcrt.dll's stream of it is
// not reachable through the headers' names.
void Out(const char *text) {
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
#else
    fputs(text, stdout);
#endif
}

// Closes the record and writes it out at once. The order of End calls is therefore the order of
// the transcript's lines, which compare.cpp goes by. The buffer is left as it is; the next Begin
// empties it.
void End() {
    Raw("}\n");
    Out(line);
}

// A line of its own while another is being written (a message that arrives
// inside a call).
struct Saved {
    // Proc keeps one of these on its stack, so messages may nest inside messages; each level costs
    // a little over 4 KB of stack.
    char text[sizeof line];
    size_t used;
};
void Save(Saved &s) {
    memcpy(s.text, line, sizeof line);
    s.used = used;
}
void Restore(const Saved &s) {
    memcpy(line, s.text, sizeof line);
    used = s.used;
}

// ---------------------------------------------------------------------------
// Window names

struct Named {
    // Ties a handle to the name the transcript shows for it. A null hwnd marks a forgotten entry:
    // its text stays, but NameOf no longer finds it.
    HWND hwnd;
    char name[32];
};
Named names[128];
// Slots taken so far; it does not go down when a dialog is forgotten. The five dialogs made from
// template 166 take 14 slots each and the two pages 15 and 10, which makes 95 of the 128. More
// dialogs need this sum done again.
int nameCount;

// A handle already listed gets the new name in place, so naming a dialog twice takes no second
// slot. When the table is full, a new window is left out and appears as "unknown". Names are cut
// to 31 characters.
void Name(HWND h, const char *name) {
    for (int i = 0; i < nameCount; ++i)
        if (names[i].hwnd == h) {
            snprintf(names[i].name, sizeof names[i].name, "%s", name);
            return;
        }
    if (nameCount < 128) {
        names[nameCount].hwnd = h;
        snprintf(names[nameCount].name, sizeof names[nameCount].name, "%s", name);
        ++nameCount;
    }
}

// Forgets a destroyed dialog and its controls (handles may be reused).
void Forget(HWND h) {
    // Controls are found by the dialog's name and a slash. The slash matters: "dlg166/" does not
    // match "dlg166b/1001", while "dlg166" alone would.
    char prefix[40] = "";
    for (int i = 0; i < nameCount; ++i)
        if (names[i].hwnd == h) {
            snprintf(prefix, sizeof prefix, "%s/", names[i].name);
            names[i].hwnd = nullptr;
        }
    // The prefix is still empty when h is not in the table. An empty prefix would match every
    // entry, so the loop runs only when n is not 0.
    size_t n = strlen(prefix);
    for (int i = 0; n && i < nameCount; ++i)
        if (strncmp(names[i].name, prefix, n) == 0) names[i].hwnd = nullptr;
}

// Gives null for a null handle, which is written as JSON null, and "unknown" for a window not in
// the table, so that no handle value gets into the transcript. The result points into the table
// and changes if the entry is renamed.
const char *NameOf(HWND h) {
    if (!h) return nullptr;
    for (int i = 0; i < nameCount; ++i)
        if (names[i].hwnd == h) return names[i].name;
    return "unknown";
}

void KeyWnd(const char *k, HWND h) { KeyStr(k, NameOf(h)); }

// The controls of each template, in template order (ids -1 are left out:
// they cannot be looked up by id).
const int CONTROLS_166[] = {IDC_P1_OPEN,      IDC_P1_CLOSE,       IDC_P2_OPEN,   IDC_P2_CLOSE,
                            IDC_P3_OPEN,      IDC_P3_CLOSE,       IDC_RAIL_SERVICE,
                            IDC_RAIL_ROCKET_SETTING, IDC_RAIL_LAUNCH, IDC_RAIL_FARTHEST,
                            IDC_RAIL_MOVE,    IDC_MT_OPEN,        IDC_MT_CLOSE,  0};
// The 0 at the end of each list stops the loops over it. Controls writes its lines in the order of
// the list, so moving an id moves its line in both transcripts.
const int CONTROLS_174[] = {IDC_MAIN_DONE,     IDC_MAIN_P1_CLOSE,  IDC_MAIN_P1_OPEN,   IDC_MAIN_P2_CLOSE,
                            IDC_MAIN_P2_OPEN,  IDC_MAIN_VERSION,   IDC_MAIN_ELEVATION, IDC_MAIN_SPIN_TENTH,
                            IDC_MAIN_SPIN_ONE, IDC_MAIN_TITLE,     IDC_MAIN_P3_CLOSE,  IDC_MAIN_P3_OPEN,
                            IDC_MAIN_APPLY,    IDC_MAIN_LIGHTS,    0};
const int CONTROLS_175[] = {IDC_MOBILE_DONE,  IDC_MOBILE_CLOSE,   IDC_MOBILE_OPEN, IDC_MOBILE_TITLE,
                            IDC_MOBILE_APPLY, IDC_MOBILE_SERVICE, IDC_MOBILE_ROCKET_SETTING,
                            IDC_MOBILE_LAUNCH, IDC_MOBILE_FARTHEST, 0};

// Any id other than 166 and 174 gets the list of 175, so a new template needs its own case here.
const int *ControlsOf(int templateId) {
    return templateId == 166 ? CONTROLS_166 : templateId == 174 ? CONTROLS_174 : CONTROLS_175;
}

// Makes names such as "dlg174/1016". The updown-width rule of compare.cpp looks for two of these
// names literally, so a change of the format must be made there too.
void NameControls(HWND dlg, const char *dlgName, int templateId) {
    char buf[32];
    for (const int *id = ControlsOf(templateId); *id; ++id) {
        snprintf(buf, sizeof buf, "%s/%d", dlgName, *id);
        Name(GetDlgItem(dlg, *id), buf);
    }
}

// ---------------------------------------------------------------------------
// The dialog procedure: records what it receives and answers as told.

// How the procedure answers UDN_DELTAPOS.
enum DeltaAnswer {
    DELTA_HANDLED,  // TRUE without a message result, as the modules' pages do
    DELTA_REFUSE,   // TRUE with DWLP_MSGRESULT 1: the change is refused
    DELTA_FIVE,     // iDelta replaced by 5 times its sign, then as DELTA_HANDLED
    DELTA_DEFAULT,  // FALSE
};
// Proc's signature is fixed by Windows, so the answer reaches it through this variable.
// EditorPages sets it before each round of the spinners and puts DELTA_HANDLED back afterwards.
DeltaAnswer deltaAnswer = DELTA_HANDLED;
// Close the dialog on IDCANCEL, as the control dialog does.
bool destroyOnCancel = true;

// Null means that Proc writes the number instead, as "0x0006". compare.cpp drops messages by that
// form, so giving one of its UNHANDLED messages a name here would keep the lines its rule is meant
// to take out.
const char *MessageName(UINT msg) {
    switch (msg) {
        case WM_INITDIALOG: return "WM_INITDIALOG";
        case WM_COMMAND: return "WM_COMMAND";
        case WM_NOTIFY: return "WM_NOTIFY";
        case WM_DESTROY: return "WM_DESTROY";
        case WM_CLOSE: return "WM_CLOSE";
        case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
        case WM_VSCROLL: return "WM_VSCROLL";
        case WM_SETTEXT: return "WM_SETTEXT";
        default: return nullptr;
    }
}

// The dialog being created: its messages arrive before CreateDialogParamA
// has returned its handle.
const char *pendingName;
// Template of the dialog named by pendingName; it has a meaning only while that is not null.
int pendingTemplate;

// Writes one line for each message, then answers it. A message often arrives while a caller's
// record is still open, as in KeyBool("ret", DestroyWindow(dlg) != 0). The open record is
// therefore saved first and restored last, and the message's line comes out before the line of the
// call that caused it.
INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Saved saved;
    Save(saved);
    // The first message of a new dialog comes before Create knows the handle, so the dialog is
    // named here.
    if (pendingName && strcmp(NameOf(hwnd), "unknown") == 0) Name(hwnd, pendingName);
    // The controls exist by WM_INITDIALOG. They must be named before the line is written, because
    // its "focus" field is the name of a control.
    if (pendingName && msg == WM_INITDIALOG) NameControls(hwnd, pendingName, pendingTemplate);
    const char *name = MessageName(msg);
    char hex[16];
    if (!name) {
        snprintf(hex, sizeof hex, "0x%04X", msg);
        name = hex;
    }
    Begin("msg", name);
    KeyWnd("to", hwnd);
    // FALSE leaves the message to the dialog manager's own handling. For WM_INITDIALOG it also
    // keeps the system from setting the focus to the control in wParam.
    INT_PTR result = FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            KeyWnd("focus", reinterpret_cast<HWND>(wp));
            // Cut to 32 signed bits, so the number is the same in 32-bit and 64-bit builds: the
            // 0x1234 given to Create appears as 4660.
            KeyNum("lParam", static_cast<long long>(static_cast<LONG>(lp)));
            break;
        case WM_COMMAND:
            KeyNum("id", LOWORD(wp));
            KeyNum("code", HIWORD(wp));
            KeyWnd("from", reinterpret_cast<HWND>(lp));
            if (LOWORD(wp) == IDCANCEL && destroyOnCancel) {
                // The WM_COMMAND line is written before the window goes, as DestroyWindow sends
                // WM_DESTROY to this same procedure. The transcript then reads WM_COMMAND, the
                // messages of the destruction, and the DestroyWindow result, whose record the End
                // after the switch closes.
                End();
                BOOL ok = DestroyWindow(hwnd);
                Begin("call", "DestroyWindow");
                KeyStr("from", "WM_COMMAND IDCANCEL");
                KeyBool("ret", ok != 0);
                result = TRUE;
            }
            break;
        case WM_NOTIFY: {
            const NMHDR *hdr = reinterpret_cast<const NMHDR *>(lp);
            KeyNum("wParam", static_cast<long long>(wp));
            KeyWnd("from", hdr->hwndFrom);
            KeyNum("idFrom", static_cast<long long>(hdr->idFrom));
            // Notification codes are unsigned but defined as counting down from 0; as an int,
            // UDN_DELTAPOS reads -722.
            KeyNum("code", static_cast<int>(hdr->code));
            if (hdr->code == UDN_DELTAPOS) {
                NMUPDOWN *nm = reinterpret_cast<NMUPDOWN *>(lp);
                // Position and change are written as they arrived, before DELTA_FIVE overwrites
                // iDelta.
                KeyNum("iPos", nm->iPos);
                KeyNum("iDelta", nm->iDelta);
                switch (deltaAnswer) {
                    case DELTA_HANDLED: result = TRUE; break;
                    case DELTA_REFUSE:
                        // The return value of a dialog procedure only says that the message was
                        // handled. What the control gets as the answer to its notification is
                        // DWLP_MSGRESULT, and there a nonzero value refuses the change.
                        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 1);
                        result = TRUE;
                        break;
                    case DELTA_FIVE:
                        // Changed in the control's own structure, which it reads again after the
                        // notification: -1 becomes -5 and 1 becomes 5.
                        nm->iDelta = nm->iDelta < 0 ? -5 : 5;
                        result = TRUE;
                        break;
                    case DELTA_DEFAULT: break;
                }
            }
            break;
        }
        case WM_VSCROLL:
            KeyNum("code", LOWORD(wp));
            // The position is a signed 16-bit value: 0xFFFF is written as -1, not 65535.
            KeyNum("pos", static_cast<short>(HIWORD(wp)));
            KeyWnd("from", reinterpret_cast<HWND>(lp));
            break;
        // Windows uses the low four bits of this wParam for itself, so they are masked off before
        // the command is written.
        case WM_SYSCOMMAND: KeyNum("wParam", static_cast<long long>(wp & 0xFFF0)); break;
        case WM_DESTROY: break;
        default: break;
    }
    End();
    Restore(saved);
    return result;
}

// Delivers what is posted (the dialog manager posts some commands).
void Pump() {
    // Returns as soon as the queue is empty and does not wait for more. It is called at fixed
    // points after the calls under test, so posted messages land at the same place of the
    // transcript in each run.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// ---------------------------------------------------------------------------
// Calls

HINSTANCE self;

// Creates a dialog and names it and its controls. The call line is ended before the call and the
// ret line begun after it, so the messages of the creation stand between the two. Posted ones
// follow the ret line. On failure "dialog" is null and null is returned.
HWND Create(int templateId, HWND parent, LPARAM param, const char *name) {
    Begin("call", "CreateDialogParamA");
    KeyNum("template", templateId);
    KeyWnd("parent", parent);
    KeyNum("param", static_cast<long long>(param));
    End();
    // Set only around the call: left set, it would give this dialog's name to the next unlisted
    // window that Proc hears from.
    pendingName = name;
    pendingTemplate = templateId;
    HWND h = CreateDialogParamA(self, MAKEINTRESOURCEA(templateId), parent, Proc, param);
    pendingName = nullptr;
    if (h) {
        Name(h, name);
        NameControls(h, name, templateId);
    }
    Begin("ret", "CreateDialogParamA");
    KeyStr("dialog", h ? name : nullptr);
    End();
    Pump();
    return h;
}


// Writes one line for each listed control. A control the template lacks still gets its line, with
// null as its name and -1 as its length, so the number of lines does not depend on it. Of the
// style only three bits are written; a difference in the others does not show.
void Controls(HWND dlg, int templateId) {
    char text[64];
    for (const int *id = ControlsOf(templateId); *id; ++id) {
        HWND c = GetDlgItem(dlg, *id);
        Begin("control", NameOf(c));
        text[0] = 0;
        int n = c ? GetWindowTextA(c, text, sizeof text) : -1;
        KeyStr("text", text);
        KeyNum("length", n);
        KeyNum("checked", static_cast<long long>(IsDlgButtonChecked(dlg, *id)));
        LONG_PTR style = GetWindowLongPtrA(c, GWL_STYLE);
        KeyBool("tabstop", (style & WS_TABSTOP) != 0);
        KeyBool("group", (style & WS_GROUP) != 0);
        KeyBool("disabled", (style & WS_DISABLED) != 0);
        KeyNum("ctrlId", GetDlgCtrlID(c));
        End();
    }
}

// Sizes in pixels: the dialog units of the templates at their font's base units.
void Rect(HWND w) {
    // Zeroed first, so a failed call writes four zeros and not whatever the stack held.
    RECT r;
    memset(&r, 0, sizeof r);
    BOOL ok = GetClientRect(w, &r);
    Begin("call", "GetClientRect");
    KeyWnd("window", w);
    KeyBool("ret", ok != 0);
    KeyNum("left", r.left);
    KeyNum("top", r.top);
    KeyNum("right", r.right);
    KeyNum("bottom", r.bottom);
    End();
}

// Writes the check states and the tab stops of a group as two arrays in the order of ids, which
// must end with 0. With RAILS, the third entry of each is IDC_RAIL_LAUNCH. The tab stop is read
// each time because it can move together with the check.
void Checks(HWND dlg, const int *ids) {
    Begin("checks", NameOf(dlg));
    Key("state");
    Raw("[");
    for (const int *id = ids; *id; ++id) {
        if (id != ids) Raw(",");
        Num(static_cast<long long>(IsDlgButtonChecked(dlg, *id)));
    }
    Raw("]");
    Key("tabstop");
    Raw("[");
    for (const int *id = ids; *id; ++id) {
        if (id != ids) Raw(",");
        Raw((GetWindowLongPtrA(GetDlgItem(dlg, *id), GWL_STYLE) & WS_TABSTOP) ? "1" : "0");
    }
    Raw("]");
    End();
}

// Writes the message, sends it and writes the result, with what Proc receives meanwhile between
// the two lines. Posted messages are delivered after the ret line. With pump false they stay in
// the queue, which lets the caller act before they arrive.
LRESULT Send(const char *what, HWND to, UINT msg, WPARAM wp, LPARAM lp, bool pump = true) {
    Begin("send", what);
    KeyWnd("to", to);
    KeyNum("wParam", static_cast<long long>(wp));
    // As in Proc, 32 signed bits: the 0xC0000001 of a key release is written as -1073741823 in
    // either build.
    KeyNum("lParam", static_cast<long long>(static_cast<LONG>(lp)));
    End();
    LRESULT r = SendMessageA(to, msg, wp, lp);
    Begin("ret", what);
    KeyNum("ret", static_cast<long long>(r));
    End();
    if (pump) Pump();
    return r;
}

// Like Send, but the control is reached by its id through the dialog, so "to" names the dialog and
// "item" the control. It pumps after each call.
LRESULT SendItem(const char *what, HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    Begin("send", what);
    KeyWnd("to", dlg);
    KeyNum("item", id);
    KeyNum("wParam", static_cast<long long>(wp));
    KeyNum("lParam", static_cast<long long>(static_cast<LONG>(lp)));
    End();
    LRESULT r = SendDlgItemMessageA(dlg, id, msg, wp, lp);
    Begin("ret", what);
    KeyNum("ret", static_cast<long long>(r));
    End();
    Pump();
    return r;
}

// Reads a window's text into a buffer of the given size, which must not exceed the 64 bytes of
// buf. The X fill shows what the call left alone. "Pad1 controls" read with size 5 gives "Pad1",
// the fifth byte being the terminator.
void Text(const char *what, HWND w, int size) {
    char buf[64];
    memset(buf, 'X', sizeof buf);
    int n = GetWindowTextA(w, buf, size);
    Begin("call", "GetWindowTextA");
    KeyStr("what", what);
    KeyWnd("window", w);
    KeyNum("size", size);
    KeyNum("ret", n);
    // What the buffer holds: the text up to its terminator, or, without one
    // within the size, the bytes written.
    bool terminated = memchr(buf, 0, size > 0 ? static_cast<size_t>(size) : 0) != nullptr;
    // With size 0 nothing is searched: "terminated" is false and the text is left out, as buf
    // would then have no known end. "untouched" looks at the first byte alone, so it tells nothing
    // about a text that itself begins with X.
    KeyBool("terminated", terminated);
    if (size > 0 && terminated) KeyStr("text", buf);
    KeyBool("untouched", buf[0] == 'X');
    End();
}

// Split into a call and a ret line because setting a text can send messages to Proc: WM_SETTEXT
// for the dialog itself, WM_COMMAND notifications for an edit box. They appear between the two.
void SetText(HWND w, const char *text) {
    Begin("call", "SetWindowTextA");
    KeyWnd("window", w);
    KeyStr("text", text);
    End();
    BOOL r = SetWindowTextA(w, text);
    Begin("ret", "SetWindowTextA");
    KeyBool("ret", r != 0);
    End();
}

// The name is given by the caller and not looked up, so the line is the same whether or not the
// handle is still in the table.
void Alive(HWND h, const char *name) {
    Begin("call", "IsWindow");
    KeyStr("window", name);
    KeyBool("ret", IsWindow(h) != 0);
    End();
}

// ---------------------------------------------------------------------------
// Version resources

// The file beside this program named base + the platform's module suffix.
void Beside(char *out, size_t size, const char *base) {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A return of 0 is a failure, and one of the full size means that the path was cut. Either way
    // out becomes an empty string.
    if (n == 0 || n >= sizeof self) {
        out[0] = 0;
        return;
    }
    // Steps back from the end to just after the last separator of either kind: "/b/conf" becomes
    // "/b/", and the result "/b/conf-mobile.so". Without a separator it stops at the start,
    // leaving the base name alone. This self is the path and hides the module handle of the same
    // name.
    char *slash = self + n;
    while (slash > self && slash[-1] != '/' && slash[-1] != '\\') --slash;
    *slash = 0;
#ifdef _WIN32
    snprintf(out, size, "%s%s.dll", self, base);
#else
    snprintf(out, size, "%s%s.so", self, base);
#endif
}

// block: "full" for a buffer of the size GetFileVersionInfoSizeA asked for,
// "short" for one that holds the block alone.
void Query(const char *file, const void *block, const char *sub, const char *blockKind = "full") {
    // Asks for one value of a version block and writes what came back. The length is written as -1
    // when the call fails, so what it leaves in len then is not compared. The value points into
    // block, so block must outlive its use here.
    void *value = nullptr;
    UINT len = 12345;
    BOOL ok = VerQueryValueA(block, sub, &value, &len);
    Begin("call", "VerQueryValueA");
    KeyStr("file", file);
    KeyStr("sub", sub);
    KeyStr("block", blockKind);
    KeyBool("ret", ok != 0);
    KeyNum("len", ok ? static_cast<long long>(len) : -1);
    KeyBool("value", value != nullptr);
    if (ok && value) {
        // The root path gives the fixed structure, read only if len covers it. Each version number
        // holds two parts in its high and low words: 5.1 is 5 * 65536 + 1 = 327681.
        if (strcmp(sub, "\\") == 0 && len >= sizeof(VS_FIXEDFILEINFO)) {
            const VS_FIXEDFILEINFO *f = static_cast<const VS_FIXEDFILEINFO *>(value);
            KeyNum("signature", f->dwSignature);
            KeyNum("fileMS", f->dwFileVersionMS);
            KeyNum("fileLS", f->dwFileVersionLS);
            KeyNum("productMS", f->dwProductVersionMS);
            KeyNum("os", f->dwFileOS);
            KeyNum("type", f->dwFileType);
        } else if (strstr(sub, "Translation")) {
            // The translation table is a list of pairs of 16-bit numbers, language then code page;
            // only the first pair is written.
            const WORD *t = static_cast<const WORD *>(value);
            KeyNum("language", t[0]);
            KeyNum("codepage", t[1]);
        } else {
            KeyStr("text", static_cast<const char *>(value));
            KeyNum("strlen", static_cast<long long>(strlen(static_cast<const char *>(value))));
        }
    }
    End();
}

void Version(const char *file, const char *path) {
    // Starts at a value of its own, so the line shows whether the call wrote to it.
    DWORD handle = 77;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    Begin("call", "GetFileVersionInfoSizeA");
    KeyStr("file", file);
    KeyNum("ret", size);
    KeyNum("handle", handle);
    End();
    static unsigned char block[8192];
    memset(block, 0xCC, sizeof block);
    // A file without version data gives size 0. The second call is still made, with 64 bytes, so
    // that its failure is recorded too.
    DWORD len = size ? size : 64;
    BOOL ok = GetFileVersionInfoA(path, 0, len, block);
    Begin("call", "GetFileVersionInfoA");
    KeyStr("file", file);
    KeyNum("len", len);
    KeyBool("ret", ok != 0);
    // The block begins with its own length as a 16-bit number, low byte first: bytes 0x34 and 0x03
    // make 820.
    if (ok) KeyNum("wLength", block[0] | (block[1] << 8));
    End();
    if (!ok) return;
    // The fifth path is in lower case, to show whether key names are matched without regard to
    // case. "Missing" and the path under 040904B0 ask for another key and another language table.
    static const char *const subs[] = {"\\",
                                       "\\VarFileInfo\\Translation",
                                       "\\StringFileInfo\\000004B0\\FileDescription",
                                       "\\StringFileInfo\\000004B0\\FileVersion",
                                       "\\stringfileinfo\\000004b0\\productname",
                                       "\\StringFileInfo\\000004B0\\Missing",
                                       "\\StringFileInfo\\040904B0\\FileVersion",
                                       nullptr};
    for (const char *const *s = subs; *s; ++s) Query(file, block, *s);

    // The block alone, without the room the ANSI copies take.
    DWORD raw = static_cast<DWORD>(block[0] | (block[1] << 8));
    // As large as block, but the call is told of raw bytes only. compare.cpp has two rules, one
    // for each transcript, for the text query made on this block further down.
    static unsigned char shortBlock[8192];
    memset(shortBlock, 0xCC, sizeof shortBlock);
    ok = GetFileVersionInfoA(path, 0, raw, shortBlock);
    Begin("call", "GetFileVersionInfoA");
    KeyStr("file", file);
    KeyStr("len", "block size");
    KeyBool("ret", ok != 0);
    End();
    // Shorter than the block itself.
    static unsigned char cut[8192];
    memset(cut, 0xCC, sizeof cut);
    BOOL cutOk = GetFileVersionInfoA(path, 0, 100, cut);
    Begin("call", "GetFileVersionInfoA");
    KeyStr("file", file);
    KeyNum("len", 100);
    KeyBool("ret", cutOk != 0);
    // Bytes 0 to 99 were offered; byte 100 still holding the fill shows that the call kept to its
    // limit.
    KeyBool("byte 100 untouched", cut[100] == 0xCC);
    End();
    if (ok) {
        Query(file, shortBlock, "\\", "short");
        Query(file, shortBlock, "\\StringFileInfo\\000004B0\\FileVersion", "short");
    }
}

void Versions() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    Begin("call", "GetModuleFileNameA");
    KeyNum("size", MAX_PATH);
    // The path and its length differ from one machine to the next, so only relations between them
    // are written.
    KeyBool("ret>0", n > 0 && n < MAX_PATH);
    KeyBool("strlen==ret", strlen(path) == n);
    End();
    char shortBuf[8];
    memset(shortBuf, 'X', sizeof shortBuf);
    // Two bytes less than the buffer has, so bytes 6 and 7 are guards. The module-path-cut rule of
    // compare.cpp recognises this line by its size of 6.
    n = GetModuleFileNameA(nullptr, shortBuf, 6);
    Begin("call", "GetModuleFileNameA");
    KeyNum("size", 6);
    KeyNum("ret", n);
    KeyBool("terminated", memchr(shortBuf, 0, 6) != nullptr);
    KeyBool("byte 6 untouched", shortBuf[6] == 'X');
    End();

    Version("self", path);
    char other[MAX_PATH + 32];
    Beside(other, sizeof other, "conf-mobile");
    Version("mobile", other);
    Beside(other, sizeof other, "conf-bare");
    Version("bare", other);
    Version("missing", "no-such-file.dll");

    char buf[8];
    memset(buf, 'X', sizeof buf);
    // The size counts the terminator: three characters are copied, "abc", then a zero in byte 3,
    // and byte 4 keeps its X.
    LPSTR r = lstrcpynA(buf, "abcdef", 4);
    Begin("call", "lstrcpynA");
    KeyNum("size", 4);
    KeyStr("out", buf);
    KeyBool("returns dest", r == buf);
    KeyBool("byte 4 untouched", buf[4] == 'X');
    End();
}

// ---------------------------------------------------------------------------
// GDI: the HUD hint's calls into a memory device context

const int SURFACE_W = 320, SURFACE_H = 80;

// Draws the hint once with the top of its line at y and centred on x, restores the device context,
// and writes the result of each call. It then looks at the pixels themselves. The bitmap behind
// bits must be the one selected in dc, of SURFACE_W by SURFACE_H pixels.
void Hint(HDC dc, unsigned *bits, int height, COLORREF hudColor, int x, int y) {
    // Cleared to black, so that every pixel set afterwards belongs to this text and not to the
    // hint before it.
    memset(bits, 0, sizeof(unsigned) * SURFACE_W * SURFACE_H);
    COLORREF before = SetTextColor(dc, hudColor);
    (void)before;
    COLORREF savedColor = GetTextColor(dc);
    UINT savedAlign = GetTextAlign(dc);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ savedFont = SelectObject(dc, font);
    // Each component is divided by 1.7 and cut to a whole number: 255 gives 150, and (200, 100,
    // 50) gives (117, 58, 29).
    COLORREF hint = RGB(static_cast<int>(GetRValue(savedColor) / 1.7), static_cast<int>(GetGValue(savedColor) / 1.7),
                        static_cast<int>(GetBValue(savedColor) / 1.7));
    COLORREF c1 = SetTextColor(dc, hint);
    UINT a1 = SetTextAlign(dc, TA_CENTER | TA_TOP);
    const char *text = "[Ctrl+space] - open control dialog";
    BOOL drawn = TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
    // Each call returns the setting it replaces, so the restoring calls show that the hint's own
    // values were in force. The font is selected out before DeleteObject, which must not meet it
    // in use.
    UINT a2 = SetTextAlign(dc, savedAlign);
    HGDIOBJ f2 = SelectObject(dc, savedFont);
    COLORREF c2 = SetTextColor(dc, savedColor);
    BOOL deleted = DeleteObject(font);

    Begin("gdi", "hint");
    KeyNum("height", height);
    KeyNum("savedColor", savedColor);
    KeyNum("savedAlign", savedAlign);
    KeyBool("font", font != nullptr);
    KeyBool("savedFont", savedFont != nullptr);
    KeyNum("hint", hint);
    KeyNum("SetTextColor", c1);
    KeyNum("SetTextAlign", a1);
    KeyBool("TextOutA", drawn != 0);
    KeyNum("restoreAlign", a2);
    KeyBool("restoreFont returns hint font", f2 == font);
    KeyNum("restoreColor", c2);
    KeyBool("DeleteObject", deleted != 0);
    KeyNum("colorAfter", GetTextColor(dc));
    KeyNum("alignAfter", GetTextAlign(dc));
    End();

    // Where the text landed and in which colour: the box of every pixel set.
    int left = SURFACE_W, right = -1, top = SURFACE_H, bottom = -1;
    unsigned brightest = 0;
    for (int r = 0; r < SURFACE_H; ++r)
        for (int c = 0; c < SURFACE_W; ++c) {
            // The high byte of such a pixel carries no colour, so it is masked off before the test
            // for black.
            unsigned p = bits[r * SURFACE_W + c] & 0xFFFFFF;
            if (!p) continue;
            if (c < left) left = c;
            if (c > right) right = c;
            if (r < top) top = r;
            if (r > bottom) bottom = r;
            // Brightness is the sum of the three components. Smoothed glyph edges are mixed with
            // the black ground and come out darker, so the brightest pixel should have the full
            // text colour.
            unsigned sum = (p & 0xFF) + ((p >> 8) & 0xFF) + (p >> 16);
            unsigned best = (brightest & 0xFF) + ((brightest >> 8) & 0xFF) + (brightest >> 16);
            if (sum > best) brightest = p;
        }
    Begin("gdi", "box");
    KeyNum("height", height);
    KeyBool("inked", right >= 0);
    // A DIB pixel is 0x00RRGGBB, a COLORREF 0x00BBGGRR.
    unsigned asColorref = ((brightest & 0xFF) << 16) | (brightest & 0xFF00) | ((brightest >> 16) & 0xFF);
    // The two layouts differ in the places of red and blue: the pixel 0x00753A1D is the COLORREF
    // 0x001D3A75, (117, 58, 29) in both.
    KeyBool("brightest is the hint colour", asColorref == hint);
    int centre2 = left + right;  // twice the centre
    // The doubled centre avoids halves. For height 18 and x 160 it must lie from 311 to 329, so
    // the centre may be off by 4.5 pixels.
    KeyBool("centred on x", centre2 >= 2 * x - height / 2 && centre2 <= 2 * x + height / 2);
    KeyBool("top at or below y", top >= y && top < y + height / 2);
    // The font height is positive and so is the height of the whole cell. For 18 at y 20, the top
    // must be in 20 to 28 and the bottom in 29 to 37.
    KeyBool("bottom within the cell", bottom >= y + height / 2 && bottom < y + height);
    KeyBool("one line wide", right - left > 10 * height && right - left < 35 * height);
    End();
    // Kept apart from the "box" record because compare.cpp drops "box-pixels" lines from both
    // transcripts. A field moved from one record to the other starts or stops being compared. The
    // sides are written relative to x and y.
    Begin("gdi", "box-pixels");
    KeyNum("height", height);
    KeyNum("left", left - x);
    KeyNum("right", right - x);
    KeyNum("top", top - y);
    KeyNum("bottom", bottom - y);
    KeyNum("brightest", static_cast<long long>(brightest));
    End();
}

// Sets up a bitmap whose pixels the program can read, runs Hint on it three times with other
// heights, colours and places, and tries a few misuses. Without a context, a bitmap or its bits it
// ends after the "surface" line.
void Gdi() {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = SURFACE_W;
    // A negative height puts the top row first in memory, as the scan in Hint expects. At 32 bits
    // a pixel is one unsigned and rows have no padding, so r * SURFACE_W + c finds it.
    bi.bmiHeader.biHeight = -SURFACE_H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    Begin("gdi", "surface");
    KeyBool("dc", dc != nullptr);
    KeyBool("bitmap", bmp != nullptr && bits != nullptr);
    KeyBool("selected", oldBmp != nullptr);
    KeyNum("color", GetTextColor(dc));
    KeyNum("align", GetTextAlign(dc));
    End();
    if (!dc || !bmp || !bits) return;
    // The simulator's HUD surface draws text without its cell's background.
    Begin("call", "SetBkMode");
    KeyNum("ret", SetBkMode(dc, TRANSPARENT));
    End();
    Begin("call", "invalid device context");
    // The invalid-dc-results rule of compare.cpp goes by this record's name and by both values
    // being 0, so the two belong in one line.
    KeyNum("GetTextColor", static_cast<long long>(GetTextColor(nullptr)));
    KeyNum("GetTextAlign", static_cast<long long>(GetTextAlign(nullptr)));
    KeyBool("TextOutA", TextOutA(nullptr, 0, 0, "x", 1) != 0);
    End();
    Hint(dc, static_cast<unsigned *>(bits), 18, RGB(255, 255, 255), SURFACE_W / 2, 20);
    Hint(dc, static_cast<unsigned *>(bits), 13, RGB(0, 255, 0), SURFACE_W / 2, 40);
    Hint(dc, static_cast<unsigned *>(bits), 20, RGB(200, 100, 50), SURFACE_W / 2, 4);

    // Misuse the HUD code must avoid: deleting a font still selected.
    HFONT font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ prev = SelectObject(dc, font);
    BOOL whileSelected = DeleteObject(font);
    HGDIOBJ back = SelectObject(dc, prev);
    Begin("gdi", "delete selected font");
    KeyBool("DeleteObject", whileSelected != 0);
    KeyBool("deselect returns it", back == font);
    End();
    DeleteObject(font);
    // The bitmap is selected out before it is deleted, and the context goes last.
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// Dialogs

const int RAILS[] = {IDC_RAIL_SERVICE, IDC_RAIL_ROCKET_SETTING, IDC_RAIL_LAUNCH, IDC_RAIL_FARTHEST, 0};
// The first entry of RAILS and of STATIONS is the one checked at the start, so their order decides
// more than the order of the output.
const int STATIONS[] = {IDC_MOBILE_SERVICE, IDC_MOBILE_ROCKET_SETTING, IDC_MOBILE_LAUNCH, IDC_MOBILE_FARTHEST, 0};

// Tries the control dialog's texts, radio group and push buttons, then ends dialogs in four ways:
// by the close box, by IDCANCEL from the owner, by WM_CLOSE with the cancel ignored, and by
// destruction while the cancel is still queued. Each dialog has its own name, so its lines can be
// told apart.
void ControlDialog() {
    HWND dlg = Create(IDD_CONTROLS, nullptr, 0x1234, "dlg166");
    if (!dlg) return;
    Controls(dlg, IDD_CONTROLS);
    Rect(dlg);
    Rect(GetDlgItem(dlg, IDC_RAIL_SERVICE));
    Text("caption", dlg, 64);
    SetText(dlg, "Pad1 controls");
    Text("caption", dlg, 64);
    // Sizes 5, 1 and 0 against a caption of 13 characters: a cut text, room for the terminator
    // alone, and no room at all.
    Text("caption cut", dlg, 5);
    Text("caption one byte", dlg, 1);
    Text("caption no room", dlg, 0);

    // The radio group, set as the dialog does on WM_INITDIALOG.
    for (const int *id = RAILS; *id; ++id)
        SendItem("BM_SETCHECK", dlg, *id, BM_SETCHECK, id == RAILS ? BST_CHECKED : BST_UNCHECKED, 0);
    Checks(dlg, RAILS);
    SendItem("BM_CLICK", dlg, IDC_RAIL_LAUNCH, BM_CLICK, 0, 0);
    Checks(dlg, RAILS);
    SendItem("BM_GETCHECK", dlg, IDC_RAIL_LAUNCH, BM_GETCHECK, 0, 0);
    // CheckDlgButton sets one button and leaves its group alone.
    Begin("call", "CheckDlgButton");
    KeyNum("id", IDC_RAIL_FARTHEST);
    KeyBool("ret", CheckDlgButton(dlg, IDC_RAIL_FARTHEST, BST_CHECKED) != 0);
    End();
    Checks(dlg, RAILS);
    SendItem("BM_CLICK", dlg, IDC_RAIL_LAUNCH, BM_CLICK, 0, 0);
    Checks(dlg, RAILS);
    // Push buttons: a click is a command, and they hold no check.
    SendItem("BM_CLICK", dlg, IDC_P1_OPEN, BM_CLICK, 0, 0);
    SendItem("BM_SETCHECK", dlg, IDC_P1_OPEN, BM_SETCHECK, BST_CHECKED, 0);
    SendItem("BM_GETCHECK", dlg, IDC_P1_OPEN, BM_GETCHECK, 0, 0);
    Begin("call", "IsDlgButtonChecked");
    KeyNum("id", IDC_P1_OPEN);
    KeyNum("ret", IsDlgButtonChecked(dlg, IDC_P1_OPEN));
    End();
    Begin("call", "MessageBeep");
    KeyBool("0xFFFFFFFF", MessageBeep(0xFFFFFFFF) != 0);
    KeyBool("MB_OK", MessageBeep(MB_OK) != 0);
    End();

    // The close box.
    Send("WM_SYSCOMMAND SC_CLOSE", dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Closing posts IDCANCEL; the pump in Send has delivered it and Proc has destroyed the dialog
    // before this line. Forget follows at once because the next dialog may be given the same
    // handle.
    Alive(dlg, "dlg166");
    Forget(dlg);

    // IDCANCEL sent by the owner (the tower's destructor does so).
    dlg = Create(IDD_CONTROLS, nullptr, 0, "dlg166b");
    Send("WM_COMMAND IDCANCEL", dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    Alive(dlg, "dlg166b");
    Forget(dlg);

    // WM_CLOSE with a procedure that keeps the dialog on IDCANCEL.
    destroyOnCancel = false;
    dlg = Create(IDD_CONTROLS, nullptr, 0, "dlg166c");
    Send("WM_CLOSE", dlg, WM_CLOSE, 0, 0);
    // With destroyOnCancel false, Proc records the IDCANCEL and leaves the window alone, so this
    // asks whether anything else destroyed it.
    Alive(dlg, "dlg166c");
    Begin("call", "DestroyWindow");
    KeyBool("ret", DestroyWindow(dlg) != 0);
    End();
    Pump();
    Alive(dlg, "dlg166c");
    Begin("call", "DestroyWindow");
    KeyStr("window", "destroyed");
    // A second call on the same handle, to record how DestroyWindow answers for a window that is
    // gone.
    KeyBool("ret", DestroyWindow(dlg) != 0);
    End();
    Forget(dlg);

    // Destroyed before the posted IDCANCEL is delivered: it never arrives.
    dlg = Create(IDD_CONTROLS, nullptr, 0, "dlg166d");
    // Not pumped: the IDCANCEL must still be in the queue when the dialog is destroyed.
    Send("WM_CLOSE", dlg, WM_CLOSE, 0, 0, false);
    Begin("call", "DestroyWindow");
    KeyBool("ret", DestroyWindow(dlg) != 0);
    End();
    Pump();
    // Marks the end of the pump, so a WM_COMMAND delivered by it would stand before this line.
    Begin("pumped", "after DestroyWindow");
    End();
    destroyOnCancel = true;
    Forget(dlg);
}

// Works an up-down control by one key press or one mouse click; any how other than "key" is a
// click. Press and release are both sent, since a pressed arrow goes on repeating until it is
// released. The notifications go to the page, where Proc answers them as deltaAnswer says.
void Spin(HWND page, int id, const char *how, bool up) {
    HWND spin = GetDlgItem(page, id);
    char what[64];
    snprintf(what, sizeof what, "%s %s", how, up ? "up" : "down");
    if (strcmp(how, "key") == 0) {
        Send(what, spin, WM_KEYDOWN, up ? VK_UP : VK_DOWN, 1);
        // A real key release has the two top bits set, for a key that was down and is now going
        // up, and a repeat count of 1.
        Send(what, spin, WM_KEYUP, up ? VK_UP : VK_DOWN, static_cast<LPARAM>(0xC0000001u));
    } else {
        RECT r;
        GetClientRect(spin, &r);
        int x = 4;  // inside the arrows whatever the width
        // The arrows lie one above the other, so a row near the top or the bottom edge picks the
        // arrow. bottom is one past the last row, so bottom - 2 is still inside.
        int y = up ? r.top + 1 : r.bottom - 2;
        Send(what, spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Send(what, spin, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
}

// Tries both editor pages inside a parent dialog, for which the control dialog's template serves.
// destroyOnCancel is off so that an IDCANCEL destroys none of them; the calls below do that at
// chosen points.
void EditorPages() {
    // The editor's pages are child windows of the editor's dialog.
    destroyOnCancel = false;
    HWND editor = Create(IDD_CONTROLS, nullptr, 0, "editor");
    HWND page = Create(IDD_EDITOR_MAIN, editor, 0x5678, "dlg174");
    if (!page) return;
    Controls(page, IDD_EDITOR_MAIN);
    Rect(page);
    Rect(GetDlgItem(page, IDC_MAIN_ELEVATION));
    Rect(GetDlgItem(page, IDC_MAIN_SPIN_TENTH));
    Rect(GetDlgItem(page, IDC_MAIN_SPIN_ONE));
    Begin("call", "GetParent is the editor");
    KeyBool("ret", GetParent(page) == editor);
    End();

    HWND edit = GetDlgItem(page, IDC_MAIN_ELEVATION);
    SetText(edit, "6.0");
    Text("elevation", edit, 5);
    SendItem("EM_LIMITTEXT", page, IDC_MAIN_ELEVATION, EM_LIMITTEXT, 5, 0);
    // Typed into a selection of the whole text, one beyond the limit.
    Send("EM_SETSEL all", edit, EM_SETSEL, 0, -1);
    // The first character replaces the selected "6.0" and the sixth exceeds the limit of 5, so the
    // box should hold "12.55". Read with size 5 it is "12.5". compare.cpp's refused-char-change
    // rule deals with the notifications of the refused character.
    const char *typed = "12.555";
    for (const char *c = typed; *c; ++c) {
        char what[16];
        snprintf(what, sizeof what, "WM_CHAR %c", *c);
        Send(what, edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
    }
    Text("elevation", edit, 64);
    Text("elevation read as the page reads it", edit, 5);
    // Typed after a text set by the program: where the caret is.
    SetText(edit, "6.0");
    // The text afterwards tells where the caret was: "76.0" for the start, "6.07" for the end.
    Send("WM_CHAR 7", edit, WM_CHAR, '7', 1);
    Text("elevation", edit, 64);
    // A text set by the program is not held to the typing limit.
    SetText(edit, "123456789");
    Text("elevation", edit, 64);
    SetText(edit, "6.0");

    // Up-down controls: keys and arrow clicks, answered in each way.
    static const struct {
        DeltaAnswer answer;
        const char *name;
    } answers[] = {{DELTA_HANDLED, "handled"}, {DELTA_REFUSE, "refused"}, {DELTA_FIVE, "delta 5"},
                   {DELTA_DEFAULT, "default"}};
    // Each answer gets a header line, then both directions by key on one spinner and by click on
    // the other. The lines that follow differ by what Proc replied.
    for (const auto &a : answers) {
        deltaAnswer = a.answer;
        Begin("answer", a.name);
        End();
        Spin(page, IDC_MAIN_SPIN_TENTH, "key", true);
        Spin(page, IDC_MAIN_SPIN_TENTH, "key", false);
        Spin(page, IDC_MAIN_SPIN_ONE, "click", true);
        Spin(page, IDC_MAIN_SPIN_ONE, "click", false);
    }
    deltaAnswer = DELTA_HANDLED;
    // Read again to show whether the spinners changed the edit box by themselves; Proc only
    // records and does not write to it.
    Text("elevation after the spinners", edit, 64);

    // The check box.
    Begin("call", "CheckDlgButton");
    KeyNum("id", IDC_MAIN_LIGHTS);
    KeyBool("ret", CheckDlgButton(page, IDC_MAIN_LIGHTS, BST_CHECKED) != 0);
    KeyNum("checked", IsDlgButtonChecked(page, IDC_MAIN_LIGHTS));
    End();
    SendItem("BM_CLICK", page, IDC_MAIN_LIGHTS, BM_CLICK, 0, 0);
    Begin("call", "IsDlgButtonChecked");
    KeyNum("id", IDC_MAIN_LIGHTS);
    KeyNum("ret", IsDlgButtonChecked(page, IDC_MAIN_LIGHTS));
    End();
    SendItem("BM_CLICK", page, IDC_MAIN_LIGHTS, BM_CLICK, 0, 0);
    Begin("call", "CheckDlgButton");
    KeyNum("id", IDC_MAIN_LIGHTS);
    KeyNum("state", 2);
    // 2 is the indeterminate state; the next line shows what the box made of it.
    KeyBool("ret", CheckDlgButton(page, IDC_MAIN_LIGHTS, 2) != 0);
    KeyNum("checked", IsDlgButtonChecked(page, IDC_MAIN_LIGHTS));
    End();
    SendItem("BM_CLICK", page, IDC_MAIN_APPLY, BM_CLICK, 0, 0);

    // By id: text, a missing control.
    Begin("call", "SetDlgItemTextA");
    KeyNum("id", IDC_MAIN_ELEVATION);
    End();
    BOOL set = SetDlgItemTextA(page, IDC_MAIN_ELEVATION, "49.5");
    Begin("ret", "SetDlgItemTextA");
    KeyBool("ret", set != 0);
    End();
    {
        char buf[8];
        memset(buf, 'X', sizeof buf);
        // "49.5" and its terminator fill the 5 bytes exactly, the longest text that is not cut.
        UINT n = GetDlgItemTextA(page, IDC_MAIN_ELEVATION, buf, 5);
        Begin("call", "GetDlgItemTextA");
        KeyNum("size", 5);
        KeyNum("ret", n);
        KeyStr("text", buf);
        End();
    }
    Begin("call", "missing control");
    // None of the control lists has this id. The calls show what a caller gets for a control that
    // does not exist.
    KeyBool("GetDlgItem null", GetDlgItem(page, 4242) == nullptr);
    KeyNum("SendDlgItemMessageA", static_cast<long long>(SendDlgItemMessageA(page, 4242, BM_GETCHECK, 0, 0)));
    KeyNum("IsDlgButtonChecked", IsDlgButtonChecked(page, 4242));
    KeyBool("SetDlgItemTextA", SetDlgItemTextA(page, 4242, "x") != 0);
    End();

    // The version label, as the page writes it.
    HWND label = GetDlgItem(page, IDC_MAIN_VERSION);
    SetText(label, "ver. 5.1.0.0");
    Text("version label", label, 64);

    // The second page beside the first.
    HWND mobile = Create(IDD_EDITOR_MOBILE, editor, 0, "dlg175");
    if (mobile) {
        Controls(mobile, IDD_EDITOR_MOBILE);
        for (const int *id = STATIONS; *id; ++id)
            SendItem("BM_SETCHECK", mobile, *id, BM_SETCHECK, id == STATIONS ? BST_CHECKED : BST_UNCHECKED, 0);
        Checks(mobile, STATIONS);
        SendItem("BM_CLICK", mobile, IDC_MOBILE_FARTHEST, BM_CLICK, 0, 0);
        Checks(mobile, STATIONS);
        SendItem("BM_CLICK", mobile, IDC_MOBILE_APPLY, BM_CLICK, 0, 0);
        // A page destroyed alone.
        Begin("call", "DestroyWindow");
        KeyStr("window", "dlg175");
        // Destroyed while the editor and the first page live on, so the messages this causes can
        // be seen apart from those of the editor's own end.
        KeyBool("ret", DestroyWindow(mobile) != 0);
        End();
        Alive(mobile, "dlg175");
        Forget(mobile);
    }

    // The editor goes, with the page it still holds.
    Begin("call", "DestroyWindow");
    KeyStr("window", "editor");
    // A window's children are destroyed with it, so the page's WM_DESTROY is recorded during this
    // call and comes out before this line. The two Alive lines then confirm that both are gone.
    KeyBool("ret", DestroyWindow(editor) != 0);
    End();
    Pump();
    Alive(page, "dlg174");
    Alive(editor, "editor");
    destroyOnCancel = true;
}

}  // namespace

int main() {
    // Needed before any dialog is made: Create looks for the templates in this module.
    self = GetModuleHandleA(nullptr);
    Versions();
    Gdi();
    ControlDialog();
    EditorPages();
    // The last line of a complete transcript. A run that stopped early lacks it, and compare.cpp
    // then reports that one side ends early.
    Begin("end", "transcript");
    End();
#ifndef _WIN32
    fflush(stdout);
#endif
    return 0;
}

#ifdef _WIN32
// No C runtime start-up object is linked: the entry point is the program's
// own, and msvcrt.dll has initialised itself when it was loaded.
extern "C" void __cdecl mainCRTStartup() { ExitProcess(static_cast<UINT>(main())); }
#endif
