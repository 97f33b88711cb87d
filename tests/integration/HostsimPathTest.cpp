// The user's path through the built hostsim executable: the bundled demo run
// with its script, saved and traced; the saved file run again by a second
// hostsim, which shows the towers where the first one left them; and the
// trace of the whole demo as the documented JSON Lines.
#include "ScenarioText.h"
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace integration {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::Quote;

const std::string kRoot = ZELMAR_ROOT;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

json Attachment(const json &vessel, const std::string &id) {
    for (const json &a : vessel["attachments"])
        if (a["id"] == id) return a;
    return json();
}

// One working folder for the suite: the demo is run once, with its save and
// trace, and the tests read what it left.
class DemoPath : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/integration-hostsim-XXXXXX";
        dir = mkdtemp(pattern);
        demoExit = Run({"Zelmar/Demo", "--script", kRoot + "/Scenarios/Zelmar/Demo.hsim", "--save", "first.scn",
                        "--trace", "demo.jsonl", "--log", "demo.log"},
                       demoOut);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    static std::string Path(const std::string &name) { return dir + "/" + name; }

    // Runs hostsim in the folder; stdout in out, stderr in the log file.
    static int Run(const std::vector<std::string> &args, std::string &out) {
        std::string cmd = "cd " + Quote(dir) + " && " + Quote(kRoot + "/hostsim");
        for (const std::string &a : args) cmd += " " + Quote(a);
        cmd += " >" + Quote(Path(".out")) + " 2>>" + Quote(Path(".err")) + " </dev/null";
        int status = std::system(cmd.c_str());
        out = ReadFile(Path(".out"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string dir, demoOut;
    static int demoExit;
};

std::string DemoPath::dir, DemoPath::demoOut;
int DemoPath::demoExit = -1;

TEST_F(DemoPath, TheSavedDemoRunsOnInASecondHostsim) {
    ASSERT_EQ(demoExit, 0) << ReadFile(Path(".err"));
    EXPECT_THAT(demoOut, HasSubstr("written   demo.jsonl, demo.log, first.scn"));

    std::string out;
    ASSERT_EQ(Run({"first.scn", "-c", "step 1", "-c", "print", "-c", "run 60", "--save", "second.scn"}, out), 0)
        << ReadFile(Path(".err"));
    std::vector<json> printed;
    for (const std::string &line : Lines(out))
        if (!line.empty() && line[0] == '{') printed.push_back(json::parse(line));
    ASSERT_EQ(printed.size(), 2u) << "one line per vessel, and no second mobile tower: " << out;

    // Where the demo left the towers: platforms 1 and 2 open, the mobile
    // tower at the launch position, the lights on after dusk.
    const json &tower = printed[0], &mobile = printed[1];
    EXPECT_EQ(tower["name"], "Pad39A");
    EXPECT_EQ(mobile["name"], "Pad39A_t2");
    EXPECT_EQ(tower["animations"][0]["state"], 1.0);
    EXPECT_EQ(tower["animations"][1]["state"], 1.0);
    EXPECT_EQ(tower["animations"][2]["state"], 0.0);
    json twr2 = Attachment(tower, "TWR2");
    EXPECT_EQ(twr2["attached"], "Pad39A_t2");
    EXPECT_EQ(twr2["position"], json::array({0.0, 0.0, 300.0}));
    EXPECT_EQ(mobile["parent"], "Pad39A");
    ASSERT_LT(tower["sun_elevation"].get<double>(), 3.0);
    for (const json &light : tower["lights"]) EXPECT_EQ(light["active"], true);
    EXPECT_THAT(out, HasSubstr("vessels   Pad39A (Zelmar\\ZelmarGRVKtower1), Pad39A_t2 (\\Zelmar\\ZelmarGRVKtower2)\n"));
    EXPECT_THAT(out, Not(HasSubstr("created")));

    // A minute later at rest, it saves the towers' lines as the demo did.
    ScnText first = ParseScenario(ReadFile(Path("first.scn"))), second = ParseScenario(ReadFile(Path("second.scn")));
    ASSERT_EQ(second.ShipNames(), first.ShipNames());
    for (const ScnVessel &v : first.ships)
        for (const char *k : {"PLATFORM1", "PLATFORM2", "PLATFORM3", "G_ELEVATION", "LIGHTS", "PLATFORMS", "CURSTATE",
                              "ATTACHED"})
            EXPECT_EQ(second.Ship(v.name)->Values(k), v.Values(k)) << v.name << " " << k;
}

// Every line of the demo's trace is one JSON object with the documented
// fields: "t" (the simulation time, never going back), "vessel" (a vessel of
// the run, or null outside any vessel's code), "call", "args" (an array),
// and "ret" where the call returns something.
TEST_F(DemoPath, TheTraceOfTheDemoIsJsonLinesWithTheDocumentedFields) {
    ASSERT_EQ(demoExit, 0) << ReadFile(Path(".err"));
    std::vector<std::string> lines = Lines(ReadFile(Path("demo.jsonl")));
    ASSERT_GT(lines.size(), 1000u);
    const std::set<std::string> fields{"t", "vessel", "call", "args"}, vessels{"Pad39A", "Pad39A_t2"};
    double lastT = 0.0;
    std::set<std::string> calls;
    json lastTwr2Move;
    for (size_t i = 0; i < lines.size(); ++i) {
        json r;
        ASSERT_NO_THROW(r = json::parse(lines[i])) << "line " << i + 1 << ": " << lines[i];
        ASSERT_TRUE(r.is_object()) << lines[i];
        // Written as json's dump() writes the record it reads as: keys sorted,
        // numbers in that shortest form, nothing in between.
        EXPECT_EQ(r.dump(-1, ' ', false, json::error_handler_t::replace), lines[i]) << "line " << i + 1;
        for (const std::string &f : fields) ASSERT_TRUE(r.contains(f)) << "no " << f << ": " << lines[i];
        for (auto it = r.begin(); it != r.end(); ++it)
            EXPECT_TRUE(fields.count(it.key()) || it.key() == "ret") << it.key() << ": " << lines[i];
        ASSERT_TRUE(r["t"].is_number()) << lines[i];
        EXPECT_GE(r["t"].get<double>(), lastT) << lines[i];
        lastT = r["t"];
        EXPECT_TRUE(r["vessel"].is_null() || (r["vessel"].is_string() && vessels.count(r["vessel"]))) << lines[i];
        ASSERT_TRUE(r["call"].is_string()) << lines[i];
        EXPECT_FALSE(r["call"].get<std::string>().empty()) << lines[i];
        EXPECT_TRUE(r["args"].is_array()) << lines[i];
        calls.insert(r["call"]);
        if (r["call"] == "SetAttachmentParams") lastTwr2Move = r;
    }
    // The last records are the towers' ovcExit at the end of the run.
    double start, end;
    ASSERT_NE(demoOut.find("sim time"), std::string::npos) << demoOut;
    ASSERT_EQ(std::sscanf(demoOut.substr(demoOut.find("sim time")).c_str(), "sim time %lf s to %lf s", &start, &end), 2);
    EXPECT_DOUBLE_EQ(lastT, end);

    // What the demo's summary tells is in the trace too: the mobile tower
    // made and hung, platforms set, lights switched, "TWR2" moved to 300 m.
    for (const char *c : {"oapiCreateVesselEx", "AttachChild", "SetAnimation", "LightEmitter::Activate"})
        EXPECT_TRUE(calls.count(c)) << c;
    ASSERT_FALSE(lastTwr2Move.is_null());
    EXPECT_EQ(lastTwr2Move["vessel"], "Pad39A");
    EXPECT_EQ(lastTwr2Move["args"][0], "TWR2");
    EXPECT_EQ(lastTwr2Move["args"][1], json::array({0.0, 0.0, 300.0}));
    EXPECT_FALSE(lastTwr2Move.contains("ret")) << "SetAttachmentParams returns nothing";
}

}  // namespace
}  // namespace integration
