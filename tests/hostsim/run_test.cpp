// Runs of the built hostsim executable on small scenarios: its output, the
// files it writes, its exit codes, and that a bad or failed run writes nothing.
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>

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

const std::string kHostsim = std::string(ZELMAR_ROOT) + "/hostsim";
const std::string kFixtures = std::string(ZELMAR_SOURCE_DIR) + "/tests/hostsim/fixtures";
const std::string kPlain = kFixtures + "/Plain.scn";

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<json> JsonLines(const std::string &text) {
    std::vector<json> out;
    for (const auto &line : Lines(text))
        if (!line.empty() && line[0] == '{') out.push_back(json::parse(line));
    return out;
}

// A folder of its own for each test, the working folder of its runs.
class HostsimRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hostsim-run-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string &name) const { return (fs::path(dir) / name).string(); }
    std::string Write(const std::string &name, const std::string &content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Result Run(const std::vector<std::string> &args) const { return testsupport::Run(dir, kHostsim, args); }

    std::string dir;
};

}  // namespace

TEST_F(HostsimRun, LoadsStepsPrintsAndSaves) {
    Result r = Run({kPlain, "-c", "step 10", "-c", "print", "-c", "print qc-01", "--save", "out.scn"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<json> printed = JsonLines(r.out);
    ASSERT_EQ(printed.size(), 3u) << r.out;
    EXPECT_EQ(printed[0]["name"], "GL-01");
    EXPECT_EQ(printed[0]["class"], "ShuttlePB");
    EXPECT_EQ(printed[1]["name"], "QC-01");
    EXPECT_EQ(printed[2]["name"], "QC-01");  // found without regard to case
    EXPECT_THAT(r.out, HasSubstr("sim time  0.00 s to 0.20 s (10 steps)"));
    EXPECT_THAT(r.out, HasSubstr("vessels   GL-01 (ShuttlePB), QC-01 (Quadcopter)"));
    EXPECT_THAT(r.out, HasSubstr("written   out.scn"));
    // Without --log the warnings (classes without module) go to stderr.
    EXPECT_THAT(r.err, HasSubstr("ShuttlePB"));

    std::string saved = Read(Path("out.scn"));
    EXPECT_THAT(saved, HasSubstr("GL-01:ShuttlePB"));
    EXPECT_THAT(saved, HasSubstr("PRPLEVEL 0:1.000000"));
    // The saved file loads again and saves back as it was.
    Result again = Run({"out.scn", "--save", "again.scn", "-q"});
    ASSERT_EQ(again.exit, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(Read(Path("again.scn")), saved);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"again.scn", "out.scn"}));
}

TEST_F(HostsimRun, RunsScriptsAndCommandsInCommandLineOrder) {
    std::string a = Write("a.hsim", "# first\r\necho one\r\n\r\ndt 0.05\r\n");
    std::string b = Write("b.hsim", "echo three   and more  # not this\nrun 1.01\nsummary\n");
    Result r = Run({"--script", a, "-c", "echo two", kPlain, "--script", b, "-q"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "three   and more");
    // 20 steps of 0.05 s and one of 0.01 s: exactly 1.01 s.
    EXPECT_THAT(r.out, HasSubstr("sim time  0.00 s to 1.01 s (21 steps)"));
    EXPECT_THAT(r.out, HasSubstr("events    none"));
}

TEST_F(HostsimRun, FocusDeleteAndSaveInsideAScript) {
    Result r = Run({kPlain, "--dt", "0.1", "-c", "focus QC-01", "-c", "print QC-01", "-c", "save mid.scn", "-c",
                    "delete QC-01", "-c", "step 2", "-c", "print", "--save", "end.scn", "--trace", "t.jsonl",
                    "--log", "run.log"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<json> printed = JsonLines(r.out);
    ASSERT_EQ(printed.size(), 2u) << r.out;
    EXPECT_EQ(printed[0]["focus"], true);
    EXPECT_EQ(printed[1]["name"], "GL-01");
    EXPECT_THAT(r.out, HasSubstr("QC-01: deleted"));
    EXPECT_THAT(r.out, HasSubstr("sim time  0.00 s to 0.20 s (2 steps)"));
    EXPECT_THAT(Read(Path("mid.scn")), HasSubstr("QC-01:Quadcopter"));
    EXPECT_THAT(Read(Path("mid.scn")), HasSubstr("Ship QC-01"));
    EXPECT_THAT(Read(Path("end.scn")), Not(HasSubstr("QC-01:Quadcopter")));
    EXPECT_THAT(Read(Path("run.log")), HasSubstr("ShuttlePB"));
    EXPECT_EQ(r.err, "");  // the warnings went to the log
    EXPECT_TRUE(fs::exists(Path("t.jsonl")));
    for (const auto &line : Lines(Read(Path("t.jsonl")))) EXPECT_NO_THROW(json::parse(line)) << line;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"end.scn", "mid.scn", "run.log", "t.jsonl"}));
}

// Bad input stops before the scenario is loaded: exit 2, a message naming
// the fault (and the file and line), nothing written, nothing printed.
TEST_F(HostsimRun, BadInputStopsBeforeAnythingRuns) {
    std::string bad = Write("bad.hsim", "step 1\n\n# a typo follows\nstpe 2\n");
    std::string arity = Write("arity.hsim", "step\n");
    std::string keep = Write("keep.scn", "keep\n");
    std::string noEnd = Write("noend.scn", "BEGIN_SHIPS\nA:ShuttlePB\n  STATUS Landed Earth\nEND_SHIPS\n");
    auto withPos = [&](const std::string &name, const std::string &pos) {
        return Write(name, "BEGIN_SHIPS\nA:ShuttlePB\n  STATUS Landed Earth\n  " + pos + "\nEND\nEND_SHIPS\n");
    };
    std::string posWord = withPos("posword.scn", "POS abc 28.6");
    std::string posOne = withPos("posone.scn", "pos -80.6");
    std::string posMore = withPos("posmore.scn", "POS -80.6 28.6 3");
    std::string posInf = withPos("posinf.scn", "POS inf 28.6");
    std::string nearScn = Write("Evening.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    std::string nearScript = Write("walk.hsim", "step 1\n");
    std::vector<std::string> before = Listing();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{kPlain, "--script", "bad.hsim"}, "bad.hsim:4: unknown command 'stpe' (did you mean 'step'?)"},
        {{kPlain, "--script", "arity.hsim"}, "arity.hsim:1: step: missing N (usage: step N)"},
        {{kPlain, "-c", "print a b"}, "-c#1:1: print: too many arguments (usage: print [NAME])"},
        {{kPlain, "-c", "step 1", "-c", "dt abc"}, "-c#2:1: dt: S must be a number >= 0, got 'abc'"},
        {{kPlain, "-c", "family GL-01 Command"}, "Command takes 1 argument"},
        {{kPlain, "--dt", "fast"}, "--dt must be a number > 0, got 'fast'"},
        {{kPlain, "--script", "none.hsim"}, "cannot read script 'none.hsim': No such file or directory"},
        {{"NoSuchScenario"}, "scenario 'NoSuchScenario' not found; looked for:"},
        // A name near one that exists, here or under the root's Scenarios/.
        {{"Evenign"}, "scenario 'Evenign' not found (did you mean 'Evening'?)"},
        {{"Evening.sc"}, "scenario 'Evening.sc' not found"},
        {{"Zelmar/Demp"}, "scenario 'Zelmar/Demp' not found (did you mean 'Zelmar/Demo'?)"},
        {{kPlain, "--script", "wlak.hsim"}, "cannot read script 'wlak.hsim': No such file or directory (did you mean 'walk.hsim'?)"},
        {{kPlain, "--script", "Zelmar/Dem"}, "cannot read script 'Zelmar/Dem': No such file or directory (did you mean 'Zelmar/Demo'?)"},
        // A place that does not read is no place.
        {{posWord}, "posword.scn:4: vessel \"A\": \"POS abc 28.6\": POS needs two numbers, longitude and latitude in degrees"},
        {{posOne}, "posone.scn:4: vessel \"A\": \"pos -80.6\": POS needs two numbers"},
        {{posMore}, "posmore.scn:4: vessel \"A\": \"POS -80.6 28.6 3\": POS holds more than its longitude and latitude"},
        {{posInf}, "posinf.scn:4: vessel \"A\": \"POS inf 28.6\": POS needs two numbers"},
        {{kPlain, "--bogus"}, "--bogus"},
        {{}, "SCENARIO is required"},
        {{kPlain, "--save", "no/where.scn"}, "--save: cannot write 'no/where.scn': no folder 'no'"},
        {{kPlain, "--root", "nowhere"}, "install tree 'nowhere' is not a folder"},
        // Found by the host's load, before any vessel exists.
        {{noEnd, "-c", "step 1"}, "noend.scn:2: "},
    };
    for (const auto &c : cases) {
        // Outputs that must not appear (or change).
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "--save") == args.end()) args.insert(args.end(), {"--save", keep});
        args.insert(args.end(), {"--trace", "t.jsonl", "--log", "run.log"});
        Result r = Run(args);
        EXPECT_EQ(r.exit, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "") << c.message;
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Read(keep), "keep\n");
}

// A run that fails on the way (unknown vessel, a family call to a vessel that
// is not of the family) exits 1 and leaves every file as it was.
TEST_F(HostsimRun, FailedRunWritesNoFile) {
    std::string keep = Write("keep.scn", "keep\n");
    std::string script = Write("run.hsim", "step 2\nsave keep.scn\nsave other.scn\nprint Nobody\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{kPlain, "--script", script}, "run.hsim:4: unknown vessel 'Nobody'"},
        {{kPlain, "-c", "family GL-01 Command 8"},
         "-c#1:1: vessel 'GL-01' (class ShuttlePB) is not a family vessel"},
        {{kPlain, "-c", "focus Nobody"}, "-c#1:1: unknown vessel 'Nobody'"},
        {{kPlain, "-c", "delete Nobody"}, "-c#1:1: unknown vessel 'Nobody'"},
        {{kPlain, "-c", "pose Nobody"}, "-c#1:1: unknown vessel 'Nobody'"},
        // A run that would never end, or take more steps than one run can count.
        {{kPlain, "-c", "dt 0", "-c", "run 1"}, "-c#2:1: run: the step length is 0 s"},
        {{kPlain, "--dt", "1", "-c", "run 1e20"}, "-c#1:1: run: 1e+20 s at steps of 1 s is 1e+20 steps, more than"},
        {{kPlain, "--dt", "1e-300", "-c", "run 1"}, "-c#1:1: run: 1 s at steps of 1e-300 s is 1e+300 steps"},
        // A step that would take the clock where a save could not be loaded back.
        {{kPlain, "-c", "dt 1e308", "-c", "step 3"}, "-c#2:1: a step of 1e+308 s would take the date past MJD"},
        {{kPlain, "--dt", "1e14", "-c", "step 1"}, "-c#1:1: a step of 1e+14 s would take the date past MJD"},
    };
    std::vector<std::string> before = Listing();
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save", keep, "--trace", Path("t.jsonl"), "--log", Path("run.log")});
        Result r = Run(args);
        EXPECT_EQ(r.exit, 1) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, HasSubstr("no file was written"));
        // The log that was not written is shown instead.
        EXPECT_THAT(r.err, HasSubstr("ShuttlePB"));
        EXPECT_EQ(Listing(), before) << c.message;
        EXPECT_EQ(Read(keep), "keep\n");
    }
}

// A disk that takes no more bytes (a file size limit of 0 makes every write
// fail, with EFBIG rather than ENOSPC): the message names the file asked for
// and the system's reason, never the temporary written in its place.
TEST_F(HostsimRun, AWriteThatFailsNamesTheFileAndTheReason) {
    struct Case {
        std::string args, message, scenario = kPlain;
    } cases[] = {
        {"--save full.scn", "cannot write 'full.scn': File too large"},
        {"--log full.log", "cannot write 'full.log': File too large"},
        {"--trace full.jsonl -c 'step 2'", "cannot write 'full.jsonl': File too large", kFixtures + "/Tower.scn"},
        {"-c 'save full.scn'", "-c#1:1: cannot write 'full.scn': File too large"},
        // The pictures and tables, written through the same staging.
        {"--plot full.png -c 'step 2'", "cannot write 'full.png': File too large", kFixtures + "/Tower.scn"},
        {"--plot full.svg -c 'step 2'", "cannot write 'full.svg': error while writing", kFixtures + "/Tower.scn"},
        {"--timeline full.csv -c 'step 2'", "cannot write 'full.csv': File too large", kFixtures + "/Tower.scn"},
        {"--report full.html -c 'step 2'", "cannot write 'full.html': File too large", kFixtures + "/Tower.scn"},
        {"-c 'render Pad1 full.png'", "-c#1:1: cannot write 'full.png': File too large", kFixtures + "/Tower.scn"},
        {"-c 'key Pad1 ctrl+space' -c 'step 1' -c 'dialog Pad1 --png full.png'",
         "-c#3:1: cannot write 'full.png': File too large",
         kFixtures + "/Tower.scn"},
    };
    for (const auto &c : cases) {
        // SIGXFSZ ignored: the write fails instead of ending the process (the
        // "exit" keeps dash from exec'ing the last command, which would undo
        // that). What hostsim prints goes through a pipe, which the limit
        // does not touch, to a cat outside it.
        Result r = testsupport::Shell(dir, "{ (trap '' XFSZ; ulimit -f 0; " + Quote(kHostsim) + " " +
                                               Quote(c.scenario) + " -q " + c.args + "; exit $?) 2>&1 | cat; }");
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.args;
        EXPECT_THAT(r.out, HasSubstr("no file was written")) << c.args;
        EXPECT_THAT(r.out, Not(HasSubstr(".tmp"))) << c.args;
        EXPECT_THAT(Listing(), ::testing::IsEmpty()) << c.args;
    }
}

TEST_F(HostsimRun, HelpAndCommandList) {
    Result help = Run({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_THAT(help.out, HasSubstr("--script"));
    Result list = Run({"--commands"});
    EXPECT_EQ(list.exit, 0);
    for (const char *usage : {"dt S", "step N", "run S", "focus NAME", "family NAME CALL ARGS...", "print [NAME]",
                              "pose NAME", "delete NAME", "save FILE", "echo [TEXT]", "summary", "watch on|off"})
        EXPECT_THAT(list.out, HasSubstr(usage));
}

// Family calls reach a tower's operations; the watch tells what they set off.
TEST_F(HostsimRun, FamilyCallsOnTheTowers) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    Result r = Run({kFixtures + "/Tower.scn", "-c", "family Pad1 QueryInt 3", "-c", "family pad1_t2 QueryVector 2",
                    "-c", "family Pad1 QueryReal -1", "-c", "family Pad1_t2 CommandEx 0 13", "-c", "step 2", "-c",
                    "family Pad1 Command 8", "-c", "run 5", "-c", "family Pad1 CloseControls", "--log", "run.log",
                    "--host-words"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"vessel":"Pad1","call":"QueryInt","args":[3],"ret":0})");
    EXPECT_EQ(lines[1], R"({"vessel":"Pad1_t2","call":"QueryVector","args":[2],"ret":[0.0,0.0,0.0]})");
    EXPECT_EQ(lines[2], R"({"vessel":"Pad1","call":"QueryReal","args":[-1],"ret":0.0})");
    // Placed at once at the launch position: one arrival, no motion left.
    EXPECT_THAT(r.out, HasSubstr("Pad1: attachment TWR2 at (0, 0, 300)"));
    EXPECT_THAT(r.out, Not(HasSubstr("still moving")));
    EXPECT_THAT(r.out, HasSubstr("vessels   Pad1 (Zelmar\\ZelmarGRVKtower1), Pad1_t2"));
    EXPECT_THAT(r.out, testing::ContainsRegex("t=[0-9.]+ s  Pad1: animation [0-9]+ at 1"));
}

// A step length of 0 s makes paused frames: the clock stands, and a moving
// platform is still shown where it is on every frame.
TEST_F(HostsimRun, PausedFramesOfZeroSeconds) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    Result r = Run({kFixtures + "/Tower.scn", "-c", "family Pad1 Command 8", "-c", "dt 0", "-c", "step 3", "-c",
                    "dt 0.5", "-c", "step 1", "--trace", "t.jsonl", "--log", "run.log"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("sim time  0.00 s to 0.50 s (4 steps)"));
    std::vector<std::pair<double, double>> shown;  // (t, position) of platform 1
    for (const json &rec : JsonLines(Read(Path("t.jsonl"))))
        if (rec["call"] == "SetAnimation" && rec["vessel"] == "Pad1" && rec["args"][0] == 0)
            shown.emplace_back(rec["t"], rec["args"][1]);
    ASSERT_GE(shown.size(), 4u);
    std::vector<std::pair<double, double>> last(shown.end() - 4, shown.end());
    EXPECT_EQ(last, (std::vector<std::pair<double, double>>{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.5, 0.45}}));
}

// The simulator's files are in the ANSI code page: names and typed text that
// are not UTF-8 are printed with U+FFFD for each such byte, and the run goes on.
TEST_F(HostsimRun, TextThatIsNotUtf8IsPrintedWithReplacements) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    std::string scn = Read(kFixtures + "/Tower.scn");
    for (size_t p; (p = scn.find("Pad1")) != std::string::npos;) scn.replace(p, 4, "Pad\xe9");
    Write("latin1.scn", scn);
    const std::string name = "Pad\xe9", shown = "Pad\xef\xbf\xbd";
    Result r = Run({"latin1.scn", "-c", "print " + name, "-c", "pose " + name, "-c", "family " + name + " QueryInt 3",
                    "-c", "editor " + name, "-c", "page Main tower", "-c", "type 1014 5\xb0", "-c",
                    "dialog " + name, "--log", "run.log", "-q"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<json> printed = JsonLines(r.out);
    ASSERT_EQ(printed.size(), 7u);  // print, pose, family, editor, page, type, dialog
    EXPECT_EQ(printed[0]["name"], shown);
    EXPECT_EQ(printed[1]["name"], shown);
    EXPECT_EQ(printed[2]["vessel"], shown);
    EXPECT_EQ(printed[3]["vessel"], shown);
    EXPECT_EQ(printed[5]["typed"], "5\xef\xbf\xbd");
}

// A run ended by a signal (as a crash in module code would end it) leaves no
// temporary behind and no output.
TEST_F(HostsimRun, RunEndedBySignalLeavesNothing) {
    std::string keep = Write("keep.scn", "keep\n");
    std::string cmd = "cd " + Quote(dir) + " && exec " + Quote(kHostsim) + " " + Quote(kPlain) +
                      " --dt 0.001 -c 'run 100000' --save keep.scn --trace t.jsonl >/dev/null 2>&1 & echo $!";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    int pid = 0;
    ASSERT_EQ(fscanf(p, "%d", &pid), 1);
    pclose(p);
    // The trace's temporary is opened before the scenario loads.
    bool staged = false;
    for (int i = 0; i < 1000 && !staged; ++i) {
        for (const auto &name : Listing()) staged = staged || name.find(".t.jsonl.hostsim-") == 0;
        if (!staged) usleep(10000);
    }
    ASSERT_TRUE(staged);
    kill(pid, SIGTERM);
    for (int i = 0; i < 1000 && kill(pid, 0) == 0; ++i) usleep(10000);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"keep.scn"}));
    EXPECT_EQ(Read(keep), "keep\n");
}

// SCENARIO as a name under <root>/Scenarios/, the root being by default the
// folder of the executable (the install tree), else --root.
TEST_F(HostsimRun, ScenarioNamesResolveUnderTheRoot) {
    Result demo = Run({"Zelmar/Demo", "-c", "print", "-q"});
    ASSERT_EQ(demo.exit, 0) << demo.err;
    EXPECT_FALSE(JsonLines(demo.out).empty());

    fs::create_directories(Path("tree/Scenarios/Tests"));
    fs::copy_file(kPlain, Path("tree/Scenarios/Tests/Plain.scn"));
    Result plain = Run({"--root", "tree", "Tests/Plain", "-c", "print GL-01", "-q"});
    ASSERT_EQ(plain.exit, 0) << plain.err;
    ASSERT_EQ(JsonLines(plain.out).size(), 1u);
    EXPECT_EQ(JsonLines(plain.out)[0]["name"], "GL-01");
    Result missing = Run({"Tests/Plain", "-q"});  // not under the default root
    EXPECT_EQ(missing.exit, 2);
    EXPECT_THAT(missing.err, HasSubstr(std::string(ZELMAR_ROOT) + "/Scenarios/Tests/Plain.scn"));
}

// More events than the summary lists: it keeps the first ones and the last
// ones (what the last action came to) and says how many it left out between.
TEST_F(HostsimRun, ALongSummaryKeepsTheLastEventsAndCountsTheRest) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    std::string script = "editor Pad1\npage Main tower\n";
    for (int i = 0; i < 30; ++i) script += "click 1007\nstep 1\nclick 1009\nstep 1\n";
    script += "family Pad1_t2 CommandEx 0 14\nstep 1\n";
    Result r = Run({kFixtures + "/Tower.scn", "--script", Write("many.hsim", script), "--log", "run.log"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out), events;
    size_t gap = 0;
    int leftOut = -1;
    double from = -1, to = -1;
    bool inEvents = false;
    for (const std::string &line : lines) {
        if (line.rfind("  events    ", 0) == 0) inEvents = true;
        else if (line.rfind("            ", 0) != 0) inEvents = false;
        if (!inEvents) continue;
        if (std::sscanf(line.c_str(), "            ... %d events left out, from t=%lf s to t=%lf s", &leftOut, &from, &to) == 3)
            gap = events.size();
        else
            events.push_back(line.substr(12));
    }
    ASSERT_GT(leftOut, 0) << r.out;
    EXPECT_EQ(events.size(), 40u) << r.out;
    EXPECT_EQ(gap, 10u);
    EXPECT_THAT(events.front(), HasSubstr("clicked \"Open\" (1007)"));
    // The last action, placing the mobile tower at once, ends the list (in
    // the add-on's words, as the summary tells events by default).
    EXPECT_THAT(events.back(), HasSubstr("Pad1: mobile tower at farthest position (410 m)"));
    EXPECT_THAT(r.out, Not(HasSubstr("still moving")));
    // The gap lies between the listed events around it.
    double before = -1, after = -1;
    ASSERT_EQ(std::sscanf(events[gap - 1].c_str(), "t=%lf", &before), 1);
    ASSERT_EQ(std::sscanf(events[gap].c_str(), "t=%lf", &after), 1);
    EXPECT_LE(before, from);
    EXPECT_LE(from, to);
    EXPECT_LE(to, after);
}

// A class with no class file makes a plain vessel; a class of the install
// tree one or two letters away is named in the warning, a name far from
// every class is not.
TEST_F(HostsimRun, AMisspeltClassNamesTheNearestClass) {
    struct Case {
        const char *className, *nearest;  // nullptr: no suggestion
    } cases[] = {{"Zelmar\\ZelmarGRVKtowr1", "Zelmar\\ZelmarGRVKtower1"},
                 {"zelmar\\zelmargrvktower22", "Zelmar\\ZelmarGRVKtower2"},
                 {"Atlantis", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        std::string scn = Write("class.scn", std::string("BEGIN_SHIPS\nV1:") + c.className +
                                                 "\n  STATUS Landed Earth\n  POS -80.6 28.6\nEND\nEND_SHIPS\n");
        Result r = Run({scn, "-q", "--log", "run.log"});
        ASSERT_EQ(r.exit, 0) << r.err;
        std::string log = Read(Path("run.log"));
        EXPECT_THAT(log, HasSubstr(std::string("class \"") + c.className + "\": no class file"));
        EXPECT_THAT(log, HasSubstr("kept as a plain vessel"));
        if (c.nearest)
            EXPECT_THAT(log, HasSubstr(std::string("(did you mean the class \"") + c.nearest + "\"?)"));
        else
            EXPECT_THAT(log, Not(HasSubstr("did you mean")));
    }
}

// The summary tells events in the add-on's words by default, in the host's
// generic words with --host-words; print's JSON is the same either way.
TEST_F(HostsimRun, TheSummarySpeaksTheAddOnsWordsUnlessAskedForTheHosts) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    const std::vector<std::string> run{kFixtures + "/Tower.scn", "-c", "family Pad1 Command 8", "-c", "run 3",
                                       "-c", "family Pad1_t2 CommandEx 0 13", "-c", "step 1", "-c", "print Pad1",
                                       "--log", "run.log"};
    struct Case {
        std::vector<std::string> extra;
        const char *platform, *rail;
    } cases[] = {
        {{}, "Pad1: platform 1 open", "Pad1: mobile tower at launch position (300 m)"},
        {{"--readable"}, "Pad1: platform 1 open", "Pad1: mobile tower at launch position (300 m)"},
        {{"--host-words"}, "Pad1: animation 0 at 1", "Pad1: attachment TWR2 at (0, 0, 300)"},
    };
    std::string json;
    for (const Case &c : cases) {
        std::vector<std::string> args = run;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Result r = Run(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.platform));
        EXPECT_THAT(r.out, HasSubstr(c.rail));
        if (c.extra.empty() || c.extra[0] != "--readable") {
            std::string first = Lines(r.out).at(0);
            ASSERT_EQ(first[0], '{') << first;
            if (json.empty()) json = first;
            EXPECT_EQ(first, json);  // the JSON form is the same with either words
        }
    }
}

// Right after a load the main tower's point stands where it was made; the
// mobile tower tells its place on its first step. Until then the readout says
// where the mobile tower stands by its own state, and after it agrees.
TEST_F(HostsimRun, TheTowersLinkIsToldRightFromTheLoad) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    struct Case {
        const char *scenario, *before, *after;
    } cases[] = {
        {"Zelmar/Atlantis at night",
         "Pad39A_t2 at service position (0 m) for now: by its own state it stands at launch position (300 m)",
         "Pad39A_t2 at launch position (300 m)\n"},
        // A mobile tower the main tower makes itself stands where it is told.
        {"Zelmar/Demo", "Pad39A_t2 at service position (0 m)\n", "Pad39A_t2 at service position (0 m)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        Result r = Run({c.scenario, "--readable", "-c", "status Pad39A", "-c", "echo ==", "-c", "step 1", "-c",
                        "status Pad39A", "-q", "--log", "run.log"});
        ASSERT_EQ(r.exit, 0) << r.err;
        size_t split = r.out.find("==\n");
        ASSERT_NE(split, std::string::npos);
        const std::string before = r.out.substr(0, split), after = r.out.substr(split);
        EXPECT_THAT(before, HasSubstr(c.before));
        EXPECT_THAT(after, HasSubstr(c.after));
        EXPECT_THAT(after, Not(HasSubstr("for now")));
    }
}

// The readable print names the frame its heading and Sun are measured in:
// the mobile tower's frame stands with its z axis up, so they are not the
// heading and horizon of the ground.
TEST_F(HostsimRun, ThePrintNamesTheFrameOfItsHeadingAndSun) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    for (const char *vessel : {"Pad39A", "Pad39A_t2"}) {
        SCOPED_TRACE(vessel);
        Result r = Run({"Zelmar/Demo", "--readable", "-c", "step 1", "-c", std::string("print ") + vessel, "-q",
                        "--log", "run.log"});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_THAT(r.out, testing::ContainsRegex("heading [0-9.]+° \\(of its frame's z axis\\)"));
        EXPECT_THAT(r.out, testing::ContainsRegex("Sun +[0-9.]+° (above|below) the x-z plane of the vessel's frame"));
    }
}

// A point placed at once by the last command (no step since) stands where it
// was put: the summary says so. A drive that is on its way at the end is
// still moving, also when a command that moves nothing follows its last step.
TEST_F(HostsimRun, AnInstantPlacementAtTheEndIsDoneAndADriveIsStillMoving) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    struct Case {
        std::vector<std::string> commands;
        const char *said;
        bool stillMoving;
    } cases[] = {
        {{"step 1", "family Pad1_t2 CommandEx 0 14"}, "Pad1: mobile tower at farthest position (410 m)", false},
        {{"step 1", "editor Pad1", "page Mobile tower", "click 1015", "click 1008"},
         "Pad1: mobile tower at launch position (300 m)", false},
        {{"step 1", "family Pad1_t2 CommandEx 1 14", "run 5", "print Pad1"}, "Pad1: mobile tower still moving, at ",
         true},
        // Placed, then driven on: moving again.
        {{"step 1", "family Pad1_t2 CommandEx 0 11", "family Pad1_t2 CommandEx 1 14", "run 2"},
         "Pad1: mobile tower still moving, at ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commands.back());
        std::vector<std::string> args{kFixtures + "/Tower.scn", "--log", "run.log"};
        for (const auto &command : c.commands) args.insert(args.end(), {"-c", command});
        Result r = Run(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.said));
        if (!c.stillMoving) EXPECT_THAT(r.out, Not(HasSubstr("still moving")));
    }
}

// A run that fails on its last line: a summary on the way named the outputs
// as still to be written, and the closing lines say what became of every one
// of them, the commands' pictures included: kept as it was, or not made.
TEST_F(HostsimRun, AFailedRunSaysWhatBecameOfEveryOutput) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    std::string old = Write("old.scn", "old\n");
    // (The dialog opens on the first step: before it, a click fails as the run goes.)
    Result r = Run({kFixtures + "/Tower.scn", "-c", "summary", "-c", "render Pad1 pad.png", "-c", "click Pad1 1019",
                    "--save", old, "--timeline", "t.csv", "--plot", "t.svg", "--log", "run.log"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_THAT(r.out, HasSubstr("  to write  "));
    EXPECT_THAT(r.out, Not(HasSubstr("  written   ")));
    EXPECT_THAT(r.err, HasSubstr("hostsim: kept as they were: " + old + "\n"));
    EXPECT_THAT(r.err, HasSubstr("hostsim: not made (they did not exist and still do not): "));
    for (const char *f : {"t.csv", "t.svg", "run.log", "pad.png"}) {
        EXPECT_THAT(r.err, testing::ContainsRegex(std::string("not made .*") + f)) << f;
        EXPECT_FALSE(fs::exists(Path(f))) << f;
    }
    EXPECT_EQ(Read(old), "old\n");
}

// A failed run writes nothing by default; with --keep-partial it writes what
// it can make of the world as it stood at the fault: the save equals that of
// a run of the commands before the fault, the timeline likewise, the
// pictures made before the fault are kept, those after it are not made, and
// the run still fails. Its closing lines name each file.
TEST_F(HostsimRun, AFailedRunKeepsWhatItMadeBeforeTheFaultOnlyWhenAsked) {
    if (!fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so")) GTEST_SKIP() << "no tower module";
    struct Case {
        const char *name;
        std::vector<std::string> before, after;  // the commands before the failing one, and after it
        std::string failing;
        bool keepPartial;
        std::vector<std::string> written, notMade;
    } cases[] = {
        {"by default nothing", {"run 2", "render Pad1 pad.png"}, {"render Pad1 late.png"}, "page Main tower", false,
         {}, {"t.csv", "t.svg", "run.log", "t.jsonl", "pad.png", "late.png"}},
        {"kept after steps", {"run 2", "render Pad1 pad.png"}, {"render Pad1 late.png"}, "page Main tower", true,
         {"old.scn", "t.csv", "t.svg", "run.log", "t.jsonl", "pad.png"}, {"late.png"}},
        // Found right after the load, before the first command: the world as loaded.
        {"kept at the load", {}, {"run 2", "render Pad1 late.png"}, "status Pad9", true,
         {"old.scn", "t.csv", "t.svg", "run.log", "t.jsonl"}, {"late.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *f : {"t.csv", "t.svg", "run.log", "t.jsonl", "pad.png", "late.png", "ref.scn", "ref.csv", "ref.jsonl"})
            fs::remove(Path(f));
        std::string old = Write("old.scn", "old\n");
        std::vector<std::string> args{kFixtures + "/Tower.scn", "--save", "old.scn", "--timeline", "t.csv",
                                      "--plot", "t.svg", "--log", "run.log", "--trace", "t.jsonl", "-q"};
        if (c.keepPartial) args.push_back("--keep-partial");
        std::vector<std::string> commands = c.before;
        commands.push_back(c.failing);
        commands.insert(commands.end(), c.after.begin(), c.after.end());
        for (const auto &command : commands) args.insert(args.end(), {"-c", command});
        Result r = Run(args);
        EXPECT_EQ(r.exit, 1) << r.err;
        EXPECT_EQ(r.out, "");
        for (const auto &f : c.notMade) {
            EXPECT_FALSE(fs::exists(Path(f))) << f;
            EXPECT_THAT(r.err, testing::ContainsRegex("hostsim: not made \\(they did not exist[^\n]*" + f)) << f;
        }
        if (!c.keepPartial) {
            EXPECT_THAT(r.err, HasSubstr("hostsim: run failed; no file was written\n"));
            EXPECT_THAT(r.err, HasSubstr("hostsim: kept as they were: old.scn\n"));
            EXPECT_EQ(Read(old), "old\n");
            continue;
        }
        EXPECT_THAT(r.err, HasSubstr("hostsim: run failed; kept what it made before the fault\n"));
        EXPECT_THAT(r.err, Not(HasSubstr("kept as they were")));
        for (const auto &f : c.written) {
            EXPECT_TRUE(fs::exists(Path(f))) << f;
            EXPECT_THAT(r.err, testing::ContainsRegex("hostsim: written as the run stood at the fault: [^\n]*" + f))
                << f;
        }
        // The same as a run that stops before the failing command.
        std::vector<std::string> ref{kFixtures + "/Tower.scn", "--save", "ref.scn", "--timeline", "ref.csv",
                                     "--log", "ref.log", "--trace", "ref.jsonl", "-q"};
        for (const auto &command : c.before) ref.insert(ref.end(), {"-c", command});
        Result reference = Run(ref);
        ASSERT_EQ(reference.exit, 0) << reference.err;
        EXPECT_EQ(Read(old), Read(Path("ref.scn")));
        EXPECT_EQ(Read(Path("t.csv")), Read(Path("ref.csv")));
        // The trace holds the calls up to the fault: the reference's, then
        // those of the failing command.
        const std::string trace = Read(Path("t.jsonl")), refTrace = Read(Path("ref.jsonl"));
        EXPECT_FALSE(refTrace.empty());
        EXPECT_EQ(trace.substr(0, refTrace.size()), refTrace);
        EXPECT_THAT(Read(Path("t.svg")), HasSubstr("<svg xmlns")) << "an SVG plot";
    }
}
