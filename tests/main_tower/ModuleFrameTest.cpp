// The family frame as both modules carry it: the project configuration file
// that every family vessel reads when it is made, and the modules' build date.
#include "Host.h"
#include "TowerHarness.h"
#include "frame/OverShip.h"

#include "tests/support/CaseName.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char PROJECT_FILE[] = "Vessels\\Zelmar\\ZELMAR project.cfg";

// A family vessel of the test, made on a plain host vessel, showing what its
// construction read.
class Probe : public OverShip {
public:
    Probe(OBJHANDLE h, const char *configFile) : OverShip(h, 1, configFile) {}
    int MeshQuality() const { return meshQuality; }
    int DisplayStageSize() const { return displayStageSize; }
};

VESSELSTATUS2 Landed() {
    VESSELSTATUS2 st;
    std::memset(&st, 0, sizeof st);
    st.version = 2;
    st.status = 1;
    return st;
}

// An install tree of its own with a plain class and, if given, the project file.
class Root {
public:
    explicit Root(const char *projectFile) {
        char pattern[] = "/tmp/zelmar-frame-XXXXXX";
        path = mkdtemp(pattern);
        fs::create_directories(path + "/Config/Vessels/Zelmar");
        fs::create_directories(path + "/Modules");
        std::ofstream(path + "/Config/Plain.cfg") << "ClassName = Plain\n";
        if (projectFile) std::ofstream(path + "/Config/Vessels/Zelmar/ZELMAR project.cfg") << projectFile;
    }
    ~Root() { fs::remove_all(path); }
    std::string path;
};

std::vector<json> Records(const std::string &trace) {
    std::vector<json> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

struct ProjectCase {
    const char *what;
    const char *file;      // the project file's text, or null for none
    bool named;            // the vessel names the project file (else a null path)
    int meshQuality, displayStageSize;
    std::vector<std::string> calls;  // the host calls of the construction, in order
};

class ProjectFile : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectFile, IsReadOnceAtConstructionForItsTwoKeys) {
    const ProjectCase &c = GetParam();
    Root root(c.file);
    hostsim::Host host(root.path);
    std::ostringstream trace;
    OBJHANDLE h = host.CreateVessel("P1", "Plain", Landed());
    ASSERT_NE(h, nullptr);
    host.SetTraceStream(&trace);
    Probe probe(h, c.named ? PROJECT_FILE : nullptr);
    host.SetTraceStream(nullptr);
    EXPECT_EQ(probe.MeshQuality(), c.meshQuality) << c.what;
    EXPECT_EQ(probe.DisplayStageSize(), c.displayStageSize) << c.what;

    std::vector<json> records = Records(trace.str());
    std::vector<std::string> calls;
    for (const json &r : records) calls.push_back(r["call"]);
    EXPECT_EQ(calls, c.calls) << c.what;
    if (!c.named) return;
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0]["args"], json::parse(R"(["Vessels\\Zelmar\\ZELMAR project.cfg", 0, 1])"))
        << "the path under the configuration folder, FILE_IN, CONFIG";
    // A missing file still gives a handle (FILE_IN), which reads as empty.
    const std::string file = c.file ? "Config/Vessels/Zelmar/ZELMAR project.cfg" : "";
    for (const json &r : records) {
        if (r["call"] == "oapiReadItem_int") {
            EXPECT_EQ(r["args"][0], file);
        }
    }
    if (calls.size() >= 3) {
        EXPECT_EQ(records[1]["args"][1], "MESHQUALITY");
        EXPECT_EQ(records[2]["args"][1], "DISPLAY_STAGE_SIZE");
    }
}

const std::vector<std::string> OPEN_READ_CLOSE = {"oapiOpenFile", "oapiReadItem_int", "oapiReadItem_int",
                                                  "oapiCloseFile"};

INSTANTIATE_TEST_SUITE_P(
    Frame, ProjectFile,
    ::testing::Values(
        ProjectCase{"both keys", "MESHQUALITY = 3\nDISPLAY_STAGE_SIZE = 7\n", true, 3, 7, OPEN_READ_CLOSE},
        ProjectCase{"keys in any case and order", "display_stage_size = -2\nmeshquality = 0\n", true, 0, -2,
                    OPEN_READ_CLOSE},
        ProjectCase{"one key missing", "; only one\nMESHQUALITY = 2\n", true, 2, 0, OPEN_READ_CLOSE},
        ProjectCase{"a value that is no number", "MESHQUALITY = high\nDISPLAY_STAGE_SIZE = 4\n", true, 1, 4,
                    OPEN_READ_CLOSE},
        ProjectCase{"no project file", nullptr, true, 1, 0, OPEN_READ_CLOSE},
        ProjectCase{"a null path opens nothing", "MESHQUALITY = 3\n", false, 1, 0, {}}),
    testsupport::ByWhat());

// Each tower, made from a scenario or by its main tower, reads the project
// file under that path.
TEST(ProjectFile, BothTowersReadItWhenMade) {
    towertest::Session s;
    s.Load(towertest::Tower("Pad1"));
    for (const char *vessel : {"Pad1", "Pad1_t2"}) {
        std::vector<json> opened = s.Calls(vessel, "oapiOpenFile");
        ASSERT_EQ(opened.size(), 1u) << vessel;
        EXPECT_EQ(opened[0]["args"], json::array({PROJECT_FILE, 0, 1})) << vessel;
        EXPECT_EQ(opened[0]["ret"], "Config/Vessels/Zelmar/ZELMAR project.cfg") << vessel;
        EXPECT_EQ(s.Calls(vessel, "oapiReadItem_int").size(), 2u) << vessel;
    }
}

// Both modules report the one fixed release date, and the host logs it as
// the build number of each.
TEST(ModuleDate, BothModulesGiveTheReleaseDate) {
    for (const char *module : {"ZelmarGRVKtower.so", "ZelmarGRVKtower2.so"}) {
        std::string path = std::string(ZELMAR_ROOT) + "/Modules/" + module;
        void *lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto date = reinterpret_cast<char *(*)()>(dlsym(lib, "ModuleDate"));
        ASSERT_NE(date, nullptr) << module;
        EXPECT_STREQ(date(), "Aug 18 2020") << module;
        EXPECT_EQ(Date2Int(date()), 200818) << module;
        dlclose(lib);
    }
}

}  // namespace

// A family link answers as FamilyInterfaceOf, with the same host calls, for
// any sequence of vessels: a tower, the same tower again, another tower, a
// vessel of no module, no vessel, a tower deleted, and after being told to
// forget.
TEST(FamilyLink, AnswersAsFamilyInterfaceOfWithTheSameCalls) {
    towertest::Session s;
    s.Load(towertest::Tower("A") + towertest::Tower("B") +
           "Plain:Atlantis\n  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0.00\nEND\n");
    OBJHANDLE a = s.Handle("A"), b = s.Handle("B"), plain = s.Handle("Plain");
    ASSERT_TRUE(a && b && plain);
    FamilyLink link;
    const struct {
        const char *what;
        OBJHANDLE h;
        bool family;
        std::function<void()> before;
    } cases[] = {
        {"a tower", a, true, [] {}},
        {"the same tower again", a, true, [] {}},
        {"another tower", b, true, [] {}},
        {"back to the first", a, true, [] {}},
        {"a vessel of no module", plain, false, [] {}},
        {"no vessel", nullptr, false, [] {}},
        {"the tower again after that", a, true, [] {}},
        {"the tower deleted", a, false, [&] { ASSERT_TRUE(s.host().DeleteVessel("A")); }},
        {"the other after Forget", b, true, [&] { link.Forget(); }},
    };
    for (const auto &c : cases) {
        c.before();
        s.ClearTrace();
        OverShip *got = link.Of(c.h);
        std::vector<json> linkCalls = s.Calls();
        s.ClearTrace();
        OverShip *expected = FamilyInterfaceOf(c.h);
        EXPECT_EQ(got, expected) << c.what;
        EXPECT_EQ(got != nullptr, c.family) << c.what;
        EXPECT_EQ(linkCalls, s.Calls()) << c.what;
    }
}
