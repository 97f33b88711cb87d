// The main tower module's scenario editor pages, opened through the stand-in
// host's editor: what the pages show, what their buttons, edit box and
// spinners do to the towers, and pages whose vessel is not a main tower or
// has gone.
#include "Host.h"
#include "ui/HostUi.h"
#include "win32/Window.h"

#include "resources/resource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

const char PAD[] = "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\n";

// A session over a copy of the install tree that also knows the class
// "Impostor": a mobile tower whose class file names the main tower module as
// its editor module.
class EditorSession {
public:
    // withoutVersion: the main tower module's resources lack their version
    // block (the dialog templates stay), as a module built without one.
    explicit EditorSession(bool withoutVersion = false) {
        char pattern[] = "/tmp/zelmar-editor-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
        dir = pattern;
        const std::string root = ZELMAR_ROOT;
        Run("mkdir -p '" + dir + "/Config' '" + dir + "/Scenarios'");
        if (withoutVersion) {
            Run("mkdir '" + dir + "/Modules' && ln -s '" + root + "/Modules/ZelmarGRVKtower2.so' '" + dir +
                "/Modules/'");
            Run("ln -s '" + root + "/Meshes' '" + dir + "/'");
            CopyWithoutVersionBlock(root + "/Modules/ZelmarGRVKtower.so", dir + "/Modules/ZelmarGRVKtower.so");
        } else {
            Run("ln -s '" + root + "/Modules' '" + root + "/Meshes' '" + dir + "/'");
        }
        Run("ln -s '" + root + "/Config/Vessels' '" + dir + "/Config/Vessels'");
        std::ofstream(dir + "/Config/Impostor.cfg")
            << "ClassName = Impostor\nModule = ZelmarGRVKtower2\nEditorModule = ZelmarGRVKtower\n";
        host.reset(new hostsim::Host(dir));
    }
    ~EditorSession() {
        hostui::CloseEditor();
        hostui::Reset();
        host.reset();
        Run("rm -rf '" + dir + "'");
    }

    // A main tower Pad1 (with its mobile tower made by it) and extra lines.
    void LoadPad(const std::string &towerLines = "", const std::string &more = "") {
        std::string path = dir + "/Scenarios/case.scn";
        std::ofstream(path) << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.7083333333\nEND_ENVIRONMENT\n\n"
                               "BEGIN_SHIPS\nPad1:Zelmar\\ZelmarGRVKtower1\n"
                            << PAD << towerLines << "END\n"
                            << more << "END_SHIPS\n";
        host->LoadScenario(path);
        host->Step(0.02);
    }

    hostsim::Host &Host() { return *host; }

    json Open(const std::string &vessel, const std::string &page) {
        json listing = hostui::OpenEditor(*host, vessel);
        return hostui::SelectPage(*host, page);
    }

    // A control of the shown page as the editor describes it.
    json Control(int id) {
        json page = hostui::PageShow(*host);
        for (const json &c : page["controls"])
            if (c["id"] == id) return c;
        ADD_FAILURE() << "no control " << id;
        return json();
    }
    std::string Text(int id) { return Control(id)["text"]; }
    int Beeps() { return hostui::PageShow(*host)["beeps"]; }

    void Click(int id) { hostui::PageClick(*host, id); }
    void Type(int id, const std::string &text) { hostui::PageType(*host, id, text); }
    void Spin(int id, bool up) { hostui::PageSpin(*host, id, up); }
    void Uncheck(int id) {
        win32::Window *c = win32::Child(hostui::CurrentPage(), id);
        ASSERT_NE(c, nullptr);
        win32::Send(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }

    // The number of a saved line of a vessel's block (NAN if none).
    double Saved(const std::string &vessel, const std::string &keyword) {
        std::istringstream in(host->ScenarioText());
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!inside) {
                inside = line.compare(0, vessel.size() + 1, vessel + ":") == 0;
                continue;
            }
            if (line == "END") break;
            std::istringstream words(line);
            std::string key;
            double value;
            if (words >> key && key == keyword && words >> value) return value;
        }
        return NAN;
    }
    double Animation(const std::string &vessel, int id) {
        return host->Describe(vessel)["animations"][id]["state"];
    }
    double MobileRailPos(const std::string &tower) {
        json d = host->Describe(tower);
        for (const json &a : d["attachments"])
            if (a["id"] == "TWR2") return a["position"][2];
        return NAN;
    }

private:
    static void Run(const std::string &cmd) {
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("failed: " + cmd);
    }
    // Copies a module, dropping the version resource (type 16) from the
    // resource file in its .rsrc section. Each entry of a .res file: data
    // size, header size, type (0xFFFF then an ordinal, or a name), ..., the
    // data; entries start on 4-byte boundaries.
    void CopyWithoutVersionBlock(const std::string &from, const std::string &to) {
        const std::string res = dir + "/module.res", kept = dir + "/kept.res";
        Run("objcopy --dump-section .rsrc='" + res + "' '" + from + "' '" + to + "'");
        std::ifstream in(res, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string out;
        int dropped = 0;
        for (size_t at = 0; at + 12 <= data.size();) {
            auto dword = [&](size_t o) {
                uint32_t v;
                std::memcpy(&v, data.data() + o, 4);
                return v;
            };
            uint32_t dataSize = dword(at), headerSize = dword(at + 4);
            size_t length = (headerSize + dataSize + 3) & ~size_t(3);
            uint16_t typeTag, typeId;
            std::memcpy(&typeTag, data.data() + at + 8, 2);
            std::memcpy(&typeId, data.data() + at + 10, 2);
            if (typeTag == 0xFFFF && typeId == 16)
                ++dropped;
            else
                out.append(data, at, std::min(length, data.size() - at));
            at += length;
        }
        if (dropped != 1) throw std::runtime_error("the module's resources hold no version block to drop");
        std::ofstream(kept, std::ios::binary) << out;
        Run("objcopy --update-section .rsrc='" + kept + "' '" + to + "'");
    }
    std::string dir;
    std::unique_ptr<hostsim::Host> host;
};

TEST(EditorPages, SecInitAddsTheTwoPagesInOrder) {
    EditorSession s;
    s.LoadPad();
    json listing = hostui::OpenEditor(s.Host(), "Pad1");
    ASSERT_EQ(listing["pages"].size(), 2u);
    EXPECT_EQ(listing["pages"][0], json({{"label", "Main tower"}, {"template", IDD_EDITOR_MAIN}}));
    EXPECT_EQ(listing["pages"][1], json({{"label", "Mobile tower"}, {"template", IDD_EDITOR_MOBILE}}));
    EXPECT_TRUE(listing["faults"].empty());
}

// ---------------------------------------------------------------------------
// "Main tower"

TEST(MainTowerPage, ShowsTheTowerAsCreated) {
    struct {
        const char *lines;
        const char *box;
        bool lights;
    } cases[] = {{"  G_ELEVATION 6.0\n  LIGHTS 1\n", "6.0", true},
                 {"  G_ELEVATION 12.25\n  LIGHTS 0\n", "12.2", false},  // "%3.1f"
                 {"  G_ELEVATION 50\n  LIGHTS 7\n", "50.0", false}};   // only exactly 1 checks the box
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        EditorSession s;
        s.LoadPad(c.lines);
        s.Open("Pad1", "Main tower");
        EXPECT_EQ(s.Text(IDC_MAIN_VERSION), "ver. 5.1.0.0");
        EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), c.box);
        EXPECT_EQ(s.Control(IDC_MAIN_ELEVATION)["limit"], 5);
        EXPECT_EQ(s.Control(IDC_MAIN_LIGHTS)["checked"], c.lights);
    }
}

TEST(MainTowerPage, ShowsFourZerosWithoutAVersionBlock) {
    // The templates are there, the version block is not: the page still
    // opens, and its label shows the version InitModule could not read.
    EditorSession s(true);
    s.LoadPad();
    s.Open("Pad1", "Main tower");
    EXPECT_EQ(s.Text(IDC_MAIN_VERSION), "ver. 0.0.0.0");
    EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), "6.0");
}

struct ApplyCase {
    const char *name;
    const char *typed;
    double elevation;  // taken by the tower
    const char *box;   // shown afterwards
    int beeps;
};

class ApplyElevation : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyElevation, TakesClampsAndShows) {
    const ApplyCase &c = GetParam();
    EditorSession s;
    s.LoadPad("  G_ELEVATION 6.0\n");
    s.Open("Pad1", "Main tower");
    s.Type(IDC_MAIN_ELEVATION, c.typed);
    const int before = s.Beeps();
    s.Click(IDC_MAIN_APPLY);
    EXPECT_DOUBLE_EQ(s.Saved("Pad1", "G_ELEVATION"), c.elevation);
    EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), c.box);
    EXPECT_EQ(s.Beeps() - before, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    MainTowerPage, ApplyElevation,
    // A number is handed to the tower and the box shows what it took; a
    // text that is no number is refused: a beep, and the box shows the 6.0
    // the tower keeps.
    ::testing::Values(ApplyCase{"AboveTheTop", "60", 50, "50.0", 1},
                      ApplyCase{"TheTop", "50", 50, "50.0", 0},
                      ApplyCase{"TheBottom", "0.1", 0.1, "0.1", 0},
                      ApplyCase{"Zero", "0", 0.1, "0.1", 1},
                      ApplyCase{"Negative", "-5", 0.1, "0.1", 1},
                      ApplyCase{"Exponent", "2e1", 20, "20.0", 0},
                      ApplyCase{"SpacesAround", " 7.5 ", 7.5, "7.5", 0},
                      // Everything typed is read, and shown with the decimals it needs.
                      ApplyCase{"FiveCharacters", "12.55", 12.55, "12.55", 0},
                      ApplyCase{"ThreeDecimals", "0.125", 0.125, "0.125", 0},
                      ApplyCase{"Empty", "", 6.0, "6.0", 1},
                      ApplyCase{"Letters", "abc", 6.0, "6.0", 1},
                      ApplyCase{"NumberThenLetters", "7.5m", 6.0, "6.0", 1},
                      ApplyCase{"TwoNumbers", "1 2", 6.0, "6.0", 1},
                      ApplyCase{"SignOnly", "-", 6.0, "6.0", 1},
                      // Only a decimal number is a number: no "nan", "inf" or an overflow.
                      ApplyCase{"NotANumber", "nan", 6.0, "6.0", 1},
                      ApplyCase{"Infinity", "inf", 6.0, "6.0", 1},
                      ApplyCase{"Overflow", "9e999", 6.0, "6.0", 1}),
    [](const ::testing::TestParamInfo<ApplyCase> &i) { return std::string(i.param.name); });

struct SpinCase {
    const char *name;
    const char *start;
    int spinner;
    bool up;
    const char *box;
};

class Spinners : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Spinners, StepTheBoxOnly) {
    const SpinCase &c = GetParam();
    EditorSession s;
    s.LoadPad("  G_ELEVATION 6.0\n");
    s.Open("Pad1", "Main tower");
    s.Type(IDC_MAIN_ELEVATION, c.start);
    s.Spin(c.spinner, c.up);
    EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), c.box);
    EXPECT_EQ(s.Saved("Pad1", "G_ELEVATION"), 6.0);  // nothing applied
}

INSTANTIATE_TEST_SUITE_P(
    MainTowerPage, Spinners,
    ::testing::Values(SpinCase{"TenthUp", "6.0", IDC_MAIN_SPIN_TENTH, true, "6.1"},
                      SpinCase{"TenthDown", "6.0", IDC_MAIN_SPIN_TENTH, false, "5.9"},
                      SpinCase{"OneUp", "6.0", IDC_MAIN_SPIN_ONE, true, "7.0"},
                      SpinCase{"OneDown", "6.0", IDC_MAIN_SPIN_ONE, false, "5.0"},
                      SpinCase{"PastTheTopUnclamped", "49.5", IDC_MAIN_SPIN_ONE, true, "50.5"},
                      SpinCase{"EmptyBoxStays", "", IDC_MAIN_SPIN_ONE, true, ""},
                      SpinCase{"LettersStay", "abc", IDC_MAIN_SPIN_TENTH, true, "abc"},
                      // Past what can be typed, shown whole (and read whole by Apply).
                      SpinCase{"Above100", "99.5", IDC_MAIN_SPIN_ONE, true, "100.5"},
                      SpinCase{"BelowMinus10", "-9.5", IDC_MAIN_SPIN_ONE, false, "-10.5"}),
    [](const ::testing::TestParamInfo<SpinCase> &i) { return std::string(i.param.name); });

TEST(MainTowerPage, SpunPastTheTopThenAppliedClampsWithABeep) {
    EditorSession s;
    s.LoadPad("  G_ELEVATION 6.0\n");
    s.Open("Pad1", "Main tower");
    s.Type(IDC_MAIN_ELEVATION, "49.5");
    s.Spin(IDC_MAIN_SPIN_ONE, true);
    const int before = s.Beeps();
    s.Click(IDC_MAIN_APPLY);
    EXPECT_EQ(s.Saved("Pad1", "G_ELEVATION"), 50.0);
    EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), "50.0");
    EXPECT_EQ(s.Beeps() - before, 1);
}

TEST(MainTowerPage, PlatformButtonsSetEndStatesAtOnce) {
    struct {
        int id;
        int animation;  // platform 1..3 -> the tower's animations 0..2
        double state;
    } cases[] = {{IDC_MAIN_P1_OPEN, 0, 1}, {IDC_MAIN_P1_CLOSE, 0, 0}, {IDC_MAIN_P2_OPEN, 1, 1},
                 {IDC_MAIN_P2_CLOSE, 1, 0}, {IDC_MAIN_P3_OPEN, 2, 1}, {IDC_MAIN_P3_CLOSE, 2, 0}};
    EditorSession s;
    s.LoadPad();
    s.Open("Pad1", "Main tower");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        for (int press = 0; press < 2; ++press) {  // pressed twice: where the first press put it
            s.Click(c.id);
            EXPECT_EQ(s.Animation("Pad1", c.animation), c.state);
        }
        s.Host().Step(0.02);
        EXPECT_EQ(s.Animation("Pad1", c.animation), c.state);  // at rest, not moving
    }
}

TEST(MainTowerPage, CheckBoxSetsTheLightsSwitch) {
    EditorSession s;
    s.LoadPad("  LIGHTS 7\n");
    s.Open("Pad1", "Main tower");
    EXPECT_EQ(s.Control(IDC_MAIN_LIGHTS)["checked"], false);
    s.Click(IDC_MAIN_LIGHTS);
    EXPECT_EQ(s.Saved("Pad1", "LIGHTS"), 1.0);
    s.Click(IDC_MAIN_LIGHTS);
    EXPECT_EQ(s.Saved("Pad1", "LIGHTS"), 0.0);
}

// ---------------------------------------------------------------------------
// "Mobile tower"

TEST(MobileTowerPage, StartsAtServicePositionAndPlacesTheTowerAtOnce) {
    EditorSession s;
    s.LoadPad();
    s.Open("Pad1", "Mobile tower");
    EXPECT_EQ(s.Control(IDC_MOBILE_SERVICE)["checked"], true);
    for (int id : {IDC_MOBILE_ROCKET_SETTING, IDC_MOBILE_LAUNCH, IDC_MOBILE_FARTHEST})
        EXPECT_EQ(s.Control(id)["checked"], false) << id;

    struct {
        int radio;
        double station;
    } cases[] = {{IDC_MOBILE_LAUNCH, 300}, {IDC_MOBILE_ROCKET_SETTING, 110}, {IDC_MOBILE_FARTHEST, 410},
                 {IDC_MOBILE_SERVICE, 0}};
    for (const auto &c : cases) {
        s.Click(c.radio);
        s.Click(IDC_MOBILE_APPLY);
        // Placed, and reported to the main tower, before the click returned.
        EXPECT_EQ(s.MobileRailPos("Pad1"), c.station) << c.radio;
    }

    // No station checked: the service position.
    s.Click(IDC_MOBILE_LAUNCH);
    s.Click(IDC_MOBILE_APPLY);
    s.Uncheck(IDC_MOBILE_LAUNCH);
    s.Click(IDC_MOBILE_APPLY);
    EXPECT_EQ(s.MobileRailPos("Pad1"), 0.0);
}

TEST(MobileTowerPage, PlatformsSetAtOnce) {
    EditorSession s;
    s.LoadPad();
    s.Open("Pad1", "Mobile tower");
    s.Click(IDC_MOBILE_OPEN);
    EXPECT_EQ(s.Animation("Pad1_t2", 0), 1.0);
    s.Click(IDC_MOBILE_CLOSE);
    EXPECT_EQ(s.Animation("Pad1_t2", 0), 0.0);
}

// ---------------------------------------------------------------------------
// Pages whose vessel is not a main tower, or is gone

TEST(EditorPages, OnAVesselOfAnotherClassDoNothing) {
    EditorSession s;
    s.LoadPad("", std::string("Fake:Impostor\n") + PAD + "END\n");
    s.Open("Fake", "Main tower");
    EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), "");  // nothing read from the vessel
    s.Type(IDC_MAIN_ELEVATION, "60");
    const int before = s.Beeps();
    for (int id : {IDC_MAIN_APPLY, IDC_MAIN_LIGHTS, IDC_MAIN_P1_OPEN, IDC_MAIN_P3_OPEN}) s.Click(id);
    s.Spin(IDC_MAIN_SPIN_ONE, true);
    EXPECT_EQ(s.Beeps(), before);

    hostui::SelectPage(s.Host(), "Mobile tower");
    s.Click(IDC_MOBILE_OPEN);
    s.Click(IDC_MOBILE_LAUNCH);
    s.Click(IDC_MOBILE_APPLY);
    for (int i = 0; i < 10; ++i) s.Host().Step(0.02);
    // The impostor (a mobile tower) and the real towers are untouched.
    EXPECT_EQ(s.Animation("Fake", 0), 0.0);
    EXPECT_EQ(s.Animation("Pad1_t2", 0), 0.0);
    EXPECT_EQ(s.MobileRailPos("Pad1"), 0.0);
    EXPECT_EQ(s.Saved("Fake", "CURSTATE"), 0.0);
}

TEST(EditorPages, OnADeletedTowerDoNothing) {
    EditorSession s;
    s.LoadPad();
    s.Open("Pad1", "Mobile tower");
    ASSERT_TRUE(s.Host().DeleteVessel("Pad1"));
    ASSERT_NE(hostui::CurrentPage(), nullptr);
    s.Click(IDC_MOBILE_LAUNCH);
    s.Click(IDC_MOBILE_APPLY);
    s.Click(IDC_MOBILE_OPEN);
    EXPECT_EQ(s.Animation("Pad1_t2", 0), 0.0);

    hostui::SelectPage(s.Host(), "Main tower");
    s.Type(IDC_MAIN_ELEVATION, "60");
    const int before = s.Beeps();
    s.Click(IDC_MAIN_APPLY);
    s.Click(IDC_MAIN_P2_OPEN);
    EXPECT_EQ(s.Beeps(), before);
    EXPECT_EQ(s.Text(IDC_MAIN_ELEVATION), "60");
}

}  // namespace
