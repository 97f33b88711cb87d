// The scenario editor of the Orbiter.exe build, with real user32. The editor
// is a window of the host's own class; the module's secInit(editor window,
// vessel) answers with WM_SCNEDITOR messages to it: SE_ADDPAGEBUTTON with an
// EditorPageSpec (the page is made at once by CreateDialogParamA from the
// module's instance and template, as a child of the editor, with the
// vessel's handle as WM_INITDIALOG's lParam, and gets a page button) or
// SE_ADDFUNCBUTTON (a function button); at most six buttons together. A page
// answers SE_GETVESSEL itself: its dialog procedure is the host's, which
// writes the vessel's handle and hands every other message to the module's.
//
// hostsim's commands drive these windows as a person would: `page` clicks
// the page's button (BM_CLICK; the editor shows the page on its BN_CLICKED),
// `click` is BM_CLICK on the page's control, `type` selects the edit box's
// text and sends a WM_CHAR per character (the box itself takes them, up to
// its limit, and notifies the page), `spin` presses and releases the
// mouse button over the up-down control's arrow (the control sends the page
// its UDN_DELTAPOS and scroll messages).
#include "ui/EditorRecord.h"
#include "ui/HostUi.h"
#include "ui/UiState.h"
#include "platform/windows/WinUi.h"

#include "platform/Platform.h"
#include "session/context.h"

#include <ScnEditorAPI.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace hostui {

namespace {

// The editor's own buttons: the page and function buttons in the order they
// were added, from this id on.
const int FIRST_BUTTON_ID = 100;
const char *const EDITOR_CLASS = "ZelmarScenarioEditor";

// A page's windows and procedure, by the record's page index.
struct Page {
    HINSTANCE module = nullptr;
    DLGPROC proc = nullptr;
    HWND window = nullptr;
    HWND button = nullptr;
    int templateId = 0;
};

struct FuncButton {
    CustomButtonFunc func = nullptr;
    HWND button = nullptr;
};

struct Editor : EditorState {
    HWND window = nullptr;
    std::vector<Page> pages;
    std::vector<FuncButton> funcButtons;  // by the record's button index
};

Editor g_editor;
// The page being made: its procedure runs (WM_SETFONT, WM_INITDIALOG) before
// CreateDialogParamA returns its handle.
const Page *g_making = nullptr;

int ButtonCount(const Editor &e) { return static_cast<int>(e.pages.size() + e.funcButtons.size()); }

// A button of the editor's own, under the pages.
HWND AddButton(const std::string &label, int index) {
    return CreateWindowExA(0, "BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8 + 100 * index, 420,
                           96, 24, g_editor.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FIRST_BUTTON_ID + index)),
                           GetModuleHandleA(nullptr), nullptr);
}

const Page *PageOf(HWND w) {
    for (const Page &p : g_editor.pages)
        if (p.window == w) return &p;
    return nullptr;
}

// Every page's dialog procedure.
INT_PTR CALLBACK PageProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    const Page *page = PageOf(w);
    if (!page) page = g_making;
    if (!page) return FALSE;
    if (msg == WM_SCNEDITOR && LOWORD(wp) == SE_GETVESSEL) {
        if (lp) *reinterpret_cast<OBJHANDLE *>(lp) = g_editor.hVessel;
        SetWindowLongPtrA(w, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    return page->proc ? page->proc(w, msg, wp, lp) : FALSE;
}

LRESULT AddPage(const EditorPageSpec *spec) {
    Editor &e = g_editor;
    if (!spec) return FALSE;
    std::string label = ButtonLabel(spec->btnlabel);
    if (!e.record.Admit(label)) return FALSE;
    Page page;
    page.module = spec->hDLL;
    page.proc = spec->TabProc;
    page.templateId = spec->ResId;
    HearBeeps(spec->hDLL);
    g_making = &page;
    HWND w = CreateDialogParamA(spec->hDLL, MAKEINTRESOURCEA(spec->ResId), e.window, PageProc,
                                reinterpret_cast<LPARAM>(e.hVessel));
    g_making = nullptr;
    if (!w) {
        e.record.PageFault(label, "template " + std::to_string(spec->ResId) + " cannot be made (error " +
                                      std::to_string(GetLastError()) + ")");
        return FALSE;
    }
    // Only the page chosen is shown.
    ShowWindow(w, SW_HIDE);
    page.window = w;
    page.button = AddButton(label, ButtonCount(e));
    e.record.pages.push_back({label, spec->ResId});
    e.pages.push_back(page);
    return TRUE;
}

LRESULT AddFuncButton(const EditorFuncSpec *spec) {
    Editor &e = g_editor;
    if (!spec) return FALSE;
    std::string label = ButtonLabel(spec->btnlabel);
    if (!e.record.Admit(label)) return FALSE;
    FuncButton b;
    b.func = spec->func;
    b.button = AddButton(label, ButtonCount(e));
    e.record.funcButtons.push_back(label);
    e.funcButtons.push_back(b);
    return TRUE;
}

// A click on one of the editor's buttons: a page button shows its page, a
// function button calls the module's function with the vessel.
void ButtonClicked(HWND button) {
    Editor &e = g_editor;
    for (std::size_t i = 0; i < e.pages.size(); ++i)
        if (e.pages[i].button == button) {
            for (std::size_t j = 0; j < e.pages.size(); ++j)
                if (j != i) ShowWindow(e.pages[j].window, SW_HIDE);
            ShowWindow(e.pages[i].window, SW_SHOW);
            e.current = static_cast<int>(i);
            return;
        }
    for (const FuncButton &b : e.funcButtons)
        if (b.button == button && b.func) {
            host::VesselScope scope(e.hVessel);
            b.func(e.hVessel);
            return;
        }
}

LRESULT CALLBACK EditorProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (w == g_editor.window) switch (msg) {
            case WM_SCNEDITOR:
                switch (LOWORD(wp)) {
                    case SE_ADDPAGEBUTTON: return AddPage(reinterpret_cast<const EditorPageSpec *>(lp));
                    case SE_ADDFUNCBUTTON: return AddFuncButton(reinterpret_cast<const EditorFuncSpec *>(lp));
                    case SE_GETVESSEL:
                        if (lp) *reinterpret_cast<OBJHANDLE *>(lp) = g_editor.hVessel;
                        return 0;
                    default: break;
                }
                break;
            case WM_COMMAND:
                if (HIWORD(wp) == BN_CLICKED && lp) ButtonClicked(reinterpret_cast<HWND>(lp));
                return 0;
            default: break;
        }
    return DefWindowProcA(w, msg, wp, lp);
}

HWND MakeEditorWindow() {
    static bool registered = false;
    HINSTANCE self = GetModuleHandleA(nullptr);
    if (!registered) {
        // The pages' templates hold up-down controls, a class of comctl32.
        INITCOMMONCONTROLSEX icc;
        icc.dwSize = sizeof icc;
        icc.dwICC = ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
        InitCommonControlsEx(&icc);
        WNDCLASSA wc;
        std::memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = EditorProc;
        wc.hInstance = self;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = EDITOR_CLASS;
        registered = RegisterClassA(&wc) != 0;
    }
    // Not shown: showing it would make it the active window, which a user
    // does by clicking into it (the first click does).
    return CreateWindowExA(0, EDITOR_CLASS, "Scenario editor", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640,
                           480, nullptr, nullptr, self, nullptr);
}

// Whether the page's window is still there.
bool PageAlive(int page) { return IsWindow(g_editor.pages[page].window) != FALSE; }

// The shown page's index.
int RequirePage() { return RequireShownPage(g_editor, PageAlive); }

HWND RequireControl(int page, int id) {
    HWND c = GetDlgItem(g_editor.pages[page].window, id);
    if (!c) throw NoControl(g_editor.record, page, id);
    return c;
}

std::string ClassOf(HWND c) {
    char cls[64] = "";
    GetClassNameA(c, cls, sizeof cls);
    return cls;
}

nlohmann::json DescribePage(int page) {
    return PageListing(g_editor.record.pages[page], DescribeControls(g_editor.pages[page].window), Beeps());
}

void Release(bool silent) {
    Editor &e = g_editor;
    // Without a message the windows are only forgotten: the last session's
    // modules, whose procedures they would call, may be gone.
    if (e.window && IsWindow(e.window) && !silent) DestroyWindow(e.window);
    if (!silent) platform::FreeModuleLibrary(e.dl);
    g_editor = Editor();
}

// The caret's place after the selection (EM_GETSEL's end).
DWORD SelectionEnd(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end;
}

}  // namespace

// As the stand-in names them: "editor", "page:174", "page:174/1014".
nlohmann::json EditorTraceName(HWND h) {
    const Editor &e = g_editor;
    if (!h || !e.window) return nullptr;
    if (h == e.window) return "editor";
    auto pageName = [&e](HWND w) -> std::string {
        if (const Page *p = PageOf(w)) return "page:" + std::to_string(p->templateId);
        // The page being made: its WM_INITDIALOG runs before CreateDialogParamA returns its handle.
        if (g_making && GetParent(w) == e.window) return "page:" + std::to_string(g_making->templateId);
        return std::string();
    };
    std::string page = pageName(h);
    if (!page.empty()) return page;
    HWND parent = GetParent(h);
    if (parent && parent != e.window && !(page = pageName(parent)).empty())
        return page + "/" + std::to_string(GetDlgCtrlID(h));
    return nullptr;
}

nlohmann::json OpenEditor(hostsim::Host &host, const std::string &vessel) {
    EditorModule m = StartEditor(host, vessel, g_editor);
    Editor &e = g_editor;
    e.window = MakeEditorWindow();
    if (!e.window) {
        Release(false);
        throw hostsim::Error("the scenario editor's window cannot be made (error " + std::to_string(GetLastError()) + ")");
    }
    HearBeeps(static_cast<HMODULE>(m.dl));
    return InitEditor(e, m.secInit, e.window);
}

void CloseEditor() { Release(false); }
void DropEditor() { Release(true); }
bool EditorOpen() { return g_editor.open; }
std::string EditorVessel() { return g_editor.record.vessel; }
win32::Window *CurrentPage() { return nullptr; }

nlohmann::json PagePlaces() {
    const Editor &e = g_editor;
    int page = ShownPage(e, PageAlive);
    if (page < 0) return nlohmann::json::array();
    return TemplatePlaces(e.pages[page].module, e.record.pages[page].templateId);
}

nlohmann::json SelectPage(hostsim::Host &host, const std::string &label) {
    Bind(host);
    Editor &e = g_editor;
    int found = RequirePageLabelled(e, label);
    {
        host::VesselScope scope(e.hVessel);
        SendMessageA(e.pages[found].button, BM_CLICK, 0, 0);
    }
    if (e.current != found) throw hostsim::Error("the editor did not show page \"" + label + "\"");
    return DescribePage(RequirePage());
}

nlohmann::json PageClick(hostsim::Host &host, int id) {
    Bind(host);
    int page = RequirePage();
    HWND c = RequireControl(page, id);
    std::string cls = ClassOf(c);
    LONG type = GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK;
    if (_stricmp(cls.c_str(), "Button") != 0 || type == BS_GROUPBOX || !IsWindowEnabled(c)) {
        std::string kind = DescribeControl(c).value("kind", std::string("other"));
        throw hostsim::Error("control " + std::to_string(id) + " (" + kind + ") cannot be clicked");
    }
    {
        host::VesselScope scope(g_editor.hVessel);
        SendMessageA(c, BM_CLICK, 0, 0);
    }
    return DescribePage(RequirePage());
}

nlohmann::json PageType(hostsim::Host &host, int id, const std::string &text) {
    Bind(host);
    int page = RequirePage();
    HWND c = RequireControl(page, id);
    if (_stricmp(ClassOf(c).c_str(), "Edit") != 0) throw hostsim::Error("control " + std::to_string(id) + " is not an edit box");
    int taken = 0;
    if (IsWindowEnabled(c)) {
        host::VesselScope scope(g_editor.hVessel);
        // The user selects the whole contents first: the first keystroke
        // replaces them; an empty input is a Backspace on them.
        SendMessageA(c, EM_SETSEL, 0, -1);
        if (text.empty()) {
            if (GetWindowTextLengthA(c) > 0) SendMessageA(c, WM_CHAR, VK_BACK, 1);
        } else {
            for (char ch : text) {
                if (!IsWindow(c)) break;
                DWORD start = 0, end = 0;
                SendMessageA(c, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                SendMessageA(c, WM_CHAR, static_cast<unsigned char>(ch), 1);
                // A character the box refused (its limit) leaves the caret where it was.
                if (IsWindow(c) && SelectionEnd(c) == (start < end ? start : end) + 1) ++taken;
            }
        }
    }
    return TypedListing(DescribePage(RequirePage()), text, taken);
}

nlohmann::json PageSpin(hostsim::Host &host, int id, bool up) {
    Bind(host);
    int page = RequirePage();
    HWND c = RequireControl(page, id);
    if (_stricmp(ClassOf(c).c_str(), UPDOWN_CLASSA) != 0)
        throw hostsim::Error("control " + std::to_string(id) + " is not an up-down control");
    RECT r;
    GetClientRect(c, &r);
    // Over the upper or the lower arrow, as the user presses it.
    int x = (r.right - r.left) / 2, y = up ? 1 : r.bottom - 2;
    {
        host::VesselScope scope(g_editor.hVessel);
        SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        if (IsWindow(c)) SendMessageA(c, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    return DescribePage(RequirePage());
}

nlohmann::json PageShow(hostsim::Host &host) {
    Bind(host);
    return DescribePage(RequirePage());
}

}  // namespace hostui
