// Inputs that once broke a run or a round trip, through the host and the
// modules: each gives a clear message or a sound result, and what is saved
// loads back and saves again the same.
#include "Host.h"

#include "tests/support/CaseName.h"
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// An install tree of the build's modules and data, with a plain class "Box"
// whose mesh has a triangle count no reader can take.
class Root {
public:
    Root() {
        char pattern[] = "/tmp/zelmar-malformed-XXXXXX";
        path = mkdtemp(pattern);
        const fs::path build = ZELMAR_ROOT;
        fs::create_directories(path + "/Modules");
        for (const auto &e : fs::directory_iterator(build / "Modules"))
            fs::create_symlink(e.path(), path + "/Modules/" + e.path().filename().string());
        fs::create_directories(path + "/Config");
        fs::create_symlink(build / "Config/Vessels", path + "/Config/Vessels");
        fs::create_directories(path + "/Meshes");
        fs::create_symlink(build / "Meshes/Zelmar", path + "/Meshes/Zelmar");
        fs::create_directories(path + "/Scenarios");
        std::ofstream(path + "/Config/Box.cfg") << "ClassName = Box\nMeshName = Box\n";
        std::ofstream(path + "/Meshes/Box.msh") << "MSHX1\nGROUPS 1\nGEOM 3 1e18\n";
    }
    ~Root() { fs::remove_all(path); }
    std::string path;
};

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Scenario(const std::string &ships) {
    return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 60754.7083333333\nEND_ENVIRONMENT\n\nBEGIN_SHIPS\n" + ships +
           "END_SHIPS\n";
}

const char PAD[] = "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 90.00\n";

struct Outcome {
    std::string loadError, log, saveError, saved;
};

// Loads the text, runs a paused frame, saves; the log and any message on the way.
Outcome LoadStepSave(const Root &root, const std::string &text, const std::string &file) {
    Outcome o;
    const std::string in = root.path + "/Scenarios/" + file;
    std::ofstream(in, std::ios::binary) << text;
    std::ostringstream log;
    hostsim::Host host(root.path);
    host.SetLogStream(&log);
    try {
        host.LoadScenario(in);
    } catch (const hostsim::Error &e) {
        o.loadError = e.what();
        return o;
    }
    host.Step(0.0);  // a paused frame: the towers set up, nothing moves on
    try {
        host.SaveScenario(in + ".saved");
        o.saved = Read(in + ".saved");
    } catch (const hostsim::Error &e) {
        o.saveError = e.what();
    }
    o.log = log.str();
    return o;
}

struct MalformedCase {
    const char *what;
    std::string ships;
    const char *loadError;  // a part of the load's message, or "" for a load that succeeds
    const char *log;        // a part of the log, or ""
    const char *saveError;  // a part of the save's message, or "" for a save that succeeds
    std::string saved;      // a part of the save, or ""
    std::string mesh = "";  // the mesh of the class Box, when not the one of Root
};

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, GivesAClearMessageOrASoundResult) {
    const MalformedCase &c = GetParam();
    Root root;
    if (!c.mesh.empty()) std::ofstream(root.path + "/Meshes/Box.msh", std::ios::binary) << c.mesh;
    Outcome o = LoadStepSave(root, Scenario(c.ships), "case.scn");
    EXPECT_NE(o.loadError.find(c.loadError), std::string::npos) << c.what << ": " << o.loadError;
    if (*c.loadError) return;
    EXPECT_NE(o.log.find(c.log), std::string::npos) << c.what << ": " << o.log;
    EXPECT_NE(o.saveError.find(c.saveError), std::string::npos) << c.what << ": " << o.saveError;
    if (*c.saveError) {
        EXPECT_FALSE(fs::exists(root.path + "/Scenarios/case.scn.saved")) << c.what;
        return;
    }
    EXPECT_NE(o.saved.find(c.saved), std::string::npos) << c.what << ":\n" << o.saved;
    EXPECT_EQ(o.saved.find("nan"), std::string::npos) << c.what;
    EXPECT_EQ(o.saved.find("inf"), std::string::npos) << c.what;
    // What was saved loads again, and saves the same from then on.
    Outcome again = LoadStepSave(root, o.saved, "again.scn");
    ASSERT_EQ(again.loadError, "") << c.what;
    EXPECT_EQ(again.saveError, "") << c.what;
    Outcome third = LoadStepSave(root, again.saved, "third.scn");
    EXPECT_EQ(third.saved, again.saved) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedInput,
    ::testing::Values(
        MalformedCase{"a mesh whose count cannot be read", "B1:Box\n" + std::string(PAD) + "END\n", "",
                      "Mesh not found: Box (", "", "B1:Box"},
        MalformedCase{"a class-less ship of 130 characters", std::string(130, 'N') + "\n" + PAD + "END\n", "", "",
                      "", "\n" + std::string(130, 'N') + "\n  STATUS"},
        MalformedCase{"a main tower of 228 characters: its mobile tower's line is too long",
                      std::string(228, 'Q') + ":Zelmar\\ZelmarGRVKtower1\n" + PAD + "END\n", "", "",
                      "is longer than the 255 characters", ""},
        // The default lines of a vessel with a module (one without is written back as read).
        MalformedCase{"POS then BASE keeps the position",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS -80.6041 28.6082\n"
                      "  BASE Habana:4\nEND\n",
                      "", "", "", "  BASE Habana:4\n  POS -80.6041000 28.6082000\n"},
        // A place that does not read would stand the vessel at 0 deg E, 0 deg N: bad input.
        MalformedCase{"a position that is not finite",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n  STATUS Landed Earth\n  POS -80.6041 1e999\nEND\n",
                      "vessel \"Pad1\": \"POS -80.6041 1e999\": POS needs two numbers", "", "", ""},
        MalformedCase{"a tower's rail position that is not a number",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  CURSTATE 300 nan 0 0\nEND\n",
                      "", "", "", "  CURSTATE 300.00 0.00 0.00 0.00\n"},
        MalformedCase{"a NUL byte ends a line where the modules see it end",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "  LIGHTS 0\n  eND" + std::string(1, '\0') +
                          "x\nEND\n",
                      "has no END line", "", "", ""},
        // Meshes that read but leave nothing to show: the log says why.
        MalformedCase{"a mesh whose only group has a negative vertex count", "B1:Box\n" + std::string(PAD) + "END\n",
                      "", "Mesh not found: Box (", "", "B1:Box", "MSHX1\nGROUPS 1\nGEOM -1 1\n0 1 2\n"},
        MalformedCase{"a mesh whose only group has a vertex count that is not a number",
                      "B1:Box\n" + std::string(PAD) + "END\n", "", "line 3: group 0 dropped: \"GEOM nan 1\"", "",
                      "B1:Box", "MSHX1\nGROUPS 1\nGEOM nan 1\n0 1 2\n"},
        MalformedCase{"a mesh of no group", "B1:Box\n" + std::string(PAD) + "END\n", "", "no group (GROUPS 0))", "",
                      "B1:Box", "MSHX1\nGROUPS 0\n"},
        MalformedCase{"a mesh with a vertex that is not a number", "B1:Box\n" + std::string(PAD) + "END\n", "",
                      "line 4: vertex with a number that is not finite", "", "B1:Box",
                      "MSHX1\nGROUPS 1\nGEOM 3 1\nnan 0 0\n1 0 0\n0 1 0\n0 1 2\n"},
        MalformedCase{"a mesh with an infinite texture coordinate", "B1:Box\n" + std::string(PAD) + "END\n", "",
                      "line 4: vertex with a number that is not finite", "", "B1:Box",
                      "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0 0 1 0 0 1e999\n1 0 0\n0 1 0\n0 1 2\n"},
        // A vessel's header of 255 bytes is the longest a loader reads.
        MalformedCase{"a header of 256 bytes", std::string(252, 'L') + ":Box\n" + PAD + "END\n",
                      "vessel header line longer than the 255 bytes a scenario loader reads (256 bytes)", "", "", ""},
        MalformedCase{"a header of 255 bytes", std::string(251, 'L') + ":Box\n" + PAD + "END\n", "", "", "",
                      "\n" + std::string(251, 'L') + ":Box\n"},
        // An END followed by a carriage return and a blank ends the block, as
        // an END with a CRLF does: what the reader takes a line to say is what
        // a kept line is written back as, so the save reads the same again.
        MalformedCase{"END, a carriage return and a tab end the block",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "  END\r\t\n  LIGHTS 0\nEND\n", "",
                      "the indented line \"LIGHTS 0\" stands where a vessel's header is expected", "",
                      "  LIGHTS 1\nEND\nLIGHTS 0:LIGHTS 0\nEND\n"},
        MalformedCase{"END, a carriage return, a blank and a carriage return end the block",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "  LIGHTS 0\nEND\r \r\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "END\n",
                      "", ":12: the line ends its block as END", "", "  LIGHTS 0\nEND\nPad1_t2:"},
        MalformedCase{"a line of the tower ending in a carriage return and a tab",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "  LIGHTS 0\r\t\n  G_ELEVATON 7\r \nEND\n", "",
                      "line \"G_ELEVATON 7\" is understood neither", "",
                      "  G_ELEVATON 7\n  PLATFORM1 0 0.0000 0.0750\n  PLATFORM2 0 0.0000\n  PLATFORM3 0 0.0000\n"
                      "  G_ELEVATION 6.0\n  LIGHTS 0\nEND\n"},
        // A refused place line of a vessel hanging from a parent is written
        // once, after the host's own line of its kind, on every save.
        MalformedCase{"a mobile tower's heading that is not finite",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:\\Zelmar\\ZelmarGRVKtower2\n" +
                          "  STATUS Landed Earth\n  POS -80.6041000 28.6082000\n  HEADING 1e999\nEND\n",
                      "", "\"HEADING 1e999\" refused", "", "  HEADING 90.00\n  HEADING 1e999\n  ALT "},
        MalformedCase{"a mobile tower's orientation that cannot be read",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:\\Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  AROT 1 2\n  ATTACHED 0:0,Pad1\nEND\n",
                      "", "", "", "  AROT 1 2\n  ATTACHED 0:0,Pad1\n"},
        // ATTACHED lines that do not read: refused with a warning, kept as read.
        MalformedCase{"ATTACHED alone",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  ATTACHED\nEND\n",
                      "", "\"ATTACHED\" refused: no point index", "", "  ATTACHED\n  ATTACHED 0:0,Pad1\n"},
        MalformedCase{"ATTACHED without a parent's name",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  ATTACHED 0:0,\nEND\n",
                      "", "\"ATTACHED 0:0,\" refused: no parent name", "", "  ATTACHED 0:0,\n  ATTACHED 0:0,Pad1\n"},
        MalformedCase{"ATTACHED with more after the parent's name",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  ATTACHED 0:0,Pad1 junk\nEND\n",
                      "", "\"ATTACHED 0:0,Pad1 junk\" refused: more after the parent's name", "",
                      "  ATTACHED 0:0,Pad1 junk\n  ATTACHED 0:0,Pad1\n"},
        MalformedCase{"ATTACHED with an index past 32 bits",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  ATTACHED 4294967296:0,Pad1\nEND\n",
                      "", "not attached: it has no point to a parent with index 4294967296", "",
                      "  ATTACHED 4294967296:0,Pad1\n  ATTACHED 0:0,Pad1\n"},
        MalformedCase{"ATTACHED with an index past 64 bits",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  ATTACHED 0:99999999999999999999,Pad1\nEND\n",
                      "", "refused: a point index out of range", "", "  ATTACHED 0:99999999999999999999,Pad1\n"},
        MalformedCase{"two ATTACHED lines: the last counts",
                      "Pad1:Zelmar\\ZelmarGRVKtower1\n" + std::string(PAD) + "END\nPad1_t2:Zelmar\\ZelmarGRVKtower2\n" +
                          PAD + "  ATTACHED 0:0,Nobody\n  ATTACHED 0:0,Pad1\nEND\n",
                      "", "\"ATTACHED 0:0,Nobody\" replaced by a later \"ATTACHED 0:0,Pad1\"", "",
                      "  ATTACHED 0:0,Nobody\n  ATTACHED 0:0,Pad1\n"}),
    testsupport::ByWhat());

}  // namespace
