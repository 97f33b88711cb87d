// The pictures of a run: renders of the towers in their pose, the timeline of
// a rail move and its CSV, the dialogs as their templates lay them out, and
// hostsim's picture commands and options.
#include "DialogPicture.h"
#include "Plot.h"
#include "Render.h"
#include "Timeline.h"

#include "Host.h"
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const std::string kHostsim = std::string(ZELMAR_ROOT) + "/hostsim";
const std::string kFixtures = std::string(ZELMAR_SOURCE_DIR) + "/tests/pictures/fixtures";

// A folder of its own for each test.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pictures-test-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string &name) const { return (fs::path(dir) / name).string(); }

    using Result = testsupport::Result;
    Result Hostsim(const std::vector<std::string> &args) const { return testsupport::Run(dir, kHostsim, args); }

    std::string dir;
};

struct PoseRender {
    pictures::Rendering rendering;
    std::set<int> platformOne;  // items (mesh groups) that platform 1's animation moves
    std::vector<std::string> labels;
};

// The scenario's main tower with what hangs from it, from one view.
PoseRender RenderScenario(const std::string &scenario, const pictures::View &view) {
    hostsim::Host host(ZELMAR_ROOT);
    host.LoadScenario(scenario);
    pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
    PoseRender out;
    const nlohmann::json pose = host.Pose("Pad39A");
    for (const auto &g : pose["groups"])
        if (g["animation"] == 0) out.platformOne.insert(scene.FindItem("Pad39A", g["mesh"], g["group"]));
    for (const auto &item : scene.items) out.labels.push_back(item.label);
    pictures::RenderOptions options;
    out.rendering = pictures::Render(scene, view, options);
    return out;
}

// A camera 40 m from the middle of platform 1's deck in the open pose, looking at it.
std::string CameraOnPlatformOne() {
    hostsim::Host host(ZELMAR_ROOT);
    host.LoadScenario(kFixtures + "/PadOpen.scn");
    pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
    VECTOR3 sum = _V(0, 0, 0);
    int n = 0;
    for (const auto &t : scene.triangles)
        if (scene.items[t.item].label.rfind("Platform1_Deck", 0) == 0)
            for (const auto &p : t.p) sum = sum + p, ++n;
    VECTOR3 c = sum / std::max(n, 1);
    VECTOR3 eye = c + _V(25, 20, -25);
    VECTOR3 d = c - eye;
    char text[160];
    std::snprintf(text, sizeof text, "%.3f,%.3f,%.3f:%.3f,%.3f,%.3f", eye.x, eye.y, eye.z, d.x, d.y, d.z);
    return text;
}

TEST_F(Pictures, OnlyPlatformOneMovesBetweenItsClosedAndOpenPoses) {
    const struct {
        std::string view;
        int deckPixels;  // at least this many pixels of the open deck where the closed pose shows something else
    } views[] = {{"iso", 40}, {"side", 20}, {"top", 40}, {CameraOnPlatformOne(), 3000}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.view);
        std::optional<pictures::View> parsed = pictures::View::Parse(v.view);
        ASSERT_TRUE(parsed);
        const pictures::View view = *parsed;
        PoseRender closed = RenderScenario(kFixtures + "/PadClosed.scn", view);
        PoseRender open = RenderScenario(kFixtures + "/PadOpen.scn", view);
        ASSERT_FALSE(closed.platformOne.empty());
        ASSERT_FALSE(closed.platformOne.count(-1));
        ASSERT_EQ(closed.platformOne, open.platformOne);
        const auto &a = closed.rendering, &b = open.rendering;
        const int w = a.image.width, h = a.image.height;
        // Where platform 1 shows in either pose, grown by a pixel for the
        // blended edges of the supersampled picture.
        auto platformAt = [&](const pictures::Rendering &r, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < w && v < h && closed.platformOne.count(r.items[v * w + u])) return true;
                }
            return false;
        };
        int changedElsewhere = 0, deckShown = 0, deckChanged = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool changed = a.image.At(x, y) != b.image.At(x, y);
                bool platform = platformAt(a, x, y) || platformAt(b, x, y);
                if (changed && !platform) ++changedElsewhere;
                // A deck pixel of the open pose where the closed pose shows something else.
                int item = b.items[y * w + x];
                if (closed.platformOne.count(item) && open.labels[item].find("Deck") != std::string::npos &&
                    !closed.platformOne.count(a.items[y * w + x])) {
                    ++deckShown;
                    if (changed) ++deckChanged;
                }
            }
        EXPECT_EQ(changedElsewhere, 0);
        EXPECT_GE(deckShown, v.deckPixels);
        EXPECT_GE(deckChanged, deckShown * 95 / 100);
    }
}

// The named views frame the whole pad: nothing of it is cut at the
// picture's edges (the rails to the farthest station lie on the ground and
// count too), and it spans the picture from side to side or top to bottom;
// the mobile tower shows.
TEST_F(Pictures, NamedViewsFrameTheWholePad) {
    for (const char *name : {"top", "side", "front", "iso"}) {
        SCOPED_TRACE(name);
        hostsim::Host host(ZELMAR_ROOT);
        host.LoadScenario(kFixtures + "/PadOpen.scn");
        pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
        pictures::RenderOptions options;
        options.lightMarks = false;
        const pictures::Rendering r = pictures::Render(scene, *pictures::View::Parse(name), options);
        const int w = r.image.width, h = r.image.height;
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        bool mobileTower = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int item = r.items[y * w + x];
                if (item < 0) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                mobileTower = mobileTower || scene.items[item].vessel == "Pad39A_t2";
            }
        EXPECT_TRUE(mobileTower);
        if (std::string(name) == "top") {
            // Seen from above nothing of the pad is hidden by the ground: every
            // edge of the picture is clear of it.
            EXPECT_GT(x0, 0);
            EXPECT_LT(x1, w - 1);
            EXPECT_GT(y0, 0);
            EXPECT_LT(y1, h - 1);
            // The rails reach the farthest station: the pad's plan is the
            // scene's whole box, and that box spans the picture.
            EXPECT_GE(x1 - x0, w * 8 / 10);
        } else {
            EXPECT_TRUE(x1 - x0 >= w * 8 / 10 || y1 - y0 >= h * 8 / 10) << x0 << ".." << x1 << ", " << y0 << ".." << y1;
        }
    }
}

TEST_F(Pictures, RenderTakesTheSunsLightAndStandsOnTheGround) {
    hostsim::Host host(ZELMAR_ROOT);
    host.LoadScenario(kFixtures + "/PadOpen.scn");
    pictures::Scene scene = pictures::GatherScene(host, "pad39a");
    EXPECT_EQ(scene.frameVessel, "Pad39A");
    // The tower stands on its touchdown points: the frame's origin is the
    // ground elevation's height above the ground.
    EXPECT_NEAR(scene.groundY, -host.Describe("Pad39A")["position"]["height"].get<double>(), 1e-9);
    EXPECT_NEAR(std::asin(scene.sun.y) * 57.29577951308232, host.Describe("Pad39A")["sun_elevation"].get<double>(), 0.01);
    EXPECT_GT(scene.triangles.size(), 10000u);
    // The mobile tower hangs from the main tower and is drawn with it.
    std::set<std::string> vessels;
    for (const auto &item : scene.items) vessels.insert(item.vessel);
    EXPECT_EQ(vessels, (std::set<std::string>{"Pad39A", "Pad39A_t2"}));
    EXPECT_EQ(scene.lights.size(), 6u);
    EXPECT_THROW(pictures::GatherScene(host, "nobody"), pictures::PictureError);
}

// The picture is drawn a band of rows at a time: any band height gives the
// picture (and the items under its pixels) of the whole picture drawn at
// once, whatever crosses the bands' edges (triangles, the floodlights'
// marks and beams, the ground's edge, a camera inside the pad).
TEST_F(Pictures, BandsOfAnyHeightDrawTheWholePicturesPixels) {
    hostsim::Host host(ZELMAR_ROOT);
    host.LoadScenario(kFixtures + "/PadOpen.scn");
    const pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
    const struct {
        const char *view;
        int width, height, supersample;
    } cases[] = {{"iso", 203, 131, 2},  {"side", 160, 97, 2},  {"top", 150, 100, 3},
                 {"front", 64, 33, 1},  {"0,30,-60:0,0,1", 180, 120, 2}, {"0,1,0:0,1,0.1", 90, 70, 2},
                 {"40,2,40:-1,0.05,-1", 121, 81, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        pictures::RenderOptions whole;
        whole.width = c.width, whole.height = c.height, whole.supersample = c.supersample, whole.bandRows = 0;
        whole.rocketHeight = 60;
        const pictures::View view = *pictures::View::Parse(c.view);
        const pictures::Rendering expected = pictures::Render(scene, view, whole);
        std::set<pictures::Rgb> colours(expected.image.pixels.begin(), expected.image.pixels.end());
        ASSERT_GT(colours.size(), 20u);  // a picture, not a blank
        for (int rows : {1, 2, 7, 8, c.height - 1, c.height + 5}) {
            SCOPED_TRACE(rows);
            pictures::RenderOptions banded = whole;
            banded.bandRows = rows;
            const pictures::Rendering r = pictures::Render(scene, view, banded);
            EXPECT_EQ(r.image.pixels, expected.image.pixels);
            EXPECT_EQ(r.items, expected.items);
        }
    }
}

// What the render options change, each against the same picture without it:
// the exposure brightens the lit pixels and nothing else; the rocket marker
// stands at the launch point and covers only what it hides; the caption
// changes only the top left corner.
TEST_F(Pictures, RenderOptionsChangeOnlyWhatTheyName) {
    hostsim::Host host(ZELMAR_ROOT);
    host.LoadScenario(kFixtures + "/PadOpen.scn");
    const pictures::Scene scene = pictures::GatherScene(host, "Pad39A");
    const pictures::View front = *pictures::View::Parse("front");
    pictures::RenderOptions plain;
    plain.width = 400, plain.height = 300;
    plain.lightMarks = false;
    const pictures::Rendering base = pictures::Render(scene, front, plain);
    auto luma = [](pictures::Rgb c) { return ((c >> 16) & 0xFF) * 0.3 + ((c >> 8) & 0xFF) * 0.59 + (c & 0xFF) * 0.11; };
    const int w = base.image.width, h = base.image.height;

    pictures::RenderOptions bright = plain;
    ASSERT_TRUE(pictures::ParseRenderOption("exposure=1.5", bright));
    const pictures::Rendering lit = pictures::Render(scene, front, bright);
    int brighter = 0, meshPixels = 0, skyChanged = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const pictures::Rgb a = base.image.pixels[i], b = lit.image.pixels[i];
            if (base.items[i] >= 0) {
                ++meshPixels;
                if (luma(b) > luma(a)) ++brighter;
            } else if (y < h / 10 && a != b) {
                ++skyChanged;  // the top rows of the front view are sky
            }
        }
    ASSERT_GT(meshPixels, 1000);
    EXPECT_GE(brighter, meshPixels * 9 / 10);
    EXPECT_EQ(skyChanged, 0);

    pictures::RenderOptions rocket = plain;
    ASSERT_TRUE(pictures::ParseRenderOption("rocket=56", rocket));
    const pictures::Rendering marked = pictures::Render(scene, front, rocket);
    // Seen from the front, the column stands over x = 0: every changed pixel
    // lies within the column's width around the launch point's picture column.
    int changed = 0, outside = 0, minX = w, maxX = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked.image.At(x, y) != base.image.At(x, y)) {
                ++changed;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
    EXPECT_GT(changed, 200);
    const double metres = maxX - minX + 1;  // the column's width in pixels
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked.image.At(x, y) != base.image.At(x, y) && (x < minX || x > maxX)) ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_LT(metres, w / 4.0);

    pictures::RenderOptions captioned = plain;
    ASSERT_TRUE(pictures::ParseRenderOption("label=Platforms_open", captioned));
    EXPECT_EQ(captioned.label, "Platforms open");
    const pictures::Rendering labelled = pictures::Render(scene, front, captioned);
    int inCorner = 0, elsewhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (labelled.image.At(x, y) != base.image.At(x, y)) (x < w / 2 && y < h / 5 ? inCorner : elsewhere)++;
    EXPECT_GT(inCorner, 100);
    EXPECT_EQ(elsewhere, 0);

    // Values out of range and unknown keys are refused.
    pictures::RenderOptions scratch;
    for (const char *bad : {"exposure=0", "exposure=11", "exposure=abc", "rocket=0.5", "rocket=", "label=", "glow=1"})
        EXPECT_FALSE(pictures::ParseRenderOption(bad, scratch)) << bad;
}

struct Move {
    const char *name;
    std::vector<std::string> commands;  // before the move starts at t = 0
    double from, to;
    // The worked figures: cruise speed reached, slowing starts, approach speed reached, arrival.
    double cruiseT, cruisePos, slowT, slowPos, approachT, approachPos, arriveT;
};

TEST_F(Pictures, TimelineOfARailMoveHoldsTheWorkedFigures) {
    const Move moves[] = {
        {"0 to 300 m", {"family Pad39A_t2 CommandEx 1 13", "run 220"}, 0, 300, 17.5, 15.3, 169.9, 282.0, 186.4, 297.3,
         213.6},
        // Placed at 300 m at once, then driven to the farthest station.
        {"300 to 410 m", {"family Pad39A_t2 CommandEx 0 13", "family Pad39A_t2 CommandEx 1 14", "run 110"}, 300, 410,
         17.5, 315.3, 61.3, 392.0, 77.8, 407.3, 105.1},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        std::string csv = Path("rail.csv");
        std::vector<std::string> args{kFixtures + "/PadClosed.scn", "--dt", "0.02", "--timeline", csv, "-q"};
        for (const auto &c : m.commands) args.insert(args.end(), {"-c", c});
        Result r = Hostsim(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        pictures::Timeline t = pictures::ReadCsvFile(csv);
        const int time = t.Column("t_s"), pos = t.Column("Pad39A_t2.rail_pos_m"),
                  target = t.Column("Pad39A_t2.rail_target_m"), speed = t.Column("Pad39A_t2.rail_speed_mps");
        ASSERT_EQ(time, 0);
        ASSERT_GE(pos, 0);
        ASSERT_GE(target, 0);
        ASSERT_GE(speed, 0);
        ASSERT_GT(t.rows.size(), 5000u);
        // The first row is the state after the load, before any command.
        EXPECT_EQ(t.rows.front()[pos], 0.0);
        EXPECT_EQ(t.rows.front()[speed], 0.0);

        // Row by row, as a reader of the file finds the phases of the motion law.
        const std::vector<double> *cruise = nullptr, *slow = nullptr, *approach = nullptr, *arrive = nullptr;
        double last = m.from;
        for (std::size_t i = 1; i < t.rows.size(); ++i) {
            const std::vector<double> &row = t.rows[i];
            EXPECT_EQ(row[target], m.to);
            EXPECT_LE(std::fabs(row[speed]), 1.75 + 1e-9);
            EXPECT_GE(row[pos], last - 1e-12);  // never back
            last = row[pos];
            if (!cruise && std::fabs(row[speed] - 1.75) < 1e-9) cruise = &row;
            if (cruise && !slow && row[speed] < 1.75 - 1e-9) slow = &row;
            if (slow && !approach && std::fabs(row[speed] - 0.1) < 1e-9) approach = &row;
            if (approach && !arrive && row[speed] == 0.0) arrive = &row;
        }
        ASSERT_TRUE(cruise && slow && approach && arrive);
        EXPECT_NEAR((*cruise)[time], m.cruiseT, 0.05);
        EXPECT_NEAR((*cruise)[pos], m.cruisePos, 0.05);
        EXPECT_NEAR((*slow)[time], m.slowT, 0.05);
        EXPECT_NEAR((*slow)[pos], m.slowPos, 0.2);  // "about" in the figures
        EXPECT_NEAR((*approach)[time], m.approachT, 0.05);
        EXPECT_NEAR((*approach)[pos], m.approachPos, 0.05);
        EXPECT_NEAR((*arrive)[time], m.arriveT, 0.05);
        EXPECT_EQ((*arrive)[pos], m.to);  // set exactly onto the station
        EXPECT_EQ(t.rows.back()[pos], m.to);
        EXPECT_EQ(t.rows.back()[speed], 0.0);

        // The events a plot marks are the same moments.
        std::vector<pictures::TimelineEvent> events = pictures::FindEvents(t);
        std::vector<std::pair<std::string, double>> rail;
        for (const auto &e : events)
            if (e.column == "Pad39A_t2.rail_speed_mps") rail.emplace_back(e.what, e.t);
        ASSERT_EQ(rail.size(), 4u);
        EXPECT_EQ(rail[0].first, "cruise 1.75 m/s");
        EXPECT_DOUBLE_EQ(rail[0].second, (*cruise)[time]);
        EXPECT_EQ(rail[1].first, "slowing");
        EXPECT_DOUBLE_EQ(rail[1].second, (*slow)[time]);
        EXPECT_EQ(rail[2].first, "approach 0.1 m/s");
        EXPECT_DOUBLE_EQ(rail[2].second, (*approach)[time]);
        EXPECT_EQ(rail[3].first, "arrived at " + std::string(m.to == 300 ? "300" : "410") + " m");
        EXPECT_DOUBLE_EQ(rail[3].second, (*arrive)[time]);
    }
}

// A scenario of n pads (main towers whose mobile towers they make), 0.01
// degrees apart.
std::string PadsScenario(int n) {
    std::ostringstream s;
    s << "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.65\nEND_ENVIRONMENT\n\nBEGIN_SHIPS\n";
    for (int i = 0; i < n; ++i) {
        char pos[64];
        std::snprintf(pos, sizeof pos, "%.7f %.7f", -80.6041 + 0.01 * (i % 20), 28.6082 + 0.01 * (i / 20));
        s << "Pad" << i << ":Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS " << pos
          << "\n  HEADING 90.00\n  LIGHTS 1\nEND\n";
    }
    s << "END_SHIPS\n";
    return s.str();
}

// Sampling costs each pad its own look: the recorder asks each mobile tower's
// module for its own lines once per row (its target and saved speed are its
// alone) and saves nothing else, so a row of n pads costs n saves, not the
// whole scenario's 2n for each of the n towers. The rows hold the mobile
// towers' loaded state, as a save of the scenario tells it.
TEST_F(Pictures, TimelineSamplingSavesEachMobileTowerOnceAndNothingElse) {
    for (int pads : {1, 7, 40}) {
        SCOPED_TRACE(pads);
        std::string scn = Path("pads.scn");
        std::ofstream(scn) << PadsScenario(pads);
        hostsim::Host host(ZELMAR_ROOT);
        host.LoadScenario(scn);
        ASSERT_EQ(host.VesselNames().size(), 2u * pads);
        pictures::TimelineRecorder recorder(host);
        const int rows = 5;
        const std::uint64_t before = host.SaveStateCalls();
        for (int i = 0; i < rows; ++i) {
            host.Step(0.02);
            recorder.Sample();
        }
        EXPECT_EQ(host.SaveStateCalls() - before, static_cast<std::uint64_t>(rows * pads));
        const pictures::Timeline &t = recorder.Data();
        ASSERT_EQ(t.rows.size(), 1u + rows);
        const int last = pads - 1;
        const int target = t.Column("Pad" + std::to_string(last) + "_t2.rail_target_m");
        const int pos = t.Column("Pad" + std::to_string(last) + "_t2.rail_pos_m");
        ASSERT_GE(target, 0);
        ASSERT_GE(pos, 0);
        EXPECT_EQ(t.rows.back()[target], 0.0);
        EXPECT_EQ(t.rows.back()[pos], 0.0);
    }
}

// A new station given on the way: the drive slows, stands for a step away
// from every station and turns round. The summary (in either words) and the
// plot's marks call it a turn-round, found where the rows show it, and keep
// "arrived" for the station it then reaches.
TEST_F(Pictures, AReversalIsATurnRoundNotAnArrival) {
    const std::string csv = Path("turn.csv");
    std::vector<std::string> args{kFixtures + "/PadClosed.scn", "--dt", "0.1", "--timeline", csv,
                                  "-c", "family Pad39A_t2 CommandEx 1 13", "-c", "run 100",
                                  "-c", "family Pad39A_t2 CommandEx 1 12", "-c", "run 200"};
    Result readable = Hostsim(args);
    args.push_back("--host-words");
    Result generic = Hostsim(args);
    ASSERT_EQ(generic.exit, 0) << generic.err;
    ASSERT_EQ(readable.exit, 0) << readable.err;

    pictures::Timeline t = pictures::ReadCsvFile(csv);
    const int pos = t.Column("Pad39A_t2.rail_pos_m"), speed = t.Column("Pad39A_t2.rail_speed_mps");
    ASSERT_GE(pos, 0);
    ASSERT_GE(speed, 0);
    // Where the rows turn: the farthest place reached.
    std::size_t turn = 0;
    for (std::size_t i = 1; i < t.rows.size(); ++i)
        if (t.rows[i][pos] > t.rows[turn][pos]) turn = i;
    const double turnT = t.rows[turn][0], turnPos = t.rows[turn][pos];
    ASSERT_GT(turnPos, 100.0);
    ASSERT_LT(turnPos, 290.0);

    char place[64];
    std::snprintf(place, sizeof place, "%.1f m", turnPos);
    EXPECT_THAT(readable.out, HasSubstr(std::string("Pad39A: mobile tower turned round at ") + place));
    EXPECT_THAT(readable.out, HasSubstr("Pad39A: mobile tower at service position (0 m)"));
    EXPECT_THAT(readable.out, Not(HasSubstr(std::string("mobile tower at ") + place)));
    EXPECT_THAT(generic.out, HasSubstr("Pad39A: attachment TWR2 turned round at (0, 0, "));
    EXPECT_THAT(generic.out, HasSubstr("Pad39A: attachment TWR2 at (0, 0, 0)"));

    std::vector<std::pair<std::string, double>> rail;
    for (const auto &e : pictures::FindEvents(t))
        if (e.column == "Pad39A_t2.rail_speed_mps") rail.emplace_back(e.what, e.t);
    int turns = 0, arrivals = 0;
    for (const auto &[what, when] : rail) {
        if (what == "turned round") {
            ++turns;
            EXPECT_NEAR(when, turnT, 0.25);
        }
        if (what.rfind("arrived", 0) == 0) {
            ++arrivals;
            EXPECT_EQ(what, "arrived at 0 m");
        }
        if (what.rfind("approach", 0) == 0) EXPECT_GT(when, turnT);  // only near the station it reaches
    }
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(Pictures, TimelineRecordsPlatformsLightsAndTheSun) {
    std::string csv = Path("t.csv");
    Result r = Hostsim({kFixtures + "/PadClosed.scn", "--dt", "0.5", "--timeline", csv, "-q", "-c",
                        "family Pad39A Command 8", "-c", "run 30"});
    ASSERT_EQ(r.exit, 0) << r.err;
    pictures::Timeline t = pictures::ReadCsvFile(csv);
    EXPECT_EQ(t.columns,
              (std::vector<std::string>{"t_s", "Pad39A.platform1", "Pad39A.platform2", "Pad39A.platform3",
                                        "Pad39A.lights_on", "Pad39A_t2.platforms", "Pad39A_t2.rail_pos_m",
                                        "Pad39A_t2.rail_target_m", "Pad39A_t2.rail_speed_mps", "sun_elevation_deg"}));
    ASSERT_EQ(t.rows.size(), 61u);  // the start and 60 steps
    EXPECT_EQ(t.rows.front()[1], 0.0);
    EXPECT_EQ(t.rows.back()[1], 1.0);
    EXPECT_EQ(t.rows.back()[2], 0.0);
    EXPECT_EQ(t.rows.back()[4], 0.0);  // noon: the lights stay off
    EXPECT_GT(t.rows.back()[9], 45.0);
    EXPECT_GT(std::fabs(t.rows.back()[9] - t.rows.front()[9]), 0.01);  // the Sun moves on over the half minute
    bool opened = false;
    for (const auto &e : pictures::FindEvents(t)) opened = opened || e.what == "platform1 open";
    EXPECT_TRUE(opened);
}

// What the pictures write reads back (through cairo's reader) as the very
// pixels they were given, for pictures of every small shape and of the
// demo's size, plain and busy.
TEST_F(Pictures, PngFilesReadBackPixelForPixel) {
    struct Case {
        int w, h;
        bool noise;
    } cases[] = {{1, 1, false}, {1, 7, true}, {7, 1, true}, {3, 2, true}, {255, 3, true}, {1200, 800, false},
                 {1200, 800, true}};
    std::mt19937 bits(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        pictures::Image image(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                image.At(x, y) = 0xFF000000u | (c.noise ? bits() & 0xFFFFFFu
                                                        : (static_cast<pictures::Rgb>(x * 255 / c.w) << 16) |
                                                              (static_cast<pictures::Rgb>(y * 255 / c.h) << 8) | 0x40);
        const std::string path = Path("p.png");
        pictures::WritePng(image, path);
        pictures::Image back = pictures::ReadPng(path);
        ASSERT_EQ(back.width, c.w);
        ASSERT_EQ(back.height, c.h);
        EXPECT_TRUE(back.pixels == image.pixels);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, pictures::EncodePng(image));
    }
    EXPECT_THROW(pictures::WritePng(pictures::Image(2, 2), Path("no/such/folder/p.png")), pictures::PictureError);
}

TEST(TimelineCsv, ReadsBackWhatItWroteAndNamesTheFaultyLine) {
    pictures::Timeline t;
    t.columns = {"t_s", "a", "b"};
    t.rows = {{0, 0.1, 1.0 / 3}, {0.02, 1e-300, -2.5}, {0.04, std::nan(""), 300}};
    std::stringstream s;
    pictures::WriteCsv(t, s);
    pictures::Timeline back = pictures::ReadCsv(s, "t.csv");
    EXPECT_EQ(back.columns, t.columns);
    ASSERT_EQ(back.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            if (std::isnan(t.rows[i][k])) EXPECT_TRUE(std::isnan(back.rows[i][k]));
            else EXPECT_EQ(back.rows[i][k], t.rows[i][k]) << i << "," << k;  // exactly

    const struct {
        const char *text, *fault;
    } bad[] = {
        {"t_s,a\n0,1\n0.1\n", "t.csv:3: 1 values for 2 columns"},
        {"t_s,a\n0,x\n", "t.csv:2: 'x' is not a number"},
        {"time,a\n0,1\n", "t.csv:1: the first column is not t_s"},
        {"", "t.csv: no header line"},
    };
    for (const auto &b : bad) {
        std::stringstream in(b.text);
        try {
            pictures::ReadCsv(in, "t.csv");
            ADD_FAILURE() << b.text;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), b.fault);
        }
    }
}

TEST(DialogPicture, DialogUnitsBecomePixelsAsWindowsComputesThem) {
    // MulDiv rounds half away from zero.
    EXPECT_EQ(pictures::MulDiv(209, 6, 4), 314);  // 313.5
    EXPECT_EQ(pictures::MulDiv(119, 13, 8), 193);  // 193.375
    EXPECT_EQ(pictures::MulDiv(-3, 6, 4), -5);  // -4.5
    EXPECT_EQ(pictures::MulDiv(12, 13, 8), 20);  // 19.5
    pictures::BaseUnits bu = pictures::BaseUnitsOf("MS Sans Serif", 8);
    EXPECT_EQ(bu.x, 6);
    EXPECT_EQ(bu.y, 13);

    // A radio button's check shows inside its own rectangle and nowhere else.
    pictures::DialogLayout layout;
    layout.caption = "Test";
    layout.cx = 100;
    layout.cy = 40;
    pictures::DialogControl radio;
    radio.kind = "radio";
    radio.text = "launch position";
    radio.x = 10, radio.y = 10, radio.cx = 80, radio.cy = 10;
    layout.controls = {radio};
    pictures::Image off = pictures::DrawDialog(layout);
    layout.controls[0].checked = true;
    pictures::Image on = pictures::DrawDialog(layout);
    // The window: the client area in pixels, a 3-pixel frame and a 16-pixel caption.
    EXPECT_EQ(off.width, 150 + 6);
    EXPECT_EQ(off.height, 65 + 3 + 16 + 3);
    int x0 = 3 + 15, y0 = 3 + 16 + 16, x1 = x0 + 120, y1 = y0 + 16;  // the radio's pixels
    int inside = 0, outside = 0;
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x)
            if (off.At(x, y) != on.At(x, y)) ++(x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside);
    EXPECT_GT(inside, 4);
    EXPECT_EQ(outside, 0);
}

TEST_F(Pictures, HostsimDrawsTheDialogAndTheEditorPages) {
    Result r = Hostsim({kFixtures + "/PadClosed.scn", "-q", "-c", "step 1", "-c", "click Pad39A 1019", "-c",
                        "dialog Pad39A --png dialog.png", "-c", "editor Pad39A", "-c", "page Main tower", "-c",
                        "show --png main.png", "-c", "page Mobile tower", "-c", "show --png mobile.png"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The control dialog, template 166: 209 x 119 dialog units in MS Sans Serif 8,
    // with its frame and tool window caption.
    pictures::Image dialog = pictures::ReadPng(Path("dialog.png"));
    EXPECT_EQ(dialog.width, pictures::MulDiv(209, 6, 4) + 6);
    EXPECT_EQ(dialog.height, pictures::MulDiv(119, 13, 8) + 22);
    // The editor pages, templates 174 and 175: 263 x 235 units, no frame.
    for (const char *page : {"main.png", "mobile.png"}) {
        pictures::Image p = pictures::ReadPng(Path(page));
        EXPECT_EQ(p.width, pictures::MulDiv(263, 6, 4)) << page;
        EXPECT_EQ(p.height, pictures::MulDiv(235, 13, 8)) << page;
    }
    // The picture shows the state: the checked radio button is drawn.
    Result before = Hostsim({kFixtures + "/PadClosed.scn", "-q", "-c", "step 1", "-c", "dialog Pad39A --png d0.png"});
    ASSERT_EQ(before.exit, 0) << before.err;
    pictures::Image unchecked = pictures::ReadPng(Path("d0.png"));
    ASSERT_EQ(unchecked.pixels.size(), dialog.pixels.size());
    EXPECT_NE(unchecked.pixels, dialog.pixels);
}

TEST_F(Pictures, HostsimChecksPictureArgumentsBeforeTheRun) {
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"-c", "render Pad39A a.png sideways"}, "'sideways' is neither a view"},
        {{"-c", "render Pad39A a.png 10x10"}, "'10x10' is neither a view"},
        {{"-c", "render Pad39A a.png 640x480 side"}, "the view comes before the size"},
        {{"-c", "render Pad39A nowhere/a.png"}, "nowhere"},
        {{"-c", "plot a.csv a.gif"}, "'a.gif' ends neither in .png nor in .svg"},
        {{"-c", "dialog Pad39A --svg a.svg"}, "expected --png FILE, got '--svg'"},
        {{"-c", "dialog Pad39A --png"}, "--png needs one FILE"},
        {{"-c", "show --png a.png b"}, "--png needs one FILE"},
        {{"--plot", "a.jpg"}, "--plot: 'a.jpg' ends neither in .png nor in .svg"},
        {{"--timeline", "t.csv", "--report", "t.csv"}, "name the same file"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{kFixtures + "/PadClosed.scn"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Hostsim(args);
        EXPECT_EQ(r.exit, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_TRUE(fs::is_empty(dir)) << c.message;  // nothing ran, nothing was written
    }
    // A vessel with no open dialog to draw: the run fails and writes nothing.
    Result r = Hostsim({kFixtures + "/PadClosed.scn", "--timeline", "t.csv", "-c", "dialog Pad39A --png d.png"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_THAT(r.err, HasSubstr("has no open dialog to draw"));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Pictures, PictureOutputsLeaveTheTraceTheSaveAndTheLogAsTheyWere) {
    // The recorder reads the towers' saved state after every step and the
    // report renders and draws: none of it may show as a call of module code.
    const std::string demo = std::string(ZELMAR_ROOT) + "/Scenarios/Zelmar/Demo.hsim";
    Result plain = Hostsim({"Zelmar/Demo", "--script", demo, "-q", "--trace", "a.jsonl", "--save", "a.scn", "--log",
                            "a.log"});
    ASSERT_EQ(plain.exit, 0) << plain.err;
    Result pictured = Hostsim({"Zelmar/Demo", "--script", demo, "-q", "--trace", "b.jsonl", "--save", "b.scn", "--log",
                               "b.log", "--timeline", "b.csv", "--plot", "b.svg", "--report", "b.html"});
    ASSERT_EQ(pictured.exit, 0) << pictured.err;
    auto read = [&](const std::string &name) {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_GT(read("a.jsonl").size(), 1000u);
    EXPECT_EQ(read("a.jsonl"), read("b.jsonl"));
    EXPECT_EQ(read("a.scn"), read("b.scn"));
    EXPECT_EQ(read("a.log"), read("b.log"));
    EXPECT_EQ(plain.out, pictured.out);
    EXPECT_THAT(read("b.svg"), HasSubstr("<svg"));
    // The report holds the summary hostsim prints at the end, in the page's text.
    Result loud = Hostsim({"Zelmar/Demo", "--script", demo, "--report", "c.html"});
    ASSERT_EQ(loud.exit, 0) << loud.err;
    std::string summary = loud.out.substr(loud.out.find("Summary\n"));
    std::string escaped;
    for (char c : summary)
        escaped += c == '"' ? "&quot;" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    EXPECT_THAT(read("c.html"), HasSubstr("<pre id=\"summary\">" + escaped + "</pre>"));
}

TEST_F(Pictures, ReportShowsTheControlDialogAsItLastStoodOpen) {
    auto read = [&](const std::string &name) {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // Opened on the first step, closed after the third: seen open after steps 1 to 3.
    Result closed = Hostsim({kFixtures + "/PadClosed.scn", "-q", "--dt", "0.5", "-c", "step 3", "-c", "close Pad39A",
                             "-c", "step 2", "--report", "a.html"});
    ASSERT_EQ(closed.exit, 0) << closed.err;
    std::string a = read("a.html");
    EXPECT_THAT(a, HasSubstr("<img id=\"dialog\""));
    EXPECT_THAT(a, HasSubstr("as it last stood open, at t = 1.50 s."));
    EXPECT_THAT(a, HasSubstr("<img id=\"render-start\""));
    EXPECT_THAT(a, HasSubstr("<img id=\"render-end\""));
    EXPECT_THAT(a, HasSubstr("<img id=\"timeline\""));
    // No step, no dialog: the page goes without it.
    Result none = Hostsim({kFixtures + "/PadClosed.scn", "-q", "--report", "b.html"});
    ASSERT_EQ(none.exit, 0) << none.err;
    std::string b = read("b.html");
    EXPECT_THAT(b, HasSubstr("<img id=\"render-end\""));
    EXPECT_EQ(b.find("id=\"dialog\""), std::string::npos);
}

// Scenes no mesh should make, drawn from cameras no one would choose: each
// draws within its picture, and what cannot be a place adds nothing.
TEST(Render, OddScenesDrawOnlyWhatHasAPlace) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    auto box = [](pictures::Scene &s) {
        s.boxMin = s.fitMin = _V(-1, 0, -1);
        s.boxMax = s.fitMax = _V(1, 2, 1);
    };
    pictures::Scene clean;
    clean.items.push_back({"F1", 0, 0, "f"});
    clean.triangles.push_back({{_V(-1, 0, 0), _V(1, 0, 0), _V(0, 2, 0)}, 0.7, 0.6, 0.5, 0});
    box(clean);
    pictures::RenderOptions options;
    options.width = 120;
    options.height = 90;
    const struct {
        const char *what;
        std::vector<pictures::Triangle> added;
        bool nothing;  // adds nothing to the picture (else: drawn, the picture's size kept)
    } cases[] = {
        {"a NaN vertex", {{{_V(nan, 0, 0), _V(1, 0, 0), _V(0, 1, 0)}, 0.7, 0.6, 0.5, 0}}, true},
        {"an infinite vertex", {{{_V(inf, 0, 0), _V(1, 0, 0), _V(0, 1, 0)}, 0.7, 0.6, 0.5, 0}}, true},
        {"vertices of 1e300", {{{_V(1e300, 1e300, 0), _V(-1e300, 1e300, 0), _V(0, -1e300, 1e300)}, 0.7, 0.6, 0.5, 0}},
         false},
    };
    for (const char *view : {"iso", "side", "0,1,-6:0,0,1", "0,1,-1e6:0,0,1"}) {
        pictures::Rendering expected = pictures::Render(clean, *pictures::View::Parse(view), options);
        for (const auto &c : cases) {
            pictures::Scene odd = clean;
            odd.triangles.insert(odd.triangles.end(), c.added.begin(), c.added.end());
            pictures::Rendering got = pictures::Render(odd, *pictures::View::Parse(view), options);
            ASSERT_EQ(got.image.pixels.size(), expected.image.pixels.size()) << c.what << " " << view;
            if (c.nothing) EXPECT_EQ(got.image.pixels, expected.image.pixels) << c.what << " " << view;
        }
    }
    // Triangles of 1e30 around a camera inside them, a colour and a Sun of NaN.
    pictures::Scene inside = clean;
    inside.triangles.push_back({{_V(-1e30, -1e30, 10), _V(1e30, -1e30, 10), _V(0, 1e30, 10)}, nan, 0.5, 0.5, 0});
    inside.sun = _V(nan, nan, nan);
    inside.sunElevationDeg = nan;
    pictures::Rendering r = pictures::Render(inside, *pictures::View::Parse("0,1,0:0,0,1"), options);
    EXPECT_EQ(r.items[45 * 120 + 60], 0);  // the picture's middle shows the triangle in front
}

// A lit floodlight's beam whose far end projects near the image plane, as
// seen from a camera almost on the beam: the part inside the picture is
// drawn, and the drawing costs what the picture shows.
TEST(Render, BeamsEndingNearTheImagePlaneAreDrawnWhereTheyShow) {
    const pictures::Rgb beam = pictures::MakeRgb(1.0, 0.93, 0.55);
    pictures::RenderOptions options;
    options.width = 200;
    options.height = 150;
    options.supersample = 1;
    const struct {
        double offset;  // of the light from the camera's axis [m]
        bool shows;
    } cases[] = {{2, true}, {-3, true}, {1e8, false}, {1e15, false}};
    for (const auto &c : cases) {
        pictures::Scene scene;
        scene.lights.push_back({_V(c.offset, 0, 0), _V(0, 0, -1), true});
        pictures::Rendering r = pictures::Render(scene, *pictures::View::Parse("0,0,-14.15:0,0,1"), options);
        std::size_t lit = std::count(r.image.pixels.begin(), r.image.pixels.end(), beam);
        EXPECT_EQ(lit > 0, c.shows) << c.offset;
        if (c.shows) EXPECT_GT(lit, 30u) << c.offset;  // from the mark to the picture's edge
    }
}

TEST_F(Pictures, RenderCommandWritesThePictureOnlyWhenTheRunSucceeds) {
    Result ok = Hostsim({kFixtures + "/PadOpen.scn", "-q", "-c", "render Pad39A pad.png top 320x200"});
    ASSERT_EQ(ok.exit, 0) << ok.err;
    pictures::Image pad = pictures::ReadPng(Path("pad.png"));
    EXPECT_EQ(pad.width, 320);
    EXPECT_EQ(pad.height, 200);
    std::set<pictures::Rgb> colours(pad.pixels.begin(), pad.pixels.end());
    EXPECT_GT(colours.size(), 20u);
    fs::remove(Path("pad.png"));
    Result failed = Hostsim({kFixtures + "/PadOpen.scn", "-q", "-c", "render Pad39A pad.png", "-c", "focus nobody"});
    EXPECT_EQ(failed.exit, 1);
    EXPECT_FALSE(fs::exists(Path("pad.png")));
}

// With several pads the plot's words keep apart: a legend covers no panel
// title and no other legend entry and stays in the picture, and the event
// labels, many of them right at the start, never lie on one another. The
// boxes are the ones the plot is drawn with.
TEST(PlotLayout, WordsOfSeveralPadsKeepApart) {
    struct Case {
        std::vector<std::string> pads;
        int width;
    } cases[] = {
        {{"Pad39A", "Pad39B"}, 1200},
        {{"Pad39A", "Pad39B", "Pad40"}, 1200},
        {{"LaunchComplexNorth", "LaunchComplexSouth"}, 900},
        {{"Pad1", "Pad2", "Pad3", "Pad4"}, 640},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pads.size());
        SCOPED_TRACE(c.width);
        pictures::Timeline t;
        t.columns = {"t_s"};
        for (const auto &pad : c.pads)
            for (const char *col : {".platform1", ".platform2", ".platform3", ".lights_on"}) t.columns.push_back(pad + col);
        for (const auto &pad : c.pads)
            for (const char *col : {".platforms", ".rail_pos_m", ".rail_target_m", ".rail_speed_mps"})
                t.columns.push_back(pad + "_t2" + col);
        t.columns.push_back("sun_elevation_deg");
        // Every platform of every pad opens within the first few tenths of a
        // second, the lights come on, the rails drive out at 1.75 m/s.
        for (int i = 0; i <= 2000; ++i) {
            const double time = i * 0.02;
            std::vector<double> row{time};
            for (std::size_t k = 0; k < c.pads.size(); ++k)
                for (int p = 0; p < 4; ++p) {
                    double opens = 0.02 * (1 + p + 4 * k);
                    row.push_back(p == 3 ? (time >= opens ? 6 : 0) : std::clamp((time - opens) / 0.1, 0.0, 1.0));
                }
            for (std::size_t k = 0; k < c.pads.size(); ++k) {
                double pos = std::min(300.0, std::max(0.0, time - 0.04 * k) * 1.75);
                bool moving = pos > 0 && pos < 300;
                row.insert(row.end(), {std::clamp(time / 0.2, 0.0, 1.0), pos, 300, moving ? 1.75 : 0});
            }
            row.push_back(10);
            t.rows.push_back(row);
        }
        ASSERT_GT(pictures::FindEvents(t).size(), 4 * c.pads.size());
        pictures::PlotOptions options;
        options.width = c.width;
        options.title = "Timeline";
        const pictures::PlotLayout layout = pictures::LayoutOfPlot(t, options);
        ASSERT_EQ(layout.panels.size(), 3u);
        auto overlap = [](const pictures::PlotBox &a, const pictures::PlotBox &b) {
            return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
        };
        std::size_t labels = 0;
        for (const auto &panel : layout.panels) {
            SCOPED_TRACE(panel.title.text);
            ASSERT_FALSE(panel.legend.empty());
            for (std::size_t i = 0; i < panel.legend.size(); ++i) {
                const auto &l = panel.legend[i];
                SCOPED_TRACE(l.text);
                EXPECT_GE(l.x0, 0);
                EXPECT_LE(l.x1, c.width);
                EXPECT_GE(l.x0, panel.frame.x0) << "not out on the left";
                for (const auto &other : layout.panels) EXPECT_FALSE(overlap(l, other.title)) << other.title.text;
                for (std::size_t j = i + 1; j < panel.legend.size(); ++j)
                    EXPECT_FALSE(overlap(l, panel.legend[j])) << panel.legend[j].text;
            }
            for (std::size_t i = 0; i < panel.eventLabels.size(); ++i) {
                const auto &a = panel.eventLabels[i];
                EXPECT_GE(a.x0, panel.frame.x0);
                for (std::size_t j = i + 1; j < panel.eventLabels.size(); ++j)
                    EXPECT_FALSE(overlap(a, panel.eventLabels[j])) << a.text << " / " << panel.eventLabels[j].text;
            }
            labels += panel.eventLabels.size();
        }
        EXPECT_GT(labels, 0u) << "the events are labelled";
    }
}

}  // namespace
