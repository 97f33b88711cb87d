// hostsim's UI commands on the built towers: the user's ways in, end to end
// (the built hostsim executable, the real modules with their embedded
// resources, the call trace).
#include "resources/resource.h"

#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::Read;

namespace {

const std::string kHostsim = std::string(ZELMAR_ROOT) + "/hostsim";

// Keeps the lines that begin with a brace and skips other output. A line that begins so but isn't
// valid JSON makes parse throw, which fails the test.
std::vector<json> JsonLines(const std::string &text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') out.push_back(json::parse(line));
    return out;
}

// Two main towers (each makes its mobile tower); Pad39A has the focus.
std::string Scenario(const std::string &mfds, int lights) {
    auto tower = [lights](const char *name, const char *lng) {
        return std::string(name) + ":Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS " + lng +
               " 28.6082000\n  HEADING 90.00\n  G_ELEVATION 6.0\n  LIGHTS " + std::to_string(lights) + "\nEND\n";
    };
    return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.9652777778\nEND_ENVIRONMENT\n\n"
           "BEGIN_FOCUS\n  Ship Pad39A\nEND_FOCUS\n\n" +
           mfds + "BEGIN_SHIPS\n" + tower("Pad39A", "-80.6041000") + tower("Pad39B", "-80.6200000") + "END_SHIPS\n";
}

// The starting displays; the MFD test below expects them back as mode 1 on the left and mode 3 on
// the right.
const char kMfds[] = "BEGIN_MFD Left\n  TYPE Orbit\n  REF Earth\nEND_MFD\n\nBEGIN_MFD Right\n  TYPE Map\nEND_MFD\n\n";

// Gives each test its own temporary directory with a scenario in it. A test calls Run once, then
// checks the returned lines along with trace and saved, which Run fills.
class UiCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/controls-ui-XXXXXX";
        dir = mkdtemp(pattern);
        scenario = (fs::path(dir) / "towers.scn").string();
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // hostsim reads it.
        std::ofstream(scenario) << Scenario(kMfds, 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the commands; returns their JSON lines (and the trace and saved
    // scenario in trace / saved).
    std::vector<json> Run(const std::vector<std::string> &commands) {
        std::vector<std::string> args{scenario, "-q", "--trace", dir + "/trace", "--save", dir + "/saved.scn"};
        // Each command gets its own -c, in the order given.
        for (const auto &c : commands) args.insert(args.end(), {"-c", c});
        testsupport::Result r = testsupport::Run(dir, kHostsim, args);
        // Not fatal: after a bad exit the files are still read, and the message carries the
        // program's error output.
        EXPECT_EQ(r.exit, 0) << r.err;
        trace = JsonLines(Read(dir + "/trace"));
        saved = Read(dir + "/saved.scn");
        return JsonLines(r.out);
    }
    // Matches come back in trace order, so an index into the result says which call came first.
    std::vector<json> Calls(const std::string &name) const {
        std::vector<json> out;
        for (const json &t : trace)
            if (t["call"] == name) out.push_back(t);
        return out;
    }
    // The returned reference points into listing and must not outlive it. An id that isn't listed
    // throws instead of yielding a null value.
    static const json &Control(const json &listing, int id) {
        for (const json &c : listing["controls"])
            if (c["id"] == id) return c;
        throw std::runtime_error("no control " + std::to_string(id));
    }
    // The mobile tower's place on the rails, read as the third coordinate of the parent's
    // attachment point TWR2.
    static double RailPosition(const json &tower) {
        for (const json &a : tower["attachments"])
            if (a["id"] == "TWR2") return a["position"][2];
        throw std::runtime_error("no TWR2");
    }

    std::string dir, scenario, saved;
    std::vector<json> trace;
};

TEST_F(UiCommands, TheTypicalRequestThroughTheDialog) {
    // The step and run commands print no JSON, so these eight commands give six lines: out[1] is
    // the second dialog listing, out[2] and out[3] the clicks, out[4] the print.
    std::vector<json> out = Run({"dialog Pad39A", "step 1", "dialog Pad39A", "click Pad39A 1019", "click Pad39A 1025",
                                 "run 300", "print Pad39A", "close Pad39A"});
    ASSERT_EQ(out.size(), 6u);
    // No dialog before the first step; then open by itself, once.
    EXPECT_EQ(out[0]["open"], false);
    EXPECT_EQ(out[1]["caption"], "Pad39A controls");
    EXPECT_EQ(out[1]["template"], IDD_CONTROLS);
    EXPECT_EQ(Control(out[1], IDC_RAIL_SERVICE)["checked"], true);
    EXPECT_EQ(Control(out[2], IDC_RAIL_SERVICE)["checked"], false);
    EXPECT_EQ(Control(out[2], IDC_RAIL_LAUNCH)["checked"], true);
    // MobileTowerPagePlacesAtOnce reaches the same 300.0 with no run in between; here the tower is
    // given the run to travel.
    EXPECT_NEAR(RailPosition(out[4]), 300.0, 1e-6);
    EXPECT_EQ(out[5], (json{{"open", false}}));
    ASSERT_EQ(Calls("oapiOpenDialogEx").size(), 1u);
    EXPECT_EQ(Calls("oapiOpenDialogEx")[0]["args"][1], IDD_CONTROLS);
    // Argument 3 is the flags argument, after the module, the template and the dialog procedure.
    EXPECT_EQ(Calls("oapiOpenDialogEx")[0]["args"][3], 7);
    EXPECT_EQ(Calls("oapiOpenDialogEx")[0]["vessel"], "Pad39A");
}

// The hint is centred at half the width and sits four font heights above the bottom edge: for 1024
// by 768 with height 18, x is 512 and y is 768 - 72 = 696. The last case passes no colour and gets
// a green hint.
TEST_F(UiCommands, HintOnEachSurface) {
    struct {
        const char *command;
        int height, x, y;
        const char *color;
    } cases[] = {
        {"hud 1024 768 FFFFFF", 18, 512, 696, "969696"},
        {"hud Pad39A 1920 1080 FFFFFF", 20, 960, 1000, "969696"},
        {"hud 1280 720", 13, 640, 668, "009600"},
    };
    std::vector<std::string> commands;
    for (const auto &c : cases) commands.push_back(c.command);
    commands.push_back("step 1");  // the dialog opens: no hint
    commands.push_back("hud 1024 768");
    commands.push_back("close Pad39A");
    commands.push_back("hud 1024 768");
    std::vector<json> out = Run(commands);
    // The step prints nothing, so out[3] is the drawing with the dialog open, out[4] the close,
    // and out[5] the drawing after it.
    ASSERT_EQ(out.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].command);
        // The vessel declines the Sketchpad callback, so the host goes on to the HDC one, which
        // draws.
        EXPECT_EQ(out[i]["dispatch"], (json{{"sketchpad", false}, {"hdc", true}}));
        ASSERT_EQ(out[i]["drawn"].size(), 1u);
        const json &d = out[i]["drawn"][0];
        EXPECT_EQ(d["text"], "[Ctrl+space] - open control dialog");
        EXPECT_EQ(d["font"]["height"], cases[i].height);
        EXPECT_EQ(d["font"]["face"], "Arial");
        EXPECT_EQ(d["font"]["weight"], 400);
        EXPECT_EQ(d["x"], cases[i].x);
        EXPECT_EQ(d["y"], cases[i].y);
        EXPECT_EQ(d["color"], cases[i].color);
        EXPECT_EQ(d["align"], 6);
        EXPECT_EQ(out[i]["restored"], true);
        EXPECT_EQ(out[i]["leakedFonts"], 0);
    }
    EXPECT_TRUE(out[3]["drawn"].empty());
    EXPECT_EQ(out[5]["drawn"].size(), 1u);
}

// The press of space returns 1 only while a Ctrl key is down. In "ctrl+space" the events are Ctrl
// down, space down and two releases, hence 0, 1, 0, 0; an added Shift or Alt puts one more 0
// before the 1 and one more after it.
TEST_F(UiCommands, HotKeyTable) {
    std::vector<json> out = Run({"key space", "key ctrl", "key ctrl+space", "key rctrl+space", "key ctrl+shift+space",
                                 "key Pad39A ctrl+alt+space", "step 1", "close Pad39A", "key ctrl+space",
                                 "step 1", "dialog Pad39A", "key ctrl+space", "step 1"});
    ASSERT_EQ(out.size(), 10u);
    // What each event returned, in press-then-release order.
    std::vector<std::vector<int>> rets = {{0, 0}, {0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0, 0, 0},
                                          {0, 0, 1, 0, 0, 0}};
    for (std::size_t i = 0; i < rets.size(); ++i) {
        std::vector<int> got;
        for (const json &e : out[i]["events"]) got.push_back(e["ret"]);
        EXPECT_EQ(got, rets[i]) << out[i]["combo"];
    }
    // Closed, then reopened by the key at the next step, fresh; a key while
    // it is open opens no second one.
    EXPECT_EQ(out[8]["open"], true);
    EXPECT_EQ(Control(out[8], IDC_RAIL_SERVICE)["checked"], true);
    // The four matching presses before the first step lead to one opening, the press after the
    // close to the second, and the last press to none.
    EXPECT_EQ(Calls("oapiOpenDialogEx").size(), 2u);
}

TEST_F(UiCommands, MfdsSwitchedOffAtTheHudAndRestoredAtTheFocusLoss) {
    std::vector<json> out = Run({"mfd", "hud 1024 768", "mfd", "focus Pad39B", "mfd"});
    ASSERT_EQ(out.size(), 4u);
    json on = {{"left", {{"mode", 1}, {"name", "Orbit"}}}, {"right", {{"mode", 3}, {"name", "Map"}}}};
    json off = {{"left", {{"mode", 0}, {"name", "None"}}}, {"right", {{"mode", 0}, {"name", "None"}}}};
    EXPECT_EQ(out[0], on);
    // The listing names the switch the drawing made.
    EXPECT_EQ(out[1]["mfds"], (json{{"before", on}, {"after", off}}));
    EXPECT_EQ(out[2], off);
    EXPECT_EQ(out[3], on);
    std::vector<json> opens = Calls("oapiOpenMFD");
    // The first two calls switch both displays off at the drawing; the last two restore them at
    // the focus change. The arguments are the mode, then the display, 0 for left and 1 for right.
    ASSERT_EQ(opens.size(), 4u);
    EXPECT_EQ(opens[2]["args"], json::array({1, 0}));
    EXPECT_EQ(opens[3]["args"], json::array({3, 1}));
}

TEST_F(UiCommands, MainTowerPage) {
    std::vector<json> out = Run({"editor Pad39A", "page Main tower", "type 1014 60", "click 1001", "type 1014 50",
                                 "click 1001", "type 1014 12.55", "click 1001", "type 1014 6.0", "spin 1016 up",
                                 "spin 1016 down", "spin 1016 down", "spin 1018 up", "spin 1018 down"});
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out[0]["pages"], (json::array({{{"label", "Main tower"}, {"template", IDD_EDITOR_MAIN}},
                                              {{"label", "Mobile tower"}, {"template", IDD_EDITOR_MOBILE}}})));
    const json &page = out[1];
    EXPECT_EQ(Control(page, IDC_MAIN_VERSION)["text"], "ver. 5.1.0.0");
    EXPECT_EQ(Control(page, IDC_MAIN_ELEVATION)["text"], "6.0");
    EXPECT_EQ(Control(page, IDC_MAIN_ELEVATION)["limit"], 5);
    EXPECT_EQ(Control(page, IDC_MAIN_LIGHTS)["checked"], true);
    // The count is cumulative, so later checks are made relative to the value on opening the page.
    int beeps = page["beeps"];
    // Apply 60: clamped to 50.0 with one beep; 50 is taken, and shown as the tower holds it.
    EXPECT_EQ(Control(out[3], IDC_MAIN_ELEVATION)["text"], "50.0");
    EXPECT_EQ(out[3]["beeps"], beeps + 1);
    EXPECT_EQ(Control(out[5], IDC_MAIN_ELEVATION)["text"], "50.0");
    EXPECT_EQ(out[5]["beeps"], beeps + 1);
    // Five characters typed, all five read.
    EXPECT_EQ(out[6]["taken"], 5);
    EXPECT_EQ(Control(out[7], IDC_MAIN_ELEVATION)["text"], "12.55");
    // The field is later set to 6.0 and spun to 5.9, but without another click on 1001 the tower
    // keeps, and saves, 12.55.
    EXPECT_THAT(saved, ::testing::HasSubstr("G_ELEVATION 12.55\n"));
    std::vector<std::string> spun;
    for (std::size_t i = 9; i < 14; ++i) spun.push_back(Control(out[i], IDC_MAIN_ELEVATION)["text"]);
    // From 6.0, control 1016 moves by a tenth: up 6.1, down 6.0, down 5.9. Control 1018 moves by
    // one: up 6.9, down 5.9.
    EXPECT_EQ(spun, (std::vector<std::string>{"6.1", "6.0", "5.9", "6.9", "5.9"}));
}

TEST_F(UiCommands, LightsSwitchOfSevenLeavesTheBoxClear) {
    // Replaces the file SetUp wrote, so it must come before Run.
    std::ofstream(scenario) << Scenario("", 7);
    std::vector<json> out = Run({"editor Pad39A", "page main tower", "click 1002"});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(Control(out[1], IDC_MAIN_LIGHTS)["checked"], false);
    EXPECT_EQ(Control(out[2], IDC_MAIN_LIGHTS)["checked"], true);
    // The click checks the box and the saved value becomes 1; the 7 isn't kept.
    EXPECT_THAT(saved, ::testing::HasSubstr("LIGHTS 1\n"));
}

TEST_F(UiCommands, MobileTowerPagePlacesAtOnce) {
    // The mobile tower reports to its parent once it has found it, at its first step.
    std::vector<json> out = Run({"step 1", "editor Pad39A", "page Mobile tower", "click 1015", "click 1008", "print Pad39A",
                                 "click 1010", "click 1008", "print Pad39A"});
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(Control(out[1], IDC_MOBILE_SERVICE)["checked"], true);
    // No step lies between the click on 1008 and the print, so the new position has to show
    // without simulated time passing. The second round puts the tower back to 0 in the same way.
    EXPECT_NEAR(RailPosition(out[4]), 300.0, 1e-6);
    EXPECT_NEAR(RailPosition(out[7]), 0.0, 1e-6);
}

}  // namespace
