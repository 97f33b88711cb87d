#include "win32/Window.h"

#include "session/context.h"
#include "trace/trace.h"
#include "ui/EditorRecord.h"
#include "win32/Resources.h"

#include <ScnEditorAPI.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace win32 {

namespace {

// Base units of the templates' font, 8-point MS Sans Serif at 96 dpi, as
// Wine's stand-in for that font gives them (Windows' own: about 6 by 13).
const int BASE_UNIT_X = 7, BASE_UNIT_Y = 13;
// A bordered edit box's client area lies inside a sunken edge of 2 pixels.
const int EDGE = 2;

struct Posted {
    Window *window;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

struct Registry {
    std::set<Window *> live;
    std::vector<Window *> order;  // creation order of live windows
    std::vector<std::unique_ptr<Window>> owned;
    std::vector<std::unique_ptr<Window>> graveyard;
    int depth = 0;  // messages being delivered
    int beeps = 0;
    std::vector<Posted> posted;
};

Registry &Reg() {
    static Registry r;
    return r;
}

// Keeps destroyed windows until the outermost delivery has returned.
struct Delivery {
    Delivery() { ++Reg().depth; }
    ~Delivery() {
        if (--Reg().depth == 0) Reg().graveyard.clear();
    }
};

Window *Adopt(std::unique_ptr<Window> w) {
    Registry &r = Reg();
    Window *p = w.get();
    r.owned.push_back(std::move(w));
    r.live.insert(p);
    r.order.push_back(p);
    return p;
}

void Bury(Window *w) {
    Registry &r = Reg();
    r.posted.erase(std::remove_if(r.posted.begin(), r.posted.end(), [w](const Posted &p) { return p.window == w; }),
                   r.posted.end());
    r.live.erase(w);
    r.order.erase(std::remove(r.order.begin(), r.order.end(), w), r.order.end());
    for (auto it = r.owned.begin(); it != r.owned.end(); ++it) {
        if (it->get() == w) {
            r.graveyard.push_back(std::move(*it));
            r.owned.erase(it);
            break;
        }
    }
    if (r.depth == 0) r.graveyard.clear();
}

LRESULT CopyText(const std::string &text, WPARAM size, LPARAM buffer) {
    char *out = reinterpret_cast<char *>(buffer);
    if (!out || size == 0) return 0;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

void Notify(Window *control, WORD code) {
    if (control->parent)
        Send(control->parent, WM_COMMAND, MAKEWPARAM(control->id, code), reinterpret_cast<LPARAM>(control->Handle()));
}

// An edit box's text changed: EN_UPDATE (about to be shown), then EN_CHANGE.
void NotifyChange(Window *edit) {
    Notify(edit, EN_UPDATE);
    if (edit->alive) Notify(edit, EN_CHANGE);
}

bool IsCheckable(const Window *w) {
    return w->kind == ControlKind::CheckBox || w->kind == ControlKind::AutoCheckBox ||
           w->kind == ControlKind::RadioButton || w->kind == ControlKind::AutoRadioButton;
}

// BM_SETCHECK: none of the templates' boxes has a third state, so any
// non-zero state is "checked". A radio button is a tab stop exactly while
// it is checked, so that the Tab key lands on the chosen one of its group.
void SetCheck(Window *w, WPARAM state) {
    if (!IsCheckable(w)) return;
    w->check = state ? BST_CHECKED : BST_UNCHECKED;
    if (w->kind == ControlKind::RadioButton || w->kind == ControlKind::AutoRadioButton) {
        if (w->check == BST_CHECKED)
            w->style |= WS_TABSTOP;
        else
            w->style &= ~static_cast<DWORD>(WS_TABSTOP);
    }
}

// A typed character replaces the selection, unless the text would grow
// beyond the limit.
bool TypeChar(Window *edit, char ch) {
    int size = static_cast<int>(edit->text.size());
    int start = std::min(edit->selStart, edit->selEnd), end = std::max(edit->selStart, edit->selEnd);
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    if (static_cast<long long>(size) - (end - start) + 1 > edit->textLimit) {
        Notify(edit, EN_MAXTEXT);
        return false;
    }
    edit->text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1, ch);
    edit->selStart = edit->selEnd = start + 1;
    NotifyChange(edit);
    return true;
}

int UpDownStep(Window *updown, bool up);

LRESULT ControlMessage(Window *w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETTEXT:
            w->text = lp ? reinterpret_cast<const char *>(lp) : "";
            // A single-line edit box reports a text set by its owner as a
            // change too; the caret goes to the start.
            if (w->kind == ControlKind::Edit) {
                w->selStart = w->selEnd = 0;
                NotifyChange(w);
            }
            return TRUE;
        case WM_GETTEXT: return CopyText(w->text, wp, lp);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case BM_GETCHECK: return static_cast<LRESULT>(w->check);
        case BM_SETCHECK: SetCheck(w, wp); return 0;
        case BM_CLICK: Click(w); return 0;
        case EM_LIMITTEXT:
            if (w->kind == ControlKind::Edit) w->textLimit = wp == 0 ? 0x7FFFFFFE : static_cast<int>(wp);
            return 0;
        case EM_SETSEL:
            if (w->kind != ControlKind::Edit) return 0;
            {
                int size = static_cast<int>(w->text.size());
                long long a = static_cast<long long>(static_cast<int>(wp)), b = static_cast<long long>(lp);
                // A start of -1 removes the selection; an end of -1 is the end of the text.
                if (a < 0) {
                    w->selStart = w->selEnd = std::clamp(w->selEnd, 0, size);
                    return 1;
                }
                if (b < 0 || b > size) b = size;
                w->selStart = static_cast<int>(std::min<long long>(a, size));
                w->selEnd = static_cast<int>(b);
            }
            return 1;
        case EM_GETSEL: return MAKELONG(std::min(w->selStart, w->selEnd), std::max(w->selStart, w->selEnd));
        case WM_CHAR:
            if (w->kind == ControlKind::Edit && !(w->style & WS_DISABLED) && wp >= 0x20 && wp < 0x100) {
                TypeChar(w, static_cast<char>(wp));
                return 1;
            }
            return 0;
        case WM_KEYDOWN:
            if (w->kind == ControlKind::UpDown && (w->style & UDS_ARROWKEYS) && !(w->style & WS_DISABLED) &&
                (wp == VK_UP || wp == VK_DOWN))
                UpDownStep(w, wp == VK_UP);
            return 0;
        case WM_LBUTTONDOWN:
            if (w->kind == ControlKind::UpDown && !(w->style & WS_DISABLED)) {
                RECT r = ClientRect(w);
                w->udPressed = true;
                UpDownStep(w, static_cast<short>(HIWORD(lp)) < (r.bottom - r.top) / 2);
            }
            return 0;
        case WM_LBUTTONUP:
            if (w->kind == ControlKind::UpDown && w->udPressed) {
                w->udPressed = false;
                if (w->parent)
                    Send(w->parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, w->udPos),
                         reinterpret_cast<LPARAM>(w->Handle()));
            }
            return 0;
        default: return 0;
    }
}

LRESULT DefaultDialog(Window *w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETTEXT: w->text = lp ? reinterpret_cast<const char *>(lp) : ""; return TRUE;
        case WM_GETTEXT: return CopyText(w->text, wp, lp);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE: {
            // Posted, as the dialog manager does: the command arrives after
            // WM_CLOSE has returned, from the message loop.
            Window *cancel = Child(w, IDCANCEL);
            Post(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 cancel ? reinterpret_cast<LPARAM>(cancel->Handle()) : 0);
            return 0;
        }
        default: return 0;
    }
}

// The group of an auto radio button: from the nearest control at or before
// it that has WS_GROUP up to the next one that has it.
std::vector<Window *> GroupOf(Window *control) {
    std::vector<Window *> group;
    Window *parent = control->parent;
    if (!parent) return group;
    auto &c = parent->children;
    auto at = std::find(c.begin(), c.end(), control);
    if (at == c.end()) return group;
    auto first = at;
    while (first != c.begin() && !((*first)->style & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != c.end() && !((*last)->style & WS_GROUP)) ++last;
    group.assign(first, last);
    return group;
}

}  // namespace

Window *FromHandle(HWND h) {
    Window *w = reinterpret_cast<Window *>(h);
    return Reg().live.count(w) ? w : nullptr;
}

nlohmann::json TraceLParam(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT) return host::trace::Text(reinterpret_cast<const char *>(lp)).ToJson();
    if (msg == WM_SCNEDITOR) {
        nlohmann::json request = hostui::EditorRequestTrace(wp, lp);
        if (!request.is_null()) return request;
    }
    if (Window *w = FromHandle(reinterpret_cast<HWND>(lp))) return w->traceName;
    if (lp > -0x10000 && lp < 0x10000) return static_cast<long long>(lp);
    return "pointer";
}

nlohmann::json TraceHandle(HWND h) {
    if (!h) return nullptr;
    Window *w = FromHandle(h);
    return w ? nlohmann::json(w->traceName) : nlohmann::json("invalid");
}

LRESULT Send(Window *w, UINT msg, WPARAM wp, LPARAM lp) {
    if (!w || !w->alive) return 0;
    Delivery delivery;
    LRESULT result = 0;
    if (w->handler && w->handler(w, msg, wp, lp, result)) return result;
    switch (w->type) {
        case Window::Type::Host: return 0;
        case Window::Type::Control: return ControlMessage(w, msg, wp, lp);
        case Window::Type::Dialog: break;
    }
    // The result slot starts each message at 0, so that a value a procedure
    // set for an earlier message is never taken as this one's.
    w->longs[DWLP_MSGRESULT] = 0;
    INT_PTR handled = w->proc ? w->proc(w->Handle(), msg, wp, lp) : 0;
    // A dialog procedure's own return value is the result only for
    // WM_INITDIALOG; otherwise TRUE means "handled, the result is
    // DWLP_MSGRESULT" and FALSE hands the message to the default handling.
    if (msg == WM_INITDIALOG) return handled;
    if (handled) return w->alive ? w->longs[DWLP_MSGRESULT] : 0;
    return w->alive ? DefaultDialog(w, msg, wp, lp) : 0;
}

// Styles and place [dialog units] of a window as its template gives them.
template <typename Template>
static void TakeFrame(Window &w, const Template &t) {
    w.style = t.style;
    w.exStyle = t.exStyle;
    w.x = t.x;
    w.y = t.y;
    w.cx = t.cx;
    w.cy = t.cy;
}

Window *CreateDialogFromTemplate(HINSTANCE module, int resId, DLGPROC proc, LPARAM initParam, Window *parent,
                                 HostHandler handler, const std::string &traceName, std::string *why,
                                 const std::function<void(Window *)> &prepare) {
    auto fail = [why](const std::string &m) -> Window * {
        if (why) *why = m;
        return nullptr;
    };
    std::shared_ptr<const ResourceSet> res = ResourcesOfModule(module);
    if (!res) return fail("the module " + ModuleTraceName(module) + " has no resources");
    const Resource *r = res->Find(RT_DIALOG_ID, static_cast<WORD>(resId));
    if (!r) return fail("the module " + ModuleTraceName(module) + " has no dialog template " + std::to_string(resId));
    DialogTemplate t;
    try {
        t = ParseDialogTemplate(r->data.data(), r->data.size());
    } catch (const std::exception &e) {
        return fail(std::string("dialog template ") + std::to_string(resId) + ": " + e.what());
    }

    auto dlg = std::make_unique<Window>();
    Window *d = dlg.get();
    d->type = Window::Type::Dialog;
    d->className = "#32770";
    TakeFrame(*d, t);
    d->text = t.caption;
    d->parent = parent;
    d->proc = proc;
    d->module = module;
    d->templateId = resId;
    d->handler = std::move(handler);
    d->traceName = traceName;
    const char *owner = host::CurrentVesselName();
    d->ownerVessel = owner ? owner : "";
    Adopt(std::move(dlg));
    for (const DialogItemTemplate &item : t.items) {
        auto c = std::make_unique<Window>();
        c->type = Window::Type::Control;
        c->kind = item.Kind();
        c->className = item.className;
        c->id = item.id;
        TakeFrame(*c, item);
        c->text = item.textIsOrdinal ? std::string() : item.text;
        c->parent = d;
        c->traceName = traceName + "/" + std::to_string(item.id);
        d->children.push_back(Adopt(std::move(c)));
    }
    d->tmpl = std::move(t);
    if (prepare) prepare(d);

    // WM_INITDIALOG's wParam is the control that gets the keyboard focus.
    HWND focus = nullptr;
    for (Window *c : d->children)
        if (c->style & WS_TABSTOP) {
            focus = c->Handle();
            break;
        }
    Send(d, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam);
    return d->alive ? d : nullptr;
}

Window *CreateHostWindow(const std::string &traceName, HostHandler handler) {
    auto w = std::make_unique<Window>();
    w->type = Window::Type::Host;
    w->traceName = traceName;
    w->handler = std::move(handler);
    return Adopt(std::move(w));
}

void Destroy(Window *w) {
    if (!w || !w->alive || w->destroying) return;
    Delivery delivery;
    w->destroying = true;
    if (w->type == Window::Type::Dialog) Send(w, WM_DESTROY, 0, 0);
    w->alive = false;
    for (Window *c : w->children) {
        c->alive = false;
        Bury(c);
    }
    if (w->parent) {
        auto &sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    // Child dialogs (editor pages) go with their parent.
    std::vector<Window *> owned;
    for (Window *o : Reg().order)
        if (o->parent == w && o->type != Window::Type::Control) owned.push_back(o);
    for (Window *o : owned) Destroy(o);
    Bury(w);
}

Window *Child(Window *dialog, int id) {
    if (!dialog) return nullptr;
    for (Window *c : dialog->children)
        if (c->id == id && c->alive) return c;
    return nullptr;
}

std::vector<Window *> LiveDialogs() {
    std::vector<Window *> out;
    for (Window *w : Reg().order)
        if (w->type == Window::Type::Dialog) out.push_back(w);
    return out;
}

bool Click(Window *control) {
    if (!control || control->type != Window::Type::Control || (control->style & WS_DISABLED)) return false;
    switch (control->kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: break;
        case ControlKind::AutoCheckBox: SetCheck(control, control->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
        case ControlKind::AutoRadioButton:
            for (Window *c : GroupOf(control))
                if (c != control && c->kind == ControlKind::AutoRadioButton) SetCheck(c, BST_UNCHECKED);
            SetCheck(control, BST_CHECKED);
            break;
        default: return false;
    }
    Notify(control, BN_CLICKED);
    return true;
}

int TypeText(Window *edit, const std::string &text) {
    if (!edit || edit->kind != ControlKind::Edit || (edit->style & WS_DISABLED)) return 0;
    int taken = 0;
    Delivery delivery;
    // The user selects the whole contents first: the first keystroke
    // replaces them, an empty input clears them.
    edit->selStart = 0;
    edit->selEnd = static_cast<int>(edit->text.size());
    if (text.empty()) {
        if (!edit->text.empty()) {
            edit->text.clear();
            edit->selStart = edit->selEnd = 0;
            NotifyChange(edit);
        }
        return 0;
    }
    for (char ch : text) {
        if (!edit->alive) break;
        if (TypeChar(edit, ch)) ++taken;
    }
    return taken;
}

namespace {

// One step of an up-down control, as an arrow press or key gives it.
int UpDownStep(Window *updown, bool up) {
    Window *parent = updown->parent;
    if (!parent) return updown->udPos;
    Delivery delivery;
    // The upper arrow moves towards the upper end of the range: with the
    // default range (100 down to 0) that is a negative change.
    int delta = up ? 1 : -1;
    if (updown->udUpper < updown->udLower) delta = -delta;
    NMUPDOWN nm;
    std::memset(&nm, 0, sizeof(nm));
    nm.hdr.hwndFrom = updown->Handle();
    nm.hdr.idFrom = static_cast<UINT_PTR>(updown->id);
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = updown->udPos;
    nm.iDelta = delta;
    LRESULT refused = Send(parent, WM_NOTIFY, static_cast<WPARAM>(updown->id), reinterpret_cast<LPARAM>(&nm));
    if (!updown->alive || !parent->alive) return 0;
    if (!refused) {
        int lo = std::min(updown->udLower, updown->udUpper), hi = std::max(updown->udLower, updown->udUpper);
        updown->udPos = static_cast<int>(std::clamp<long long>(static_cast<long long>(updown->udPos) + nm.iDelta, lo, hi));
    }
    // The position is reported whether it moved or not.
    Send(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, updown->udPos), reinterpret_cast<LPARAM>(updown->Handle()));
    return updown->udPos;
}

}  // namespace

bool Spin(Window *updown, bool up) {
    if (!updown || updown->kind != ControlKind::UpDown || !updown->parent) return false;
    Delivery delivery;
    RECT r = ClientRect(updown);
    int x = std::min<LONG>(4, r.right - 1), y = up ? 1 : r.bottom - 2;
    Send(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    if (updown->alive) Send(updown, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    return true;
}

RECT ClientRect(const Window *w) {
    // As MulDiv rounds.
    auto scale = [](int v, int unit, int per) { return v >= 0 ? (v * unit + per / 2) / per : -((-v * unit + per / 2) / per); };
    RECT r;
    r.left = r.top = 0;
    r.right = scale(w->cx, BASE_UNIT_X, 4);
    r.bottom = scale(w->cy, BASE_UNIT_Y, 8);
    if (w->kind == ControlKind::Edit && (w->style & WS_BORDER)) {
        r.right = std::max<LONG>(r.right - 2 * EDGE, 0);
        r.bottom = std::max<LONG>(r.bottom - 2 * EDGE, 0);
    }
    return r;
}

void Post(Window *w, UINT msg, WPARAM wp, LPARAM lp) {
    if (w && w->alive) Reg().posted.push_back(Posted{w, msg, wp, lp});
}

bool NextPosted(MSG &out, bool remove) {
    Registry &r = Reg();
    if (r.posted.empty()) return false;
    Posted p = r.posted.front();
    if (remove) r.posted.erase(r.posted.begin());
    std::memset(&out, 0, sizeof out);
    out.hwnd = p.window->Handle();
    out.message = p.msg;
    out.wParam = p.wp;
    out.lParam = p.lp;
    return true;
}

nlohmann::json Describe(Window *w) {
    nlohmann::json j = {{"id", w->id}, {"kind", KindName(w->kind, w->className)}, {"text", w->text}};
    switch (w->kind) {
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox:
        case ControlKind::RadioButton:
        case ControlKind::AutoRadioButton: j["checked"] = w->check == BST_CHECKED; break;
        case ControlKind::Edit: j["limit"] = w->textLimit; break;
        default: break;
    }
    return j;
}

int BeepCount() { return Reg().beeps; }
void CountBeep() { ++Reg().beeps; }

void DestroyAll() {
    for (;;) {
        std::vector<Window *> roots;
        for (Window *w : Reg().order)
            if (!w->parent) roots.push_back(w);
        if (roots.empty()) break;
        Destroy(roots.front());
    }
}

void DiscardAll() {
    std::vector<Window *> all = Reg().order;
    for (Window *w : all) {
        w->alive = false;
        Bury(w);
    }
}

}  // namespace win32
