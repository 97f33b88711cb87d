// The host's UI mechanisms over a session: MFD modes from the scenario, key
// events, HUD dispatch, dialogs owned by vessels and the scenario editor's
// pages, driven against the probe module built beside these tests.
#include "Host.h"
#include "resources/resource.h"
#include "ui/HostUi.h"
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Three landed vessels: Probe1 has the focus, Pad1 is a second vessel of the same class, and Bare1
// is of the class whose configuration names no editor module.
const char SHIPS[] =
    "BEGIN_SHIPS\n"
    "Probe1:Probe\n"
    "  STATUS Landed Earth\n"
    "  POS -80.6 28.6\n"
    "  HEADING 0\n"
    "END\n"
    "Pad1:Probe\n"
    "  STATUS Landed Earth\n"
    "  POS -80.7 28.6\n"
    "  HEADING 0\n"
    "END\n"
    "Bare1:NoEditor\n"
    "  STATUS Landed Earth\n"
    "  POS -80.8 28.6\n"
    "  HEADING 0\n"
    "END\n"
    "END_SHIPS\n";

// Builds a host directory of its own for each test, with the probe module, two vessel classes and
// a scenario that Load writes. A test starts by calling Load, and only then does host exist.
class HostUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place; root is taken from
        // it afterwards.
        char tmpl[] = "/tmp/controls_ui_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        fs::create_directories(root / "Modules");
        fs::create_directories(root / "Config/Vessels");
        fs::create_directories(root / "Scenarios");
        // Linked under the name that the Module and EditorModule lines below give, so the host
        // finds it in its own Modules directory.
        fs::create_symlink(std::string(CONTROLS_MODULE_DIR) + "/ControlsProbe.so", root / "Modules/ControlsProbe.so");
        Write("Config/Vessels/Probe.cfg", "ClassName = Probe\nModule = ControlsProbe\nEditorModule = ControlsProbe\n");
        Write("Config/Vessels/NoEditor.cfg", "ClassName = NoEditor\nModule = ControlsProbe\n");
    }
    void TearDown() override {
        // The session ends first, as in Load, and the directory it runs from is removed last.
        host.reset();
        hostui::Reset();
        fs::remove_all(root);
    }
    void Write(const std::string &rel, const std::string &text) { std::ofstream(root / rel) << text; }
    // Writes a scenario with the given MFD blocks and starts a new session on it. The reference
    // returned is to the object in host, so the next Load makes it invalid.
    hostsim::Host &Load(const std::string &mfdBlocks) {
        Write("Scenarios/probe.scn", "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.9\nEND_ENVIRONMENT\n\n"
                                     "BEGIN_FOCUS\n  Ship Probe1\nEND_FOCUS\n\n" +
                                         mfdBlocks + SHIPS);
        // Ends the old session before the new one begins. The assignment below would not do that
        // by itself: it builds the new host first and only then destroys the old one.
        host.reset();
        hostui::Reset();  // a new session
        host = std::make_unique<hostsim::Host>(root.string());
        host->LoadScenario((root / "Scenarios/probe.scn").string());
        return *host;
    }
    fs::path root;
    std::unique_ptr<hostsim::Host> host;
};

TEST_F(HostUiTest, MfdModesFromTheScenarioBlocks) {
    // The third row shows that keywords and names ignore letter case and that a comment and a
    // carriage return are dropped. In the fourth, a block without TYPE sets no mode, and the
    // display called 3 is the first user display.
    struct {
        const char *blocks;
        int left, right, user1;
    } cases[] = {
        {"BEGIN_MFD Left\n  TYPE Orbit\n  PROJ Ship\nEND_MFD\n\nBEGIN_MFD Right\n  TYPE COM/NAV\nEND_MFD\n\n", MFD_ORBIT,
         MFD_COMMS, MFD_NONE},
        {"BEGIN_MFD Right\n  TYPE Map\n  REF Earth\nEND_MFD\n\n", MFD_NONE, MFD_MAP, MFD_NONE},
        {"begin_mfd left\n  type hsi ; comment\r\nEND_MFD\n", MFD_HSI, MFD_NONE, MFD_NONE},
        {"BEGIN_MFD Left\n  PROJ Ship\nEND_MFD\nBEGIN_MFD 3\n  TYPE Surface\nEND_MFD\n", MFD_NONE, MFD_NONE, MFD_SURFACE},
        {"  BEGIN_MFD Left\n  TYPE Orbit\nEND_MFD\n", MFD_NONE, MFD_NONE, MFD_NONE},  // not in column 0
        {"", MFD_NONE, MFD_NONE, MFD_NONE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocks);
        // A new session for each row, so no mode carries over from the row before.
        hostsim::Host &h = Load(c.blocks);
        EXPECT_EQ(hostui::MfdMode(h, MFD_LEFT), c.left);
        EXPECT_EQ(hostui::MfdMode(h, MFD_RIGHT), c.right);
        EXPECT_EQ(hostui::MfdMode(h, MFD_USER1), c.user1);
    }
}

TEST_F(HostUiTest, OpenMfdSwitchesAndTheListingShowsIt) {
    hostsim::Host &h = Load("BEGIN_MFD Left\n  TYPE Surface\nEND_MFD\nBEGIN_MFD Right\n  TYPE Map\nEND_MFD\n");
    // Kept as the expected listing: after both displays are switched off and on again to the same
    // modes, the whole listing must equal it.
    nlohmann::json m = hostui::Mfds(h);
    EXPECT_EQ(m["left"]["name"], "Surface");
    EXPECT_EQ(m["right"]["mode"], MFD_MAP);
    oapiOpenMFD(MFD_NONE, MFD_LEFT);
    oapiOpenMFD(MFD_NONE, MFD_RIGHT);
    EXPECT_EQ(hostui::Mfds(h)["left"]["mode"], MFD_NONE);
    oapiOpenMFD(MFD_SURFACE, MFD_LEFT);
    oapiOpenMFD(MFD_MAP, MFD_RIGHT);
    EXPECT_EQ(hostui::Mfds(h), m);
    // MAXMFD is one past the last display.
    EXPECT_EQ(oapiGetMFDMode(MAXMFD), MFD_NONE);  // out of range
}

TEST_F(HostUiTest, ModeSwitchedBeforeTheSessionIsBoundIsKept) {
    // The result is not used, so that no call passing the host to the UI code comes between
    // loading and the switch below.
    Load("BEGIN_MFD Left\n  TYPE Surface\nEND_MFD\nBEGIN_MFD Right\n  TYPE Map\nEND_MFD\n");
    oapiOpenMFD(MFD_DOCKING, MFD_LEFT);  // e.g. from a focus change before any UI command
    // The first such call. It must keep the mode already switched on the left and still take the
    // right one from the scenario.
    EXPECT_EQ(hostui::MfdMode(*host, MFD_LEFT), MFD_DOCKING);
    EXPECT_EQ(hostui::MfdMode(*host, MFD_RIGHT), MFD_MAP);
}

TEST_F(HostUiTest, KeyCombosReachTheCallbackWithTheKeyStateTable) {
    hostsim::Host &h = Load("");
    // The value the probe's callback returns, packing what it saw: the key times 16, plus one bit
    // each for down, ctrl, shift and the key's own entry in the state table. Space pressed with
    // ctrl held adds 1 + 2 + 8 = 11.
    auto code = [](int key, bool down, bool ctrl, bool shift, bool self) {
        return key * 16 + (down ? 1 : 0) + (ctrl ? 2 : 0) + (shift ? 4 : 0) + (self ? 8 : 0);
    };
    // One expected call; ctrl and shift are what the state table shows during it.
    struct Event {
        int key;
        bool down, ctrl, shift;
    };
    // Keys go down in the order written and up in reverse. The table is updated before the call: a
    // modifier's press already shows it held and its release shows it gone, so the last event of
    // ctrl+space has ctrl false. A plain ctrl or shift stands for the left key.
    struct {
        const char *combo;
        std::vector<Event> events;
    } cases[] = {
        {"ctrl+space",
         {{OAPI_KEY_LCONTROL, true, true, false}, {OAPI_KEY_SPACE, true, true, false},
          {OAPI_KEY_SPACE, false, true, false}, {OAPI_KEY_LCONTROL, false, false, false}}},
        {"rctrl+space",
         {{OAPI_KEY_RCONTROL, true, true, false}, {OAPI_KEY_SPACE, true, true, false},
          {OAPI_KEY_SPACE, false, true, false}, {OAPI_KEY_RCONTROL, false, false, false}}},
        {"ctrl+shift+space",
         {{OAPI_KEY_LCONTROL, true, true, false}, {OAPI_KEY_LSHIFT, true, true, true},
          {OAPI_KEY_SPACE, true, true, true}, {OAPI_KEY_SPACE, false, true, true},
          {OAPI_KEY_LSHIFT, false, true, false}, {OAPI_KEY_LCONTROL, false, false, false}}},
        {"space", {{OAPI_KEY_SPACE, true, false, false}, {OAPI_KEY_SPACE, false, false, false}}},
        {"Ctrl", {{OAPI_KEY_LCONTROL, true, true, false}, {OAPI_KEY_LCONTROL, false, false, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.combo);
        nlohmann::json r = hostui::Key(h, "", c.combo);
        EXPECT_EQ(r["vessel"], "Probe1");
        // Stops the test on a wrong count, so the loop below never reads past the end of either
        // list.
        ASSERT_EQ(r["events"].size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event &e = c.events[i];
            EXPECT_EQ(r["events"][i]["code"], e.key) << i;
            EXPECT_EQ(r["events"][i]["down"], e.down) << i;
            // The last argument is e.down because a key's own entry agrees with the direction of
            // its event.
            EXPECT_EQ(r["events"][i]["ret"], code(e.key, e.down, e.ctrl, e.shift, e.down)) << i;
        }
    }
    EXPECT_EQ(hostui::Key(h, "Pad1", "space")["vessel"], "Pad1");
    // Among these are a combination with no key after the modifier, an unknown key name, a
    // modifier given twice and a leading plus; each must throw and not send part of the keys.
    for (const char *bad : {"", "ctrl+", "ctrl+foo", "ctrl+ctrl", "+space"})
        EXPECT_THROW(hostui::Key(h, "", bad), hostsim::Error) << bad;
    EXPECT_THROW(hostui::Key(h, "Nobody", "space"), hostsim::Error);
}

TEST_F(HostUiTest, HudTriesTheSketchpadFirstAndTheHdcOnlyWhenItDeclines) {
    hostsim::Host &h = Load("");
    // Probe1 declines the sketchpad, so the device context is tried next. Pad1, below, accepts it,
    // and its device context must stay unused.
    nlohmann::json hdc = hostui::DrawHud(h, "", 1024, 768, RGB(255, 255, 255));
    EXPECT_EQ(hdc["vessel"], "Probe1");
    EXPECT_EQ(hdc["dispatch"]["sketchpad"], false);
    EXPECT_EQ(hdc["dispatch"]["hdc"], true);
    ASSERT_EQ(hdc["drawn"].size(), 1u);
    EXPECT_EQ(hdc["drawn"][0]["text"], "hdc");
    // The middle of the screen: 1024 / 2 = 512 and, for y, 768 / 2 = 384.
    EXPECT_EQ(hdc["drawn"][0]["x"], 512);
    EXPECT_EQ(hdc["drawn"][0]["y"], 384);
    EXPECT_EQ(hdc["drawn"][0]["color"], "FFFFFF");
    EXPECT_EQ(hdc["restored"], true);

    nlohmann::json pad = hostui::DrawHud(h, "Pad1", 640, 480, RGB(0, 255, 0));
    EXPECT_EQ(pad["dispatch"]["sketchpad"], true);
    EXPECT_EQ(pad["dispatch"]["hdc"], false);
    EXPECT_TRUE(pad["drawn"].empty());
    ASSERT_EQ(pad["sketchpad"].size(), 1u);
    EXPECT_EQ(pad["sketchpad"][0]["text"], "pad");
    // A screen of zero width is refused.
    EXPECT_THROW(hostui::DrawHud(h, "", 0, 768, 0), hostsim::Error);
}

TEST_F(HostUiTest, DialogsBelongToTheVesselThatOpenedThem) {
    hostsim::Host &h = Load("");
    // Asking about a vessel without a dialog is a normal question with an answer, whereas clicking
    // in a dialog that is not open throws.
    EXPECT_EQ(hostui::ShowDialog(h, "Probe1"), (nlohmann::json{{"open", false}}));
    EXPECT_THROW(hostui::ShowDialog(h, "Nobody"), hostsim::Error);
    EXPECT_THROW(hostui::ClickDialog(h, "Probe1", IDC_RAIL_MOVE), hostsim::Error);
    // The probe opens its dialog when it gets the D key.
    hostui::Key(h, "Probe1", "d");
    ASSERT_NE(hostui::DialogOf("Probe1"), nullptr);
    EXPECT_EQ(hostui::DialogOf("Pad1"), nullptr);
    // The vessel is found in spite of the different letter case.
    nlohmann::json d = hostui::ShowDialog(h, "probe1");
    EXPECT_EQ(d["caption"], "GRVK Tower controls");
    EXPECT_EQ(d["template"], IDD_CONTROLS);
    // An assertion, because fixed positions in this list are read below: 10 is the service radio
    // and 12 the launch radio. A change to the template's controls can shift them.
    ASSERT_EQ(d["controls"].size(), 18u);
    EXPECT_EQ(d["controls"][10], (nlohmann::json{{"id", IDC_RAIL_SERVICE}, {"kind", "radio"}, {"text", "service position"}, {"checked", false}}));
    // Without DLG_ALLOWMULTI a second D gives the same dialog.
    hostui::Key(h, "Probe1", "d");
    EXPECT_EQ(win32::LiveDialogs().size(), 1u);

    nlohmann::json after = hostui::ClickDialog(h, "Probe1", IDC_RAIL_LAUNCH);
    EXPECT_EQ(after["controls"][12]["checked"], true);
    // Depends on the click before it: the caption names the station whose radio is checked when
    // the move button is pressed.
    EXPECT_EQ(hostui::ClickDialog(h, "Probe1", IDC_RAIL_MOVE)["caption"], "moved to launch");
    EXPECT_THROW(hostui::ClickDialog(h, "Probe1", 4242), hostsim::Error);
    EXPECT_THROW(hostui::ClickDialog(h, "Probe1", -1), hostsim::Error);  // a group box
    EXPECT_EQ(hostui::CloseDialog(h, "Probe1"), (nlohmann::json{{"open", false}}));
    EXPECT_EQ(hostui::DialogOf("Probe1"), nullptr);
}

TEST_F(HostUiTest, EditorTakesSixPagesEachGivenTheVessel) {
    hostsim::Host &h = Load("");
    nlohmann::json e = hostui::OpenEditor(h, "Probe1");
    EXPECT_EQ(e["editorModule"], "ControlsProbe");
    // The probe offers seven pages. The one beyond the limit is listed as refused and does not
    // make the opening fail.
    ASSERT_EQ(e["pages"].size(), 6u);
    EXPECT_EQ(e["pages"][0], (nlohmann::json{{"label", "Page 1"}, {"template", IDD_EDITOR_MAIN}}));
    EXPECT_EQ(e["pages"][5], (nlohmann::json{{"label", "Page 6"}, {"template", IDD_EDITOR_MOBILE}}));
    EXPECT_EQ(e["refused"], nlohmann::json::array({"Page 7"}));

    // Serves both page templates, because IDC_MAIN_TITLE and IDC_MOBILE_TITLE are the same number,
    // 1006. Without such a control it gives "(none)", so the comparison fails with a readable
    // text.
    auto title = [](const nlohmann::json &page) {
        for (const auto &c : page["controls"])
            if (c["id"] == IDC_MAIN_TITLE) return c["text"].get<std::string>();
        return std::string("(none)");
    };
    auto text = [](const nlohmann::json &page, int id) {
        for (const auto &c : page["controls"])
            if (c["id"] == id) return c["text"].get<std::string>();
        return std::string("(none)");
    };
    // The label matches in spite of the lower-case p.
    nlohmann::json p2 = hostui::SelectPage(h, "page 2");
    EXPECT_EQ(p2["template"], IDD_EDITOR_MOBILE);
    EXPECT_EQ(title(p2), "init Probe1");
    // Page 2 uses the mobile template, but the id still fits: both done buttons are 1003.
    EXPECT_EQ(title(hostui::PageClick(h, IDC_MAIN_DONE)), "asked Probe1");

    hostui::SelectPage(h, "Page 1");
    // The probe writes the change it is told into the elevation box, so the upper arrow shows -1
    // and the lower one 1.
    EXPECT_EQ(text(hostui::PageSpin(h, IDC_MAIN_SPIN_TENTH, true), IDC_MAIN_ELEVATION), "-1");
    EXPECT_EQ(text(hostui::PageSpin(h, IDC_MAIN_SPIN_ONE, false), IDC_MAIN_ELEVATION), "1");
    nlohmann::json typed = hostui::PageType(h, IDC_MAIN_ELEVATION, "12.55");
    EXPECT_EQ(text(typed, IDC_MAIN_ELEVATION), "12.55");
    // Each action needs its own kind of control: typing an edit box, spinning an up-down. A
    // refused page cannot be selected either.
    EXPECT_THROW(hostui::PageType(h, IDC_MAIN_APPLY, "1"), hostsim::Error);
    EXPECT_THROW(hostui::PageSpin(h, IDC_MAIN_ELEVATION, true), hostsim::Error);
    EXPECT_THROW(hostui::SelectPage(h, "Page 7"), hostsim::Error);

    // A second editor replaces the first; its pages are another vessel's.
    EXPECT_EQ(title(hostui::SelectPage(h, "Page 1")), "init Probe1");
    hostui::OpenEditor(h, "Pad1");
    EXPECT_EQ(title(hostui::SelectPage(h, "Page 3")), "init Pad1");
    hostui::CloseEditor();
    // With the editor closed no page is left to show, and none of its dialogs may remain.
    EXPECT_THROW(hostui::PageShow(h), hostsim::Error);
    EXPECT_TRUE(win32::LiveDialogs().empty());
    // Bare1 exists, but its class has no EditorModule line; the next call fails because there is
    // no such vessel.
    EXPECT_THROW(hostui::OpenEditor(h, "Bare1"), hostsim::Error);
    EXPECT_THROW(hostui::OpenEditor(h, "Nobody"), hostsim::Error);
}

}  // namespace
