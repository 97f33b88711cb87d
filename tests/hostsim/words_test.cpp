// The add-on's words in hostsim's output: class descriptions read, events and
// state lines said in them, and the readable listings.
#include "readable.h"
#include "words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace hostsim;
using ::testing::HasSubstr;
using nlohmann::json;

namespace {

// The tests of class words and poses below share this description, so a changed value here changes
// their expected strings. Animation 1 has no entry, and several cases rely on that gap to show
// wording that falls back to the number. Stations belong to the name they follow: TWR2 has one at
// 0 and one at 300, rail only the one at 300.
const char *kTower = R"(; a comment
name = main tower
animation 0 = platform 1
animation 2 = platform 3   # a comment after the value
lights 6 = floodlights
attachment TWR2 = mobile tower
station TWR2 0 = service position
station TWR2 300 = launch position
state PLATFORM1 = platform 1: platform
state G_ELEVATION = ground elevation: metres
state LIGHTS = night-lights switch: switch
state CURSTATE = rail: rail
station rail 300 = launch position
dialog = 166
page Main tower = 174
)";

}  // namespace

TEST(ClassWords, ReadsADescription) {
    ClassWords w = ParseClassWords(kTower);
    EXPECT_EQ(w.name, "main tower");
    // Indices may have gaps, so the entry is looked up by its index, not its position. at() throws
    // if the entry is missing, which fails the test.
    EXPECT_EQ(w.animations.at(2), "platform 3");
    EXPECT_EQ(w.lightCount, 6);
    EXPECT_EQ(w.dialog, 166);
    ASSERT_EQ(w.pages.size(), 1u);
    EXPECT_EQ(w.pages[0].label, "Main tower");
    EXPECT_EQ(w.pages[0].templateId, 174);
    // ASSERT stops the test here if the count is wrong, so states[1] is never read past the end.
    // States keep the order of their lines, which makes G_ELEVATION the second one.
    ASSERT_EQ(w.states.size(), 4u);
    EXPECT_EQ(w.states[1].label, "ground elevation");
    EXPECT_EQ(w.states[1].kind, "metres");
    // A UTF-8 byte-order mark before the first line is no part of it.
    ClassWords marked = ParseClassWords(std::string("\xEF\xBB\xBF") + kTower);
    // The first line of kTower is a comment without '=', so a mark left in place would keep its
    // ';' from being the first character of the line.
    EXPECT_EQ(marked.animations, w.animations);
    EXPECT_EQ(marked.states.size(), w.states.size());
    EXPECT_EQ(marked.dialog, w.dialog);
    EXPECT_EQ(DescriptionPathOf("Config/Vessels/Zelmar/ZelmarGRVKtower1.cfg"),
              "Config/Vessels/Zelmar/ZelmarGRVKtower1.describe");

    struct Bad {
        const char *text, *message;
    } bad[] = {
        {"name main tower\n", "1: no '=' in"},
        {"\nanimation x = platform\n", "2: unknown item \"animation x\""},
        {"state P1 = platform 1\n", "1: state needs \"LABEL: KIND\""},
        {"state P1 = platform 1: angle\n", "1: unknown kind 'angle'"},
        {"colour = red\n", "1: unknown item \"colour\""},
        {"name =\n", "1: empty key or value"},
        // Indices, counts and ids are whole numbers an int holds.
        {"animation 1e300 = x\n", "1: an animation's index must be a whole number from 0 to 2147483647, got '1e300'"},
        {"animation -1 = x\n", "an animation's index must be a whole number from 0"},
        {"animation 1.5 = x\n", "got '1.5'"},
        {"lights 1e300 = floodlights\n", "1: the number of lights must be a whole number"},
        {"dialog = 1e300\n", "1: the dialog's template id must be a whole number"},
        {"page Main tower = -1e300\n", "1: a page's template id must be a whole number"},
        {"dialog = 2147483648\n", "got '2147483648'"},
    };
    for (const Bad &b : bad) {
        try {
            ParseClassWords(b.text);
            // Reached only when the parser accepts the bad text. The loop then goes on, so one run
            // shows every text wrongly accepted.
            ADD_FAILURE() << b.text;
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr(b.message)) << b.text;
        }
    }
}

TEST(ClassWords, SaysEventsInTheClassWords) {
    ClassWords w = ParseClassWords(kTower);
    struct Case {
        // The host counts lights from 0 and the words count from 1, so "lights 0-2" becomes "1, 2,
        // 3". A range covering all six lights, 0-5, drops the numbers. Light 2147483647 is said as
        // 2147483648, which an int can't hold, so the step up by one needs a wider type. An
        // attachment is put into words only when its first two coordinates are 0; the third is
        // then its place on the rail, and 299.995 is near enough to 300 to count as that station.
        const char *what, *said;
    } cases[] = {
        {"animation 0 at 1", "platform 1 open"},
        {"animation 2 at 0", "platform 3 closed"},
        {"animation 1 at 1", "animation 1 at 1"},  // not described
        {"lights 0-5 on", "floodlights on"},
        {"lights 0-2 off", "floodlights 1, 2, 3 off"},
        {"lights 1, 3 on", "floodlights 2, 4 on"},
        {"light 4 off", "floodlights 5 off"},
        {"attachment TWR2 at (0, 0, 300)", "mobile tower at launch position (300 m)"},
        {"attachment TWR2 at (0, 0, 299.995)", "mobile tower at launch position (300 m)"},
        {"attachment TWR2 at (0, 0, 150.25)", "mobile tower at 150.2 m"},
        {"attachment TWR2 still moving, at (0, 0, 12.5)", "mobile tower still moving, at 12.5 m"},
        {"attachment TWR2 turned round at (0, 0, 175)", "mobile tower turned round at 175.0 m"},
        {"attachment TWR2 at (1, 0, 300)", "mobile tower at (1, 0, 300)"},  // off the rail
        {"attachment TWR9 at (0, 0, 300)", "attachment TWR9 at (0, 0, 300)"},
        {"created", "created"},
        // Numbers no index can be are left as the host said them.
        {"animation 1e300 at 1", "animation 1e300 at 1"},
        {"animation 0.5 at 1", "animation 0.5 at 1"},
        {"lights 0-2147483647 on", "lights 0-2147483647 on"},
        {"lights 0-1e300 on", "lights 0-1e300 on"},
        {"light 2147483647 on", "floodlights 2147483648 on"},
    };
    for (const Case &c : cases) EXPECT_EQ(Reword({1.0, "Pad1", c.what}, &w), c.said) << c.what;
    // Without class words the event's text comes back unchanged.
    EXPECT_EQ(Reword({1.0, "Pad1", "animation 0 at 1"}, nullptr), "animation 0 at 1");
}

TEST(ClassWords, SaysStateLinesInTheClassWords) {
    ClassWords w = ParseClassWords(kTower);
    // Finds a state by keyword and returns a copy. An unknown keyword gives a default State, so
    // both returns have the same type, as the deduced return type requires.
    auto state = [&](const char *keyword) {
        for (const auto &s : w.states)
            if (s.keyword == keyword) return s;
        return ClassWords::State{};
    };
    struct Case {
        // For a platform the values are the state, the position from 0 to 1 and an optional rate:
        // "3 0.4500 0.9000" is opening, 45 %. The percentage is left out when the position agrees
        // with a closed or open state. For a rail the first value is the target and the last the
        // speed, whose sign is dropped in the words. Target 0.00 is said as "0.0 m" because rail
        // has no station there. Values that can't be read are returned as they came.
        const char *keyword, *values, *said;
    } cases[] = {
        {"PLATFORM1", "0 0.0000 0.0750", "closed (rate 0.075 of its travel per second)"},
        {"PLATFORM1", "3 0.4500 0.9000", "opening, 45 % (rate 0.9 of its travel per second)"},
        {"PLATFORM1", "2 0.5000", "closing, 50 %"},
        {"PLATFORM1", "1 1.0000", "open"},
        {"PLATFORM1", "1 0.0000", "open, 0 %"},  // loaded as open, shown closed
        {"PLATFORM1", "5 0.2", "opening, 20 %"},
        {"G_ELEVATION", "12.5", "12.5 m"},
        {"LIGHTS", "7", "on"},
        {"LIGHTS", "0", "off"},
        {"CURSTATE", "300.00 300.00 300.00 0.00", "at launch position (300 m), at rest"},
        {"CURSTATE", "300.00 150.25 150.25 1.75", "at 150.2 m, moving to launch position (300 m) at 1.75 m/s"},
        {"CURSTATE", "0.00 100.00 100.00 -1.75", "at 100.0 m, moving to 0.0 m at 1.75 m/s"},
        {"CURSTATE", "bad", "bad"},
        // A state past what an int holds is compared as the number it is.
        {"PLATFORM1", "1e300 0.5", "opening, 50 %"},
        {"PLATFORM1", "-1e300 0", "closed"},
    };
    for (const Case &c : cases) EXPECT_EQ(StateInWords(w, state(c.keyword), c.values), c.said) << c.values;
}

// Rounded numbers are as long as they need: nothing is cut at a buffer's end.
TEST(Readable, RoundedNumbersAreWhole) {
    // The large values need over 300 digits before the point, far more than a small fixed buffer
    // holds.
    const struct {
        double value;
        int decimals;
    } cases[] = {{1e300, 2}, {-1e300, 0}, {1.7976931348623157e308, 3}, {123456.789, 1}, {-0.0001, 2}};
    for (const auto &c : cases) {
        std::string shown = Rounded(c.value, c.decimals);
        char *end = nullptr;
        double back = std::strtod(shown.c_str(), &end);
        // strtod leaves end at the first character it can't use, so the terminator there means the
        // whole string is one number.
        EXPECT_EQ(*end, '\0') << shown;
        // The tolerance is a relative part for the huge values plus one unit of the last decimal
        // for the small ones: 123456.789 with 1 decimal may be off by about 0.1.
        EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-15 + std::pow(10.0, -c.decimals)) << shown;
        // Digits before the point, the point and the decimals.
        std::size_t point = shown.find('.');
        // With 0 decimals there is no point, and npos in the subtraction would wrap round to the
        // whole length, hence the separate case.
        EXPECT_EQ(point == std::string::npos ? 0 : shown.size() - point - 1, static_cast<std::size_t>(c.decimals));
    }
}

// Controls are grouped by the smallest group box that holds them; those in
// none come first; captionless frames group nothing.
TEST(Readable, DialogsGroupTheirControls) {
    // Outer spans 0 to 200 by 0 to 100 and Inner 10 to 60 both ways. The radio at 20, 20 lies in
    // both and goes to Inner, the smaller; the checkbox at 100, 20 lies only in Outer. The button
    // at 0, 221 is inside just the captionless frame, so it counts as being in no group and is
    // listed first.
    json dialog = {{"open", true}, {"caption", "Pad1 controls"}, {"vessel", "Pad1"}, {"template", 166},
                   {"controls", json::array({
                                    {{"id", 1003}, {"kind", "button"}, {"text", "<< Done"}, {"x", 0}, {"y", 221}},
                                    {{"id", -1}, {"kind", "groupbox"}, {"text", ""}, {"x", -2}, {"y", 0},
                                     {"cx", 300}, {"cy", 300}},
                                    {{"id", -1}, {"kind", "groupbox"}, {"text", "Outer"}, {"x", 0}, {"y", 0},
                                     {"cx", 200}, {"cy", 100}},
                                    {{"id", -1}, {"kind", "groupbox"}, {"text", "Inner"}, {"x", 10}, {"y", 10},
                                     {"cx", 50}, {"cy", 50}},
                                    {{"id", 1021}, {"kind", "radio"}, {"text", "service"}, {"checked", true},
                                     {"x", 20}, {"y", 20}},
                                    {{"id", 1002}, {"kind", "checkbox"}, {"text", "lights"}, {"checked", false},
                                     {"x", 100}, {"y", 20}},
                                    {{"id", 1014}, {"kind", "edit"}, {"text", "6.0"}, {"limit", 5}, {"x", 100},
                                     {"y", 50}},
                                })}};
    std::string text = ReadableDialog(dialog);
    EXPECT_EQ(text,
              "Dialog \"Pad1 controls\" of Pad1 (template 166)\n"
              "    1003  [<< Done]                           at 0, 221\n"
              "  Outer\n"
              "    1002  [ ] lights                          at 100, 20\n"
              "    1014  edit \"6.0\" (at most 5 characters)   at 100, 50\n"
              "  Inner\n"
              "    1021  (*) service                         at 20, 20\n");
    // A closed dialog needs no caption, template or controls, only the vessel's name.
    EXPECT_EQ(ReadableDialog({{"open", false}, {"vessel", "Pad1"}}), "Pad1: no dialog open\n");

    // The two snapshots share the control's id, 1014, and differ in its text. Beeps are a running
    // count, and the rise from 0 to 1 is what gets reported: comparing after with itself prints
    // nothing although its count is 1.
    json before = {{"controls", json::array({{{"id", 1014}, {"kind", "edit"}, {"text", "60"}}})}, {"beeps", 0}};
    json after = {{"controls", json::array({{{"id", 1014}, {"kind", "edit"}, {"text", "50.0"}}})}, {"beeps", 1}};
    EXPECT_EQ(ReadableChanges(before, after), "  1014 edit now \"50.0\" (was \"60\")\n  1 beep\n");
    EXPECT_EQ(ReadableChanges(after, after), "");
}

TEST(Readable, PosesAreMotionsOfGroupsThatTurnAlike) {
    json pose = {{"name", "Pad1"},
                 {"groups", json::array()}};
    // These three groups share animation, state, axis, angle and reference point, so they make one
    // motion, shown with the first and last label.
    for (int g = 0; g < 3; ++g)
        pose["groups"].push_back({{"mesh", 0}, {"group", g}, {"label", "Deck" + std::to_string(g)}, {"animation", 0},
                                  {"state", 1.0}, {"axis", {0.0, 1.0, 0.0}}, {"angle_deg", 92.5},
                                  {"ref", {-11.54, 0.0, -6.63}}, {"ref_moved", {-11.54, 0.0, -6.63}}});
    // A different animation, axis and angle make this group a motion of its own, which gives 4
    // groups in 2 motions. The description has no animation 1, so the listing keeps its number.
    pose["groups"].push_back({{"mesh", 0}, {"group", 9}, {"label", "Rail"}, {"animation", 1}, {"state", 0.5},
                              {"axis", {1.0, 0.0, 0.0}}, {"angle_deg", 45.0}, {"ref", {0.0, 0.0, 0.0}},
                              {"ref_moved", {0.0, 0.0, 0.0}}});
    ClassWords w = ParseClassWords(kTower);
    EXPECT_EQ(ReadablePose(pose, &w),
              "Pad1: 4 moved mesh groups in 2 motions\n"
              "  platform 1 at 1.00: 92.5° about (0, 1, 0) through (-11.54, 0, -6.63), 3 groups (Deck0 ... Deck2)\n"
              "  animation 1 at 0.50: 45.0° about (1, 0, 0) through (0, 0, 0), 1 group (Rail)\n");
}
