// The stand-in's windows: modeless dialogs made from binary templates, their
// controls, and windows the host itself runs (the scenario editor).
//
// An HWND is the address of a Window. Messages are delivered synchronously
// (SendMessageA). A destroyed window leaves the live set at once but its
// memory is kept until no message is being delivered, because Win32 code
// routinely destroys a dialog from inside its own procedure.
//
// The user's side (what a person does with mouse and keyboard) is Click,
// TypeText, Spin and the caption's close box; each ends in the notification
// messages Windows sends for it.
#ifndef ZELMAR_HOST_WIN32_WINDOW_H
#define ZELMAR_HOST_WIN32_WINDOW_H

#include <windows.h>

#include "win32/DialogTemplate.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace win32 {

struct Window;

// A handler the host puts in front of a window's procedure; true when it
// has handled the message (the result in result).
using HostHandler = std::function<bool(Window *w, UINT msg, WPARAM wp, LPARAM lp, LRESULT &result)>;

struct Window {
    enum class Type { Dialog, Control, Host };
    Type type = Type::Control;
    ControlKind kind = ControlKind::Other;
    std::string className;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    Window *parent = nullptr;
    std::vector<Window *> children;  // template order

    // Buttons
    UINT check = BST_UNCHECKED;
    // Edit boxes: the most characters the user can type, and the selection
    // (start and end; equal: the caret), which typed characters replace.
    int textLimit = 30000;
    int selStart = 0, selEnd = 0;
    // Up-down controls: the range (Windows' default runs from 100 down to 0,
    // so the upper arrow moves the position towards 0) and the position.
    int udLower = 100, udUpper = 0, udPos = 0;
    bool udPressed = false;  // an arrow is held down by the mouse

    // Dialogs
    DLGPROC proc = nullptr;
    HINSTANCE module = nullptr;
    int templateId = 0;
    DialogTemplate tmpl;
    void *context = nullptr;  // oapiOpenDialogEx's context
    DWORD flags = 0;          // oapiOpenDialogEx's DLG_* flags
    std::string ownerVessel;  // the vessel whose code created it ("" if none)
    std::map<int, LONG_PTR> longs;  // SetWindowLongPtr slots (DWLP_MSGRESULT ...)

    HostHandler handler;    // before proc; for Type::Host the only handler
    std::string traceName;  // how trace records name the window
    bool alive = true;
    bool destroying = false;

    HWND Handle() { return reinterpret_cast<HWND>(this); }
};

// The live window behind a handle, or null.
Window *FromHandle(HWND h);
// The trace name of a handle: the window's, "invalid" for a dead or unknown
// one, null for a null handle.
nlohmann::json TraceHandle(HWND h);

// A message's lParam as trace records show it, without addresses (which
// differ from run to run): a window by its name, a text for WM_SETTEXT, a page
// record by its label and template, small numbers as they are, any other
// value as "pointer".
nlohmann::json TraceLParam(UINT msg, WPARAM wp, LPARAM lp);

// Creates a dialog from template resId of module (its embedded resources),
// with its controls, then delivers WM_INITDIALOG with initParam. handler, if
// given, sees every message before proc. Null when the module has no such
// template (or it cannot be parsed); why says which.
// prepare, if given, is called on the new window before WM_INITDIALOG.
Window *CreateDialogFromTemplate(HINSTANCE module, int resId, DLGPROC proc, LPARAM initParam,
                                 Window *parent, HostHandler handler, const std::string &traceName,
                                 std::string *why = nullptr,
                                 const std::function<void(Window *)> &prepare = {});
// A window run by the host alone.
Window *CreateHostWindow(const std::string &traceName, HostHandler handler);

// Delivery without tracing (the host's own messages).
LRESULT Send(Window *w, UINT msg, WPARAM wp, LPARAM lp);
// Destroys the window: WM_DESTROY to it, then its children, then it leaves
// the live set. Without tracing.
void Destroy(Window *w);

Window *Child(Window *dialog, int id);
// Dialogs that are alive, oldest first (host windows and controls excluded).
std::vector<Window *> LiveDialogs();

// The user's actions.
// A click on a control: an auto radio button is checked and the others of its
// group are cleared, an auto check box toggles; then WM_COMMAND BN_CLICKED
// goes to the parent. False if the control is not a button or is disabled.
bool Click(Window *control);
// Typed input into an edit box: the text replaces the box's contents one
// character at a time as keystrokes would (the whole contents selected
// first), characters beyond the text limit are refused (EN_MAXTEXT each);
// EN_UPDATE and EN_CHANGE follow each change. Returns the number of
// characters taken. Module code types with WM_CHAR into the selection
// (EM_SETSEL; a text set with WM_SETTEXT leaves the caret at its start).
int TypeText(Window *edit, const std::string &text);
// One click on an up-down arrow: UDN_DELTAPOS to the parent; unless the
// parent refuses the change, the position moves by the (possibly changed)
// delta, held within the range; then WM_VSCROLL SB_THUMBPOSITION with the
// position, whether it moved or not, and, as the button is let go,
// WM_VSCROLL SB_ENDSCROLL.
bool Spin(Window *updown, bool up);

// A window's size in pixels: its template's dialog units at the base units
// of the templates' font (8-point MS Sans Serif: 7 by 13 pixels, as under
// Wine), inside the sunken edge of a bordered edit box.
RECT ClientRect(const Window *w);

// Messages posted to windows (the dialog manager posts IDCANCEL on
// WM_CLOSE), delivered by PeekMessageA and DispatchMessageA.
void Post(Window *w, UINT msg, WPARAM wp, LPARAM lp);
// The oldest posted message (taken from the queue when remove); false when
// none is waiting.
bool NextPosted(MSG &out, bool remove);

// Control snapshot for listings: id, kind, text, checked (buttons), limit (edits).
nlohmann::json Describe(Window *w);

// MessageBeep calls (from module code or refused keystrokes) since start.
int BeepCount();
void CountBeep();

// Destroys every window (WM_DESTROY to each dialog).
void DestroyAll();
// Forgets every window without a message to any (between sessions, when
// the procedures' modules may be gone).
void DiscardAll();

}  // namespace win32

#endif
