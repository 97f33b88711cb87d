// The main tower's user controls, run by the stand-in host's user side: the
// control dialog, the hot key, the HUD hint and the MFDs.
#include "TowerHarness.h"

#include "frame/FamilyCodes.h"
#include "frame/OverShip.h"
#include "resources/resource.h"
#include "ui/HostUi.h"
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;
using towertest::Session;
using towertest::Tower;

bool DialogOpen(const std::string &vessel) { return hostui::DialogOf(vessel) != nullptr; }

// Counts the open calls in the trace, not the windows on screen, so a dialog closed since still
// counts and ClearTrace starts the count again.
int OpenedDialogs(const Session &s, const std::string &vessel) {
    return static_cast<int>(s.Calls(vessel, "oapiOpenDialogEx").size());
}

// What the space bar's press returned for a key combination.
int SpacePressResult(Session &s, const std::string &vessel, const std::string &combo) {
    json r = hostui::Key(s.host(), vessel, combo);
    // One combination can give several key events, so the press of the space bar is picked out.
    // Without one the result is -1, which cannot be mistaken for the 0 or 1 the tests expect from
    // a handler.
    for (const json &e : r["events"])
        if (e["code"] == OAPI_KEY_SPACE && e["down"] == true) return e["ret"];
    return -1;
}

// Both towers start with an opening request of their own, but it is served in a step and only for
// the tower with the focus. The test follows Pad1's request until it is used up, then shows that
// Pad2's is still waiting.
TEST(ControlDialog, OpensByItselfAtTheFirstStepWithFocusAndOnlyOnce) {
    Session s;
    s.Load(Tower("Pad1") + Tower("Pad2"), towertest::NOON_MJD, "Pad1");
    EXPECT_FALSE(DialogOpen("Pad1")) << "nothing opens before the first step";
    s.Step(0.1);
    EXPECT_TRUE(DialogOpen("Pad1"));
    EXPECT_FALSE(DialogOpen("Pad2")) << "no focus, no dialog";
    std::vector<json> open = s.Calls("Pad1", "oapiOpenDialogEx");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["args"][1], IDD_CONTROLS);
    EXPECT_EQ(open[0]["args"][3], 7);

    json d = hostui::ShowDialog(s.host(), "Pad1");
    EXPECT_EQ(d["caption"], "Pad1 controls");
    // A single comparison checks both directions: the service station's radio button must be
    // checked and every other one must not be.
    for (const json &c : d["controls"])
        if (c["kind"] == "radio") EXPECT_EQ(c["checked"], c["id"] == IDC_RAIL_SERVICE) << c.dump();

    hostui::CloseDialog(s.host(), "Pad1");
    // Pad1 keeps the focus through these steps, so a request still pending would open the dialog
    // again and raise the count to 2.
    s.Step(0.1, 3);
    EXPECT_EQ(OpenedDialogs(s, "Pad1"), 1) << "the first request is used up";

    // Pad2's own first request waits for its focus.
    ASSERT_TRUE(s.host().SetFocus("Pad2"));
    // No key was pressed for Pad2: the dialog that opens here comes from the request it has held
    // since loading.
    s.Step(0.1);
    EXPECT_TRUE(DialogOpen("Pad2"));
}

// Each combination is checked twice: by what the key handler returns for every event, and by
// whether a dialog opens at the next step. The table's consumed value is compared only with 1, so
// 0 and -1 lead to the same expectations; -1 marks the combination without a space bar.
TEST(ControlDialog, HotKeyTable) {
    struct Case {
        const char *combo;
        int consumed;
    };
    const Case cases[] = {{"space", 0},      {"ctrl+space", 1},       {"rctrl+space", 1},
                          {"ctrl+shift+space", 1}, {"ctrl+alt+space", 1}, {"shift+space", 0},
                          {"ctrl+a", -1}};
    for (const Case &c : cases) {
        // A new session for each combination keeps a request left by one from opening a dialog in
        // the next.
        Session s;
        s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
        s.Step(0.1);
        // The dialog that opened by itself has to go first, so that one found open later can only
        // come from the key.
        hostui::CloseDialog(s.host(), "Pad1");
        json r = hostui::Key(s.host(), "Pad1", c.combo);
        // Only the press of the space bar with a Ctrl key held is consumed.
        for (const json &e : r["events"]) {
            // For "ctrl+space" the press of the space bar must return 1, while any event of the
            // Ctrl key itself, or a release, must return 0.
            bool hot = e["code"] == OAPI_KEY_SPACE && e["down"] == true && c.consumed == 1;
            EXPECT_EQ(e["ret"], hot ? 1 : 0) << c.combo << " " << e.dump();
        }
        EXPECT_FALSE(DialogOpen("Pad1")) << "the key only asks";
        s.Step(0.1);
        EXPECT_EQ(DialogOpen("Pad1"), c.consumed == 1) << c.combo;
    }
}

TEST(ControlDialog, HotKeyWhileOpenOrWithoutFocus) {
    Session s;
    s.Load(Tower("Pad1") + Tower("Pad2"), towertest::NOON_MJD, "Pad1");
    s.Step(0.1);
    ASSERT_TRUE(DialogOpen("Pad1"));
    // The key is consumed even though the dialog is already open; what must not follow is a second
    // opening call.
    EXPECT_EQ(SpacePressResult(s, "Pad1", "ctrl+space"), 1);
    s.Step(0.1);
    EXPECT_EQ(OpenedDialogs(s, "Pad1"), 1) << "no second dialog";
    hostui::CloseDialog(s.host(), "Pad1");
    // With the dialog closed and the focus still on Pad1, this step would serve a request that had
    // outlived the open dialog.
    s.Step(0.1);
    EXPECT_FALSE(DialogOpen("Pad1")) << "the request made while open was used up";

    // A request made without the focus waits for it.
    ASSERT_TRUE(s.host().SetFocus("Pad2"));
    EXPECT_EQ(SpacePressResult(s, "Pad1", "ctrl+space"), 1);
    // Several steps pass without the focus, to show that the request is neither served nor dropped
    // in the meantime.
    s.Step(0.1, 3);
    EXPECT_FALSE(DialogOpen("Pad1"));
    ASSERT_TRUE(s.host().SetFocus("Pad1"));
    s.Step(0.1);
    EXPECT_TRUE(DialogOpen("Pad1"));
}

TEST(ControlDialog, ButtonsStartAnimatedMotions) {
    struct Case {
        int id;
        const char *keyword;
        const char *saved;
    };
    // The first saved word is the state, 3 for opening and 2 for closing, and the second the
    // position. A close button starts a closing motion even on a platform that already stands at
    // 0.
    const Case cases[] = {
        {IDC_P1_OPEN, "PLATFORM1", "3 0.0000 0.0750"}, {IDC_P1_CLOSE, "PLATFORM1", "2 0.0000 0.0750"},
        {IDC_P2_OPEN, "PLATFORM2", "3 0.0000"},        {IDC_P2_CLOSE, "PLATFORM2", "2 0.0000"},
        {IDC_P3_OPEN, "PLATFORM3", "3 0.0000"},        {IDC_P3_CLOSE, "PLATFORM3", "2 0.0000"},
    };
    for (const Case &c : cases) {
        Session s;
        s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
        s.Step(0.1);
        json after = hostui::ClickDialog(s.host(), "Pad1", c.id);
        EXPECT_EQ(after["open"], true);
        // Read with no step after the click, so the state has changed while the position is still
        // 0.0000. A step in between would move the platform and break the exact match.
        EXPECT_EQ(s.Line("Pad1", c.keyword), c.saved) << c.id;
    }
}

TEST(ControlDialog, MoveSendsTheCheckedStationServiceByDefault) {
    struct Case {
        int radio;  // 0: none checked
        double station;
    };
    // The stations are in metres along the rails. The last row leaves no radio button checked and
    // expects the same 0 as the service station.
    const Case cases[] = {{IDC_RAIL_ROCKET_SETTING, 110}, {IDC_RAIL_LAUNCH, 300}, {IDC_RAIL_FARTHEST, 410},
                          {IDC_RAIL_SERVICE, 0}, {0, 0}};
    for (const Case &c : cases) {
        Session s;
        s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
        s.Step(0.1);
        // From the launch position every other station is a move.
        s.RelayRailStation("Pad1", TWC_RAIL_LAUNCH, true);
        win32::Window *dlg = hostui::DialogOf("Pad1");
        ASSERT_NE(dlg, nullptr);
        if (c.radio) {
            hostui::ClickDialog(s.host(), "Pad1", c.radio);
        } else {
            // The dialog starts with the service station checked, so having none checked takes a
            // message sent straight to that button.
            SendDlgItemMessageA(dlg->Handle(), IDC_RAIL_SERVICE, BM_SETCHECK, 0, 0);
        }
        s.ClearTrace();
        hostui::ClickDialog(s.host(), "Pad1", IDC_RAIL_MOVE);
        // Gives the drive 400 s. The longest way, 300 m from the launch position back to 0, needs
        // an average of at least 0.75 m/s to be finished in that time.
        s.Step(1.0, 400);
        json d = s.host().Describe("Pad1");
        // Compared exactly: the tower has to end on the station itself, not merely near it. In the
        // launch row it is already at 300 and has to stay there.
        EXPECT_EQ(d["attachments"][0]["position"][2], c.station) << "radio " << c.radio;
    }
}

TEST(ControlDialog, MobileTowerPlatformButtons) {
    for (int id : {IDC_MT_OPEN, IDC_MT_CLOSE}) {
        Session s;
        s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
        s.Step(0.1);
        // Only the close case gets this relay first, so the two buttons are tried from different
        // starting states.
        if (id == IDC_MT_CLOSE) s.RelayMobilePlatforms("Pad1", true, true);
        hostui::ClickDialog(s.host(), "Pad1", id);
        s.Step(0.1);
        std::string line = s.Line("Pad1_t2", "PLATFORMS");
        // The step after the click may already have moved the platforms, so only the state is
        // compared: "3 " after opening, "2 " after closing. The blank in the pattern keeps a
        // longer number such as 30 from matching.
        EXPECT_EQ(line.compare(0, 2, id == IDC_MT_OPEN ? "3 " : "2 "), 0) << id << ": " << line;
    }
}

// Cancel and CloseControls leave the tower in place, so both go on to the reopening checks below.
// Deleting the tower ends its round inside the switch, since there is no tower left to reopen a
// dialog for.
TEST(ControlDialog, ClosedByEachOfItsWaysAndReopenedFresh) {
    enum Way { CANCEL, CLOSE_CONTROLS, DESTROY_TOWER };
    for (Way way : {CANCEL, CLOSE_CONTROLS, DESTROY_TOWER}) {
        Session s;
        s.Load(Tower("Pad1") + Tower("Pad2"), towertest::NOON_MJD, "Pad1");
        s.Step(0.1);
        ASSERT_TRUE(DialogOpen("Pad1"));
        // Moves the choice away from the default, so that finding the service station checked
        // after reopening proves the old dialog's state was not carried over.
        hostui::ClickDialog(s.host(), "Pad1", IDC_RAIL_FARTHEST);
        switch (way) {
        case CANCEL:
            hostui::CloseDialog(s.host(), "Pad1");
            break;
        case CLOSE_CONTROLS:
            FamilyInterfaceOf(s.Handle("Pad1"))->CloseControls();
            break;
        case DESTROY_TOWER:
            ASSERT_TRUE(s.host().DeleteVessel("Pad1"));
            EXPECT_EQ(s.Calls("Pad1", "SendMessageA").size(), 1u) << "the destructor's cancel";
            EXPECT_FALSE(DialogOpen("Pad1"));
            // Goes on with the next way of the loop, not just out of the switch: the code below
            // looks up Pad1, which is gone.
            continue;
        }
        EXPECT_FALSE(DialogOpen("Pad1")) << way;
        FamilyInterfaceOf(s.Handle("Pad1"))->CloseControls();  // nothing left to close
        // The tower's own first request was used up by the first opening, so the hot key has to
        // ask for the dialog again.
        EXPECT_EQ(SpacePressResult(s, "Pad1", "ctrl+space"), 1);
        s.Step(0.1);
        ASSERT_TRUE(DialogOpen("Pad1")) << way;
        json d = hostui::ShowDialog(s.host(), "Pad1");
        for (const json &c : d["controls"])
            if (c["id"] == IDC_RAIL_SERVICE) EXPECT_EQ(c["checked"], true) << "a fresh dialog";
    }
}

TEST(ControlDialog, ALongNameIsCutToFitTheTitle) {
    Session s;
    s.Load(Tower("Pad1"));
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    // GetStatusEx reads the version to learn which layout to fill, so it has to be set before the
    // call. The status taken from Pad1 then serves to create the new towers.
    status.version = 2;
    s.host().Interface(s.Handle("Pad1"))->GetStatusEx(&status);
    // One name is far too long and one has exactly the 54 characters that are kept. With the 9 of
    // " controls" either caption comes to 63 characters, or 64 with the closing zero.
    const std::string name(100, 'N'), fits(54, 'F');
    for (const std::string &n : {name, fits}) {
        ASSERT_TRUE(s.host().CreateVessel(n, "Zelmar\\ZelmarGRVKtower1", status));
        // A new tower's dialog opens by itself only when the tower has the focus, so this must
        // come before the step.
        ASSERT_TRUE(s.host().SetFocus(n));
        s.Step(0.1);
        std::string caption = hostui::ShowDialog(s.host(), n)["caption"];
        EXPECT_EQ(caption, n.substr(0, 54) + " controls");
    }
}

// --- HUD hint --------------------------------------------------------------

json Hint(Session &s, int w, int h, COLORREF colour) {
    // Every drawing made through this helper is also checked for cleaning up: the device context
    // restored, no font left behind, and the callback reporting that it drew.
    json r = hostui::DrawHud(s.host(), "Pad1", w, h, colour);
    EXPECT_EQ(r["restored"], true) << r.dump();
    EXPECT_EQ(r["leakedFonts"], 0);
    EXPECT_EQ(r["dispatch"]["hdc"], true) << "the Sketchpad callback declines";
    return r;
}

// The same HUD on a pad without a device context (a graphics client that
// does not draw with GDI): the Sketchpad callback draws and says so.
json PadHint(Session &s, int w, int h, COLORREF colour) {
    // The last argument withholds the device context, which leaves the Sketchpad callback to do
    // the drawing.
    json r = hostui::DrawHud(s.host(), "Pad1", w, h, colour, false);
    EXPECT_EQ(r["dispatch"]["sketchpad"], true) << r.dump();
    EXPECT_EQ(r["dispatch"]["hdc"], false);
    EXPECT_TRUE(r["drawn"].empty()) << "nothing through a device context";
    EXPECT_EQ(r["sketchpadRestored"], true) << r.dump();
    EXPECT_EQ(r["leakedFonts"], 0);
    return r;
}

TEST(HudHint, FontAndPlaceFollowTheSurface) {
    struct Case {
        int w, h;
        int font, x, y;
    };
    // The text is centred at half the width, and its top lies four font heights above the bottom
    // edge: 768 - 4 * 18 = 696 and 1080 - 4 * 20 = 1000. The font does not follow the height
    // alone, as 1280x720 gets 13 and the lower 800x600 gets 14.
    const Case cases[] = {{1024, 768, 18, 512, 696}, {1920, 1080, 20, 960, 1000}, {1280, 720, 13, 640, 668},
                          {800, 600, 14, 400, 544}};
    Session s;
    s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
    s.Step(0.1);
    // The hint is left out while the dialog is open, so the one that opened by itself is closed
    // before drawing.
    hostui::CloseDialog(s.host(), "Pad1");
    for (const Case &c : cases) {
        json r = Hint(s, c.w, c.h, RGB(255, 255, 255));
        ASSERT_EQ(r["drawn"].size(), 1u);
        const json &t = r["drawn"][0];
        EXPECT_EQ(t["text"], "[Ctrl+space] - open control dialog");
        EXPECT_EQ(t["font"]["face"], "Arial");
        EXPECT_EQ(t["font"]["height"], c.font) << c.w << "x" << c.h;
        EXPECT_EQ(t["font"]["weight"], 400);
        EXPECT_EQ(t["x"], c.x);
        EXPECT_EQ(t["y"], c.y);
        EXPECT_EQ(t["align"], 6);
        EXPECT_EQ(t["color"], "969696") << "white dimmed to 150";
    }
    // Each channel is dimmed by itself, so a zero stays zero and the hue is kept: 255 becomes 150,
    // which is 96 in hex.
    json green = Hint(s, 1024, 768, RGB(0, 255, 0));
    EXPECT_EQ(green["drawn"][0]["color"], "009600");
}

TEST(HudHint, NotDrawnWhileTheDialogIsOpen) {
    Session s;
    s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
    s.Step(0.1);
    ASSERT_TRUE(DialogOpen("Pad1"));
    // Both drawing ways are tried with the dialog open and again after closing it, since each has
    // a callback of its own that must respect the rule.
    EXPECT_TRUE(Hint(s, 1024, 768, RGB(255, 255, 255))["drawn"].empty());
    EXPECT_TRUE(PadHint(s, 1024, 768, RGB(255, 255, 255))["sketchpad"].empty());
    hostui::CloseDialog(s.host(), "Pad1");
    EXPECT_EQ(Hint(s, 1024, 768, RGB(255, 255, 255))["drawn"].size(), 1u);
    EXPECT_EQ(PadHint(s, 1024, 768, RGB(255, 255, 255))["sketchpad"].size(), 1u);
}

// Without a device context the hint is drawn through the Sketchpad: the
// text, place, colour and size the HDC way gives on the same surface.
TEST(HudHint, ThePadWithoutADeviceContextShowsTheSameHint) {
    struct Case {
        int w, h;
        COLORREF colour;
    };
    // The mixed colours give the three channels different values, so channels swapped in either
    // way of drawing would show up.
    const Case cases[] = {{1024, 768, RGB(255, 255, 255)}, {1920, 1080, RGB(0, 255, 0)},
                          {1280, 720, RGB(255, 128, 0)},   {800, 600, RGB(17, 34, 51)}};
    Session s;
    s.Load(Tower("Pad1"), towertest::NOON_MJD, "Pad1");
    s.Step(0.1);
    hostui::CloseDialog(s.host(), "Pad1");
    for (const Case &c : cases) {
        json viaDc = Hint(s, c.w, c.h, c.colour);
        // Drops the calls of the device context drawing, so the font counts at the end of the loop
        // belong to the Sketchpad drawing alone.
        s.ClearTrace();
        json viaPad = PadHint(s, c.w, c.h, c.colour);
        ASSERT_EQ(viaDc["drawn"].size(), 1u);
        ASSERT_EQ(viaPad["sketchpad"].size(), 1u) << viaPad.dump();
        const json &d = viaDc["drawn"][0], &p = viaPad["sketchpad"][0];
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(p["text"], d["text"]) << where;
        EXPECT_EQ(p["x"], d["x"]) << where;
        EXPECT_EQ(p["y"], d["y"]) << where;
        EXPECT_EQ(p["font"]["face"], d["font"]["face"]) << where;
        EXPECT_EQ(p["font"]["height"], d["font"]["height"]) << where;
        EXPECT_EQ(p["font"]["style"], FONT_NORMAL) << where;
        char hex[8];
        unsigned colour = p["color"].get<unsigned>();
        // A COLORREF holds red in its lowest byte, so pure red is the number 0x0000FF but "FF0000"
        // in the text form. Taking the channels out one by one gives the order used by the device
        // context record.
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
        EXPECT_EQ(hex, d["color"].get<std::string>()) << where;
        // TA_CENTER | TA_TOP
        EXPECT_EQ(d["align"], 6);
        EXPECT_EQ(p["halign"], oapi::Sketchpad::CENTER) << where;
        EXPECT_EQ(p["valign"], oapi::Sketchpad::TOP) << where;
        // The font is the module's for this drawing only.
        EXPECT_EQ(s.Calls("Pad1", "oapiCreateFont").size(), 1u) << where;
        EXPECT_EQ(s.Calls("Pad1", "oapiReleaseFont").size(), 1u) << where;
    }
}

// --- MFDs ------------------------------------------------------------------

const char MFD_BLOCKS[] =
    "BEGIN_MFD Left\n  TYPE Orbit\nEND_MFD\n\nBEGIN_MFD Right\n  TYPE Surface\nEND_MFD\n\n";

std::string WithMfds(const std::string &ships) {
    char date[64];
    // Ten decimals of a day resolve about 9 microseconds, so the time of day survives being
    // written as text. The focus below is fixed to Pad1, so the ships passed in must include a
    // vessel of that name.
    snprintf(date, sizeof date, "%.10f", towertest::NOON_MJD);
    return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD " + std::string(date) +
           "\nEND_ENVIRONMENT\n\nBEGIN_FOCUS\n  Ship Pad1\nEND_FOCUS\n\n" + MFD_BLOCKS + "BEGIN_SHIPS\n" +
           ships + "END_SHIPS\n";
}

TEST(Mfds, OffWhileTheTowerHasTheFocusAndBackWhenItLosesIt) {
    Session s;
    s.LoadText(WithMfds(Tower("Pad1") + Tower("Pad2")));
    s.Step(0.1);
    // Having the focus and taking a step leaves the MFDs on; it is the first HUD drawing that
    // switches them off.
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_LEFT), MFD_ORBIT);
    Hint(s, 1024, 768, RGB(0, 255, 0));
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_LEFT), MFD_NONE);
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_RIGHT), MFD_NONE);
    Hint(s, 1024, 768, RGB(0, 255, 0));  // saved once, not overwritten by "off"
    ASSERT_TRUE(s.host().SetFocus("Pad2"));
    // The modes come back with the change of focus itself, without a step or a drawing in between.
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_LEFT), MFD_ORBIT);
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_RIGHT), MFD_SURFACE);

    // The first drawing through a pad without a device context switches
    // them off as well.
    ASSERT_TRUE(s.host().SetFocus("Pad1"));
    PadHint(s, 1024, 768, RGB(0, 255, 0));
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_LEFT), MFD_NONE);
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_RIGHT), MFD_NONE);
    ASSERT_TRUE(s.host().SetFocus("Pad2"));
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_LEFT), MFD_ORBIT);
    EXPECT_EQ(hostui::MfdMode(s.host(), MFD_RIGHT), MFD_SURFACE);

    // Losing the focus again before any HUD drawing restores nothing.
    ASSERT_TRUE(s.host().SetFocus("Pad1"));
    // Pad1 has drawn no HUD since it regained the focus, so the MFDs are still on. Clearing the
    // trace here means any opening call found below was made on losing the focus, from modes
    // remembered from an earlier round.
    s.ClearTrace();
    ASSERT_TRUE(s.host().SetFocus("Pad2"));
    EXPECT_TRUE(s.Calls("Pad1", "oapiOpenMFD").empty());
}

}  // namespace
