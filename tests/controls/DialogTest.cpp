// Dialogs made from the compiled templates, driven as a user would, with a
// procedure that records what it is sent.
#include "TestModules.h"
#include "resources/resource.h"
#include "win32/Window.h"

#include <OrbiterAPI.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One message as the procedure received it. The up-down values are copied out of the structure
// behind lp, since that belongs to the sender and need not outlive the call.
struct Message {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    int iPos = 0, iDelta = 0;  // WM_NOTIFY UDN_DELTAPOS
    UINT code = 0;
    void *contextSeen = nullptr;  // oapiGetDialogContext during the message
};

// Both the log of what arrived and the script of what the procedure answers: a test sets the
// answer fields, acts on the dialog, then reads the log through Of.
struct Recorder {
    std::vector<Message> messages;
    INT_PTR result = 0;             // what the procedure returns for WM_COMMAND / WM_NOTIFY
    LONG_PTR notifyResult = 0;      // DWLP_MSGRESULT it sets for WM_NOTIFY
    LONG_PTR commandResult = 0;     // DWLP_MSGRESULT it sets for WM_COMMAND (0: none set)
    bool closeOnCancel = false;     // IDCANCEL closes the dialog from inside the procedure
    // Gives copies in order of arrival, so a result taken before messages.clear() stays valid.
    std::vector<Message> Of(UINT msg) const {
        std::vector<Message> out;
        for (const Message &m : messages)
            if (m.msg == msg) out.push_back(m);
        return out;
    }
};

// The dialog procedure is a plain function and gets no fixture pointer, so it reaches the running
// test's recorder through this.
Recorder *g_rec = nullptr;

// Logs a message before acting on it, so a command that closes the dialog is in the log as well.
// The answers to WM_COMMAND and WM_NOTIFY come from the recorder; other messages go to the default
// procedure, which is what makes a caption change work.
INT_PTR CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Message m{hwnd, msg, wp, lp};
    m.contextSeen = oapiGetDialogContext(hwnd);
    if (msg == WM_NOTIFY) {
        // Holds for the up-down controls, whose notifications these tests provoke; lp points to
        // NMUPDOWN only for them.
        const NMUPDOWN *nm = reinterpret_cast<const NMUPDOWN *>(lp);
        m.code = nm->hdr.code;
        m.iPos = nm->iPos;
        m.iDelta = nm->iDelta;
    }
    g_rec->messages.push_back(m);
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wp) == IDCANCEL && g_rec->closeOnCancel) {
                // Ends the window while its own message is still being handled, so the procedure
                // returns at once and does not use hwnd again.
                oapiCloseDialog(hwnd);
                return TRUE;
            }
            // Written only when non-zero: with commandResult 0 the slot stays as the message found
            // it, which lets a test see whether an older value shows through.
            if (g_rec->commandResult) SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, g_rec->commandResult);
            return g_rec->result;
        case WM_NOTIFY:
            // Written even when 0, because with a TRUE result the 0 is itself an answer: it
            // accepts the up-down's change.
            SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, g_rec->notifyResult);
            return g_rec->result;
        default: return oapiDefDialogProc(hwnd, msg, wp, lp);
    }
}

// Gives each test a fresh recorder and the module that holds the dialog templates. Tests open
// dialogs through Open and need not close them.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_rec = &rec;
        module = LoadTestModule("controls_resources");
    }
    void TearDown() override {
        // Must come before g_rec is cleared: ending a window sends WM_DESTROY to RecordingProc,
        // which writes through g_rec.
        win32::DestroyAll();
        g_rec = nullptr;
    }
    // Every dialog opened here shares the one recorder; where a test has several open, the hwnd of
    // a message tells them apart.
    HWND Open(int id, DWORD flags = 0, void *context = nullptr) {
        return oapiOpenDialogEx(module, id, RecordingProc, flags, context);
    }
    Recorder rec;
    HINSTANCE module = nullptr;
    // Only the address counts: it is handed over as the dialog context and compared as a pointer.
    // No test reads the 42.
    int context = 42;
};

TEST_F(DialogTest, OpenDeliversInitDialogWithContext) {
    HWND d = Open(IDD_CONTROLS, DLG_ALLOWMULTI | DLG_CAPTIONCLOSE | DLG_CAPTIONHELP, &context);
    ASSERT_NE(d, nullptr);
    auto init = rec.Of(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].lp, reinterpret_cast<LPARAM>(&context));
    EXPECT_EQ(init[0].contextSeen, &context);
    EXPECT_EQ(oapiGetDialogContext(d), &context);
    char caption[64];
    // The length without the terminator: 4 + 1 + 5 + 1 + 8 = 19.
    EXPECT_EQ(GetWindowTextA(d, caption, sizeof caption), 19);
    EXPECT_STREQ(caption, "GRVK Tower controls");
    // The caption changes through the procedure's default handling.
    EXPECT_TRUE(SetWindowTextA(d, "Pad39A controls"));
    GetWindowTextA(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Pad39A controls");
    EXPECT_EQ(oapiFindDialog(module, IDD_CONTROLS), d);
    EXPECT_EQ(oapiOpenDialogEx(module, 999, RecordingProc, 0, nullptr), nullptr);  // no such template
}

TEST_F(DialogTest, OpenOnceWithoutAllowMulti) {
    HWND first = Open(IDD_CONTROLS, 0, &context);
    HWND second = Open(IDD_CONTROLS, 0, &context);
    EXPECT_EQ(first, second);
    EXPECT_EQ(rec.Of(WM_INITDIALOG).size(), 1u);
    // The flag of this call decides, not that of the dialog already open: a new window is made and
    // gets its own WM_INITDIALOG, the second in the log.
    HWND third = Open(IDD_CONTROLS, DLG_ALLOWMULTI, &context);
    EXPECT_NE(third, first);
    EXPECT_EQ(rec.Of(WM_INITDIALOG).size(), 2u);
}

TEST_F(DialogTest, CloseSendsDestroyAndEndsTheWindow) {
    HWND d = Open(IDD_CONTROLS, 7, &context);
    // Fetched while the dialog exists, to show below that the child windows end together with it.
    HWND button = GetDlgItem(d, IDC_RAIL_MOVE);
    ASSERT_NE(button, nullptr);
    oapiCloseDialog(d);
    auto destroy = rec.Of(WM_DESTROY);
    ASSERT_EQ(destroy.size(), 1u);
    EXPECT_EQ(destroy[0].hwnd, d);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(oapiGetDialogContext(d), nullptr);
    EXPECT_EQ(oapiFindDialog(module, IDD_CONTROLS), nullptr);
    oapiCloseDialog(d);  // a stale handle is ignored
    // Still one: the second close sent nothing.
    EXPECT_EQ(rec.Of(WM_DESTROY).size(), 1u);
}

TEST_F(DialogTest, ClosingFromInsideTheProcedureIsSafe) {
    rec.closeOnCancel = true;
    HWND d = Open(IDD_CONTROLS, 7, &context);
    // The procedure closes the dialog during this call, so the sending code comes back to a window
    // that has already ended.
    win32::Send(win32::FromHandle(d), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(rec.Of(WM_DESTROY).size(), 1u);
    // The same through SendMessageA, as a destructor does.
    HWND d2 = Open(IDD_CONTROLS, 7, &context);
    // A bare IDCANCEL is enough: BN_CLICKED is 0, so wp equals the MAKEWPARAM value used above.
    SendMessageA(d2, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(&context));
    EXPECT_FALSE(IsWindow(d2));
}

TEST_F(DialogTest, RadioGroupsAndPushButtons) {
    HWND d = Open(IDD_CONTROLS, 7, &context);
    win32::Window *w = win32::FromHandle(d);
    const int radios[] = {IDC_RAIL_SERVICE, IDC_RAIL_ROCKET_SETTING, IDC_RAIL_LAUNCH, IDC_RAIL_FARTHEST};
    // BM_SETCHECK sets one button alone, as on Windows.
    SendDlgItemMessageA(d, IDC_RAIL_SERVICE, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageA(d, IDC_RAIL_LAUNCH, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_RAIL_SERVICE), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_RAIL_LAUNCH), 1u);
    // The loop begins with two buttons checked, so the first click, on the service radio, must
    // also clear the launch radio.
    for (int clicked : radios) {
        SCOPED_TRACE(clicked);
        // Emptied each round, so the single WM_COMMAND counted below belongs to this click.
        rec.messages.clear();
        ASSERT_TRUE(win32::Click(win32::Child(w, clicked)));
        for (int r : radios) EXPECT_EQ(IsDlgButtonChecked(d, r), r == clicked ? 1u : 0u) << r;
        auto cmd = rec.Of(WM_COMMAND);
        ASSERT_EQ(cmd.size(), 1u);
        EXPECT_EQ(cmd[0].wp, MAKEWPARAM(clicked, BN_CLICKED));
        EXPECT_EQ(cmd[0].lp, reinterpret_cast<LPARAM>(GetDlgItem(d, clicked)));
    }
    rec.messages.clear();
    ASSERT_TRUE(win32::Click(win32::Child(w, IDC_RAIL_MOVE)));
    ASSERT_EQ(rec.Of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(rec.Of(WM_COMMAND)[0].wp), IDC_RAIL_MOVE);
    // The farthest station was the last radio clicked in the loop.
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_RAIL_FARTHEST), 1u);  // other groups' clicks leave it
    EXPECT_FALSE(win32::Click(win32::Child(w, -1)));  // a group box is no button
}

TEST_F(DialogTest, AutoCheckBoxTogglesBeforeItsNotification) {
    HWND page = Open(IDD_EDITOR_MAIN, 0, &context);
    win32::Window *box = win32::Child(win32::FromHandle(page), IDC_MAIN_LIGHTS);
    // Starting from checked, three clicks must read 0, 1, 0. The recorder never touches the box,
    // so the change is the control's own work.
    CheckDlgButton(page, IDC_MAIN_LIGHTS, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, IDC_MAIN_LIGHTS), 1u);
    std::vector<UINT> seen;
    for (int i = 0; i < 3; ++i) {
        rec.messages.clear();
        ASSERT_TRUE(win32::Click(box));
        seen.push_back(IsDlgButtonChecked(page, IDC_MAIN_LIGHTS));
        ASSERT_EQ(rec.Of(WM_COMMAND).size(), 1u);
    }
    EXPECT_EQ(seen, (std::vector<UINT>{0, 1, 0}));
}

TEST_F(DialogTest, EditBoxLimitsTypingButNotSetText) {
    HWND page = Open(IDD_EDITOR_MAIN, 0, &context);
    win32::Window *edit = win32::Child(win32::FromHandle(page), IDC_MAIN_ELEVATION);
    SendDlgItemMessageA(page, IDC_MAIN_ELEVATION, EM_LIMITTEXT, 5, 0);
    // The cases run in order on the same edit box. Typing replaces what was there: after "12345",
    // typing "6" shows "6" and not a longer text.
    struct {
        const char *typed;
        const char *shown;
        int taken;
        int changes;  // EN_CHANGE: one per character taken; clearing is one change
    } cases[] = {{"12.55", "12.55", 5, 5}, {"123456", "12345", 5, 5}, {"6", "6", 1, 1}, {"", "", 0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.messages.clear();
        EXPECT_EQ(win32::TypeText(edit, c.typed), c.taken);
        char text[64];
        GetWindowTextA(GetDlgItem(page, IDC_MAIN_ELEVATION), text, sizeof text);
        EXPECT_STREQ(text, c.shown);
        int changes = 0, maxed = 0;
        for (const Message &m : rec.Of(WM_COMMAND)) {
            EXPECT_EQ(LOWORD(m.wp), IDC_MAIN_ELEVATION);
            // The comparison adds 1 or 0; the high word of wp holds the notification code and the
            // low word the control's id.
            changes += HIWORD(m.wp) == EN_CHANGE;
            maxed += HIWORD(m.wp) == 0x0501;  // EN_MAXTEXT
        }
        EXPECT_EQ(changes, c.changes);
        // Each character beyond the limit gives one EN_MAXTEXT: "123456" has 6 characters, 5 are
        // taken, so 1 is expected.
        EXPECT_EQ(maxed, static_cast<int>(std::strlen(c.typed)) - c.taken);
    }
    // The owner may set any text; a 5-byte buffer reads 4 characters of it.
    HWND h = GetDlgItem(page, IDC_MAIN_ELEVATION);
    // 8 characters, although the typing limit is still 5.
    EXPECT_TRUE(SetWindowTextA(h, "123456.0"));
    char five[5];
    EXPECT_EQ(GetWindowTextA(h, five, sizeof five), 4);
    EXPECT_STREQ(five, "1234");
}

TEST_F(DialogTest, UpDownReportsANegativeChangeForTheUpperArrow) {
    HWND page = Open(IDD_EDITOR_MAIN, 0, &context);
    win32::Window *dlg = win32::FromHandle(page);
    for (int id : {IDC_MAIN_SPIN_TENTH, IDC_MAIN_SPIN_ONE}) {
        for (bool up : {true, false}) {
            SCOPED_TRACE(std::to_string(id) + (up ? " up" : " down"));
            rec.messages.clear();
            ASSERT_TRUE(win32::Spin(win32::Child(dlg, id), up));
            auto n = rec.Of(WM_NOTIFY);
            ASSERT_EQ(n.size(), 1u);
            EXPECT_EQ(n[0].wp, static_cast<WPARAM>(id));
            EXPECT_EQ(n[0].code, static_cast<UINT>(UDN_DELTAPOS));
            // The code is a negative number held in an unsigned field, so it must be cast back to
            // int to compare with -722.
            EXPECT_EQ(static_cast<int>(n[0].code), -722);
            EXPECT_EQ(n[0].iDelta, up ? -1 : 1);
        }
    }
    // The position moves within the default range 100..0 unless the owner
    // refuses the change (a TRUE result with a non-zero DWLP_MSGRESULT).
    win32::Window *spin = win32::Child(dlg, IDC_MAIN_SPIN_TENTH);
    // Well inside the range, so that neither end can hold the position and hide the effect of the
    // owner's answer.
    spin->udPos = 50;
    win32::Spin(spin, true);
    EXPECT_EQ(spin->udPos, 49);
    // Stays TRUE to the end of the test, so from here on only notifyResult decides: 1 refuses the
    // change and leaves 49, 0 lets it go to 50.
    rec.result = TRUE;
    rec.notifyResult = 1;
    win32::Spin(spin, true);
    EXPECT_EQ(spin->udPos, 49);
    rec.notifyResult = 0;
    rec.messages.clear();
    win32::Spin(spin, false);
    EXPECT_EQ(spin->udPos, 50);
    // iPos is the position before the change: 49, while udPos already stands at 50.
    EXPECT_EQ(rec.Of(WM_NOTIFY)[0].iPos, 49);
}

TEST_F(DialogTest, MessageResultOfAHandledMessageIsDwlpMsgResult) {
    HWND d = Open(IDD_CONTROLS, 7, &context);
    // TRUE marks the message as handled, and the sender then gets the slot's value, 77, instead of
    // the TRUE itself.
    rec.result = TRUE;
    rec.commandResult = 77;
    EXPECT_EQ(SendMessageA(d, WM_COMMAND, IDC_P1_OPEN, 0), 77);
    // A value left from an earlier message, or set outside any, is not the
    // result of the next: the slot starts every message at 0, as under Win32.
    rec.commandResult = 0;
    EXPECT_EQ(SendMessageA(d, WM_COMMAND, IDC_P1_OPEN, 0), 0);
    SetWindowLongPtrA(d, DWLP_MSGRESULT, 55);
    EXPECT_EQ(SendMessageA(d, WM_COMMAND, IDC_P1_OPEN, 0), 0);
    rec.result = FALSE;
    EXPECT_EQ(SendMessageA(d, WM_COMMAND, IDC_P1_OPEN, 0), 0);
    // With no window to send to, be it a null handle or an id that the dialog does not have, the
    // result is 0.
    EXPECT_EQ(SendMessageA(nullptr, WM_COMMAND, 1, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(d, 4242, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetDlgItem(d, 4242), nullptr);
}

TEST_F(DialogTest, BeepsAreCounted) {
    // Compared as a difference, because the count may already hold beeps from earlier tests.
    int before = win32::BeepCount();
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_EQ(win32::BeepCount(), before + 1);
}

}  // namespace
