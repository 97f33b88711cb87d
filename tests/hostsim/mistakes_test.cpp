// A user's mistakes through the built hostsim executable: each gets its own
// message, found as early as it can be; the harmless ones are warnings as in
// the simulator; a run stopped by a mistake keeps every output as it was.
// And the files a run writes are stable: save, load and save again gives the
// same file; two install trees give the same trace.
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;
using testsupport::Quote;
using testsupport::Read;
using testsupport::Result;

namespace {

const std::string kRoot = ZELMAR_ROOT;
const std::string kHostsim = kRoot + "/hostsim";
const std::string kPlain = std::string(ZELMAR_SOURCE_DIR) + "/tests/hostsim/fixtures/Plain.scn";

class Mistakes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kRoot + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
        char pattern[] = "/tmp/hostsim-mistakes-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string Path(const std::string &name) const { return dir + "/" + name; }
    std::string Write(const std::string &name, const std::string &content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    Result Run(const std::vector<std::string> &args, const std::string &hostsim = kHostsim) const {
        return testsupport::Run(dir, hostsim, args);
    }
    std::string dir;
};

}  // namespace

// Names a script uses that the loaded scenario lacks stop the run before its
// first command (nothing printed, nothing written, every output as it was),
// with the nearest name and the list of what there is.
TEST_F(Mistakes, NamesTheScenarioLacksStopTheRunBeforeItsFirstCommand) {
    std::string keep = Write("keep.scn", "keep\n");
    std::string trace = Write("t.jsonl", "old trace\n");
    struct Case {
        std::string script;
        std::vector<std::string> messages;
    } cases[] = {
        // The misspelt name on the last line of a long run.
        {"echo start\nrun 3000\nstatus Pad39a_t2\nprint Pad39\n",
         {"run.hsim:4: unknown vessel 'Pad39' (did you mean 'Pad39A'?); vessels: Pad39A, Pad39A_t2"}},
        {"echo start\nfamily Pad39B Command 8\n", {"run.hsim:2: unknown vessel 'Pad39B' (did you mean 'Pad39A'?)"}},
        {"echo start\nkey Tower ctrl+space\n", {"run.hsim:2: unknown vessel 'Tower'; vessels: Pad39A, Pad39A_t2"}},
        {"echo start\nhud Pad93A 800 600\n", {"run.hsim:2: unknown vessel 'Pad93A' (did you mean 'Pad39A'?)"}},
        {"echo start\nfocus pad39a_t2\n", {"run.hsim:2: vessel 'pad39a_t2' cannot take the focus"}},
        {"echo start\ndelete Pad39A_t2\nstatus Pad39A_t2\n",
         {"run.hsim:3: vessel 'Pad39A_t2' is deleted by an earlier command"}},
        {"echo start\neditor Pad39A\npage Main twoer\n",
         {"run.hsim:3: page: no page 'Main twoer' in the editor of Pad39A (did you mean 'Main tower'?); "
          "pages: Main tower, Mobile tower"}},
        {"echo start\nstep 1\nclick Pad39A 1026\n",
         {"run.hsim:3: click: no control 1026 in the control dialog of Pad39A (did you mean 1025?); controls: "
          "1007 \"Open\", 1009 \"Close\"",
          "1025 \"Move\""}},
        {"echo start\neditor Pad39A\npage main tower\ntype 1015 12\n",
         {"run.hsim:4: type: no control 1015 in the editor page \"Main tower\" (did you mean 1014?)"}},
        {"echo start\neditor Pad39A\npage Mobile tower\nclick 1001\n",
         {"run.hsim:4: click: no control 1001 in the editor page \"Mobile tower\"", "1008 \"Apply\""}},
        {"echo start\neditor Pad39A\npage Main tower\nspin 1017 up\n",
         {"run.hsim:4: spin: no control 1017 in the editor page \"Main tower\" (did you mean 1016?)"}},
        {"echo start\neditor Pad39A\npage Main tower\ntype 1001 12\n",
         {"run.hsim:4: type: control 1001 in the editor page \"Main tower\" is a button, not an edit box"}},
        {"echo start\neditor Pad39A\npage Main tower\nspin 1014 up\n",
         {"run.hsim:4: spin: control 1014 in the editor page \"Main tower\" is an edit box, not an up-down control"}},
    };
    for (const Case &c : cases) {
        std::string script = Write("run.hsim", c.script);
        Result r = Run({"Zelmar/Demo", "--script", script, "--save", "keep.scn", "--trace", "t.jsonl", "--log",
                        "new.log"});
        EXPECT_EQ(r.exit, 1) << c.script;
        for (const auto &m : c.messages) EXPECT_THAT(r.err, HasSubstr(m)) << c.script;
        // keep.scn and t.jsonl were there before; new.log was not, and is not.
        EXPECT_THAT(r.err, HasSubstr("hostsim: run failed; no file was written\n"
                                     "hostsim: kept as they were: keep.scn, t.jsonl\n"
                                     "hostsim: not made (they did not exist and still do not): new.log\n"));
        EXPECT_EQ(r.out, "") << "no command ran: " << c.script;
        EXPECT_EQ(Read(keep), "keep\n");
        EXPECT_EQ(Read(trace), "old trace\n");
        EXPECT_FALSE(fs::exists(Path("new.log")));
    }
    // Right names in any letter case pass the check.
    Result fine = Run({"Zelmar/Demo", "-c", "status pad39a_T2", "-c", "editor PAD39A", "-c", "page mobile tower",
                       "-c", "click 1008", "-q"});
    EXPECT_EQ(fine.exit, 0) << fine.err;
}

// Mistakes that cost the simulator nothing cost the run nothing: a warning
// that names the file and line.
TEST_F(Mistakes, HarmlessOnesAreWarnings) {
    // The focus vessel (a plain vessel) takes no keys.
    Result key = Run({kPlain, "-c", "key ctrl+space", "-c", "key QC-01 space", "-c", "step 1", "-q"});
    ASSERT_EQ(key.exit, 0) << key.err;
    EXPECT_THAT(key.err, HasSubstr("hostsim: -c#1:1: warning: key ctrl+space: vessel 'GL-01' takes no keys; "
                                   "nothing happened"));
    EXPECT_THAT(key.err, HasSubstr("hostsim: -c#2:1: warning: key space: vessel 'QC-01' takes no keys"));
    std::istringstream lines(key.out);
    std::string first;
    std::getline(lines, first);
    json printed = json::parse(first);
    EXPECT_EQ(printed["taken"], false);
    EXPECT_EQ(printed["vessel"], "GL-01");
    EXPECT_EQ(printed["events"], json::array());

    // A misspelt keyword of a tower: kept, saved as read, and named.
    std::string scn = Read(kRoot + "/Scenarios/Zelmar/Demo.scn");
    size_t at = scn.find("  G_ELEVATION 6.0\n");
    ASSERT_NE(at, std::string::npos);
    scn.insert(at, "  G_ELEVATON 8\n");
    std::string typo = Write("Typo.scn", scn);
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += scn[i] == '\n';
    Result load = Run({typo, "--save", "saved.scn", "-q"});
    ASSERT_EQ(load.exit, 0) << load.err;
    EXPECT_THAT(load.err, HasSubstr("Warning: " + typo + ":" + std::to_string(line) +
                                    ": vessel Pad39A (class Zelmar\\ZelmarGRVKtower1): line \"G_ELEVATON 8\" is "
                                    "understood neither by its module nor by the host; it is kept and saved as read"));
    EXPECT_THAT(Read(Path("saved.scn")), HasSubstr("  G_ELEVATON 8\n"));
    EXPECT_THAT(Read(Path("saved.scn")), HasSubstr("  G_ELEVATION 6.0\n"));
}

// A script is found as a scenario is; --help says what is required, gives an
// example and the exit codes; --version answers.
TEST_F(Mistakes, ScriptsFoundLikeScenariosAndTheHelp) {
    Result r = Run({"Zelmar/Demo", "--script", "Zelmar/Demo", "-q"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("An evening at Launch Complex 39A"));
    Result missing = Run({"Zelmar/Demo", "--script", "Zelmar/Nothing"});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_THAT(missing.err, HasSubstr("cannot read script 'Zelmar/Nothing'"));

    Result help = Run({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: hostsim [OPTIONS] SCENARIO"));
    EXPECT_THAT(help.out, Not(HasSubstr("[SCENARIO]")));
    EXPECT_THAT(help.out, HasSubstr("SCENARIO is required"));
    EXPECT_THAT(help.out, HasSubstr("Example:\n  hostsim Zelmar/Demo --script Zelmar/Demo"));
    for (const char *code : {"  0  the run succeeded", "  1  the run failed", "  2  bad input"})
        EXPECT_THAT(help.out, HasSubstr(code));
    EXPECT_THAT(help.out, HasSubstr("--version"));
    Result version = Run({"--version"});
    EXPECT_EQ(version.exit, 0);
    EXPECT_THAT(version.out, ::testing::MatchesRegex("hostsim [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// Saving, loading and saving again gives the same file, from the start of
// the demo, from its end (the mobile tower hung at 300 m), and mid-motion.
TEST_F(Mistakes, SaveLoadSaveGivesTheSameFile) {
    struct Case {
        std::vector<std::string> run;
    } cases[] = {
        {{"Zelmar/Demo"}},
        {{"Zelmar/Demo", "--script", "Zelmar/Demo"}},
        {{"Zelmar/Demo", "-c", "family Pad39A_t2 CommandEx 1 14", "-c", "family Pad39A_t2 Command 15", "-c",
          "run 37.3"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.run;
        args.insert(args.end(), {"--save", "first.scn", "-q"});
        Result first = Run(args);
        ASSERT_EQ(first.exit, 0) << first.err;
        Result second = Run({"first.scn", "--save", "second.scn", "-q"});
        ASSERT_EQ(second.exit, 0) << second.err;
        Result third = Run({"second.scn", "--save", "third.scn", "-q"});
        ASSERT_EQ(third.exit, 0) << third.err;
        EXPECT_EQ(Read(Path("second.scn")), Read(Path("first.scn"))) << c.run.back();
        EXPECT_EQ(Read(Path("third.scn")), Read(Path("first.scn"))) << c.run.back();
    }
    // Every regression fixture (each saved by an earlier build) saves back as
    // it was, and again so.
    int fixtures = 0;
    for (const auto &e : fs::directory_iterator(std::string(ZELMAR_SOURCE_DIR) + "/tests/integration/fixtures")) {
        if (e.path().extension() != ".scn") continue;
        ++fixtures;
        Result first = Run({e.path().string(), "--save", "first.scn", "-q", "--log", "run.log"});
        ASSERT_EQ(first.exit, 0) << first.err;
        Result second = Run({"first.scn", "--save", "second.scn", "-q", "--log", "run.log"});
        ASSERT_EQ(second.exit, 0) << second.err;
        EXPECT_EQ(Read(Path("first.scn")), Read(e.path().string())) << e.path();
        EXPECT_EQ(Read(Path("second.scn")), Read(Path("first.scn"))) << e.path();
    }
    EXPECT_GE(fixtures, 4);
}

// The trace of the demo names files relative to the install tree: two trees
// give the same trace.
TEST_F(Mistakes, TwoInstallTreesGiveTheSameTrace) {
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        std::string tree = Path("tree" + std::to_string(i) + (i ? "/deeper/still" : ""));
        fs::create_directories(fs::path(tree).parent_path());
        // A tree of links to the built files: a second checkout as far as paths go.
        ASSERT_EQ(std::system(("cp -rs " + Quote(kRoot) + " " + Quote(tree)).c_str()), 0);
        Result r = Run({"--root", tree, "Zelmar/Demo", "--script", "Zelmar/Demo", "--trace",
                        "t" + std::to_string(i) + ".jsonl", "-q"});
        ASSERT_EQ(r.exit, 0) << r.err;
        traces[i] = Read(Path("t" + std::to_string(i) + ".jsonl"));
        EXPECT_THAT(traces[i], Not(HasSubstr(dir))) << "an absolute path in the trace";
        EXPECT_THAT(traces[i], HasSubstr(R"("Modules/ZelmarGRVKtower.so")"));
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_TRUE(traces[0] == traces[1]) << "the traces of two trees differ";
}

// A long run shows how far it has come on a terminal (a line rewritten in
// place, removed at the end), and never in a pipe or a file.
TEST_F(Mistakes, LongRunsShowProgressOnATerminalOnly) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    std::string inner = Quote(kHostsim) + " Zelmar/Demo -c 'run 100' -q --log /dev/null";
    std::string cmd = "cd " + Quote(dir) + " && script -qc " + Quote(inner) + " /dev/null >" + Quote(Path("tty.txt")) +
                      " 2>&1 </dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string tty = Read(Path("tty.txt"));
    EXPECT_THAT(tty, HasSubstr("run 100 s: 50 %, t=50.00 s"));
    EXPECT_THAT(tty, HasSubstr("\r\033[K"));  // rewritten in place
    Result piped = Run({"Zelmar/Demo", "-c", "run 100", "-q", "--log", "/dev/null"});
    ASSERT_EQ(piped.exit, 0);
    EXPECT_EQ(piped.err, "");
}

// The classes' descriptions say what the modules do: the pages the editor
// module adds, the dialog the tower opens, the animations and the points.
TEST_F(Mistakes, TheClassDescriptionsMatchTheModules) {
    Result r = Run({"Zelmar/Demo", "-c", "editor Pad39A", "-c", "step 1", "-c", "dialog Pad39A", "-c", "print", "-q"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<json> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    ASSERT_EQ(lines.size(), 4u) << r.out;
    std::string main = Read(kRoot + "/Config/Vessels/Zelmar/ZelmarGRVKtower1.describe");
    std::string mobile = Read(kRoot + "/Config/Vessels/Zelmar/ZelmarGRVKtower2.describe");
    for (const json &p : lines[0]["pages"])
        EXPECT_THAT(main, HasSubstr("page " + p["label"].get<std::string>() + " = " + p["template"].dump()));
    EXPECT_THAT(main, HasSubstr("dialog = " + lines[1]["template"].dump()));
    const json &tower = lines[2], &rig = lines[3];
    EXPECT_EQ(tower["animations"].size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(main, HasSubstr("animation " + std::to_string(i) + " = platform " + std::to_string(i + 1)));
    EXPECT_THAT(main, HasSubstr("lights " + std::to_string(tower["lights"].size()) + " = floodlights"));
    EXPECT_EQ(tower["attachments"][0]["id"], "TWR2");
    EXPECT_EQ(rig["animations"].size(), 1u);
    EXPECT_THAT(mobile, HasSubstr("animation 0 = platform rig"));
    EXPECT_EQ(rig["attachments"][0]["id"], "TWR1");
    // The stations where the rail drive stops them.
    for (auto [code, metres] : {std::pair<int, int>{11, 110}, {12, 0}, {13, 300}, {14, 410}}) {
        Result at = Run({"Zelmar/Demo", "-c", "step 1", "-c", "family Pad39A_t2 CommandEx 0 " + std::to_string(code), "-c",
                         "print Pad39A", "-q"});
        ASSERT_EQ(at.exit, 0) << at.err;
        EXPECT_EQ(json::parse(at.out)["attachments"][0]["position"][2], metres) << code;
        EXPECT_THAT(main, HasSubstr("station TWR2 " + std::to_string(metres) + " = "));
        EXPECT_THAT(mobile, HasSubstr("station rail " + std::to_string(metres) + " = "));
    }
}
