// The files a run writes, through the built hostsim executable: outputs are
// compared by the file they will be, names are checked against the hidden
// temporary written first, what killed runs left behind is cleared, and every
// output stage copes with a vessel gone, text that is not UTF-8 and a pad
// that cannot be saved as a whole.
#include "Image.h"
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::Read;
using testsupport::Result;

namespace {

const std::string kHostsim = std::string(ZELMAR_ROOT) + "/hostsim";
const std::string kFixtures = std::string(ZELMAR_SOURCE_DIR) + "/tests/hostsim/fixtures";
const std::string kPlain = kFixtures + "/Plain.scn";
const std::string kTower = kFixtures + "/Tower.scn";
const std::string kFaults = kFixtures + "/faults";

bool HaveTowers() { return fs::exists(std::string(ZELMAR_ROOT) + "/Modules/ZelmarGRVKtower.so"); }

class Outputs : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/hostsim-outputs-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string &name) const { return (fs::path(dir) / name).string(); }
    void Write(const std::string &name, const std::string &content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(dir))
            names.push_back(fs::relative(e.path(), dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    Result Run(const std::vector<std::string> &args) const { return testsupport::Run(dir, kHostsim, args); }

    std::string dir;
};

// The value of column `name` in every row of a timeline CSV.
std::vector<double> Column(const std::string &csv, const std::string &name) {
    std::istringstream in(csv);
    std::string line, cell;
    std::getline(in, line);
    std::istringstream header(line);
    int index = -1;
    for (int i = 0; std::getline(header, cell, ','); ++i)
        if (cell == name) index = i;
    std::vector<double> values;
    if (index < 0) return values;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        for (int i = 0; std::getline(row, cell, ','); ++i)
            if (i == index) values.push_back(cell == "nan" ? NAN : std::stod(cell));
    }
    return values;
}

// Two names of one file are one output, whether it exists or not: an option
// and another option (or a command writing a stream's file) are refused
// before the run, naming both.
TEST_F(Outputs, AreComparedByTheFileTheyWillBe) {
    fs::create_directory(Path("sub"));
    fs::create_symlink("real.out", Path("link.out"));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--save", "./new1.out", "--trace", "new1.out"}, "--trace and --save name the same file 'new1.out'"},
        {{"--save", "sub/../x", "--trace", "x"}, "--trace and --save name the same file 'x'"},
        {{"--log", Path("abs.out"), "--trace", "abs.out"}, "--log and --trace name the same file '" + Path("abs.out") + "'"},
        {{"--plot", "a.png", "--plot", "./a.png"}, "--plot and --plot name the same file './a.png'"},
        {{"--save", "link.out", "--log", "real.out"}, "--log and --save name the same file 'real.out'"},
        {{"--trace", "t.jsonl", "-c", "save ./t.jsonl"}, "-c#1:1: save: './t.jsonl' is the --trace file"},
        {{"--log", "l.png", "-c", "render GL-01 sub/../l.png"}, "-c#1:1: render: 'sub/../l.png' is the --log file"},
        {{"--timeline", "t.csv", "-c", "plot t.csv ./t.png", "--plot", "t.png"},
         "-c#1:1: plot: './t.png' is the --plot file"},
    };
    const std::vector<std::string> before = Listing();
    for (const auto &c : cases) {
        std::vector<std::string> args{kPlain, "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Run(args);
        EXPECT_EQ(r.exit, 2) << c.message << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(Listing(), before) << c.message;
    }
}

// A script's save may write the --save file under another name of it: the
// later state is kept, in one file, with no temporary left and the run ok.
TEST_F(Outputs, OneFileSavedUnderTwoNamesKeepsTheLaterState) {
    fs::create_directory(Path("sub"));
    Result reference = Run({kPlain, "-q", "-c", "step 3", "--save", "reference.scn"});
    ASSERT_EQ(reference.exit, 0) << reference.err;
    Result early = Run({kPlain, "-q", "--save", "early.scn"});
    ASSERT_EQ(early.exit, 0) << early.err;
    ASSERT_NE(Read(Path("reference.scn")), Read(Path("early.scn")));
    const struct {
        std::vector<std::string> args;
        const char *file;
        const char *same_as;
    } cases[] = {
        {{"-c", "save ./x.scn", "-c", "step 3", "--save", "x.scn"}, "x.scn", "reference.scn"},
        {{"-c", "step 3", "-c", "save x2.scn", "--save", "sub/../x2.scn"}, "x2.scn", "reference.scn"},
        {{"-c", "save ./y.scn", "-c", "step 3", "-c", "save y.scn"}, "y.scn", "reference.scn"},
        {{"-c", "step 3", "-c", "save " + Path("z.scn"), "-c", "save ./z.scn", "-c", "step 1"}, "z.scn",
         "reference.scn"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{kPlain, "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Run(args);
        EXPECT_EQ(r.exit, 0) << c.file << "\n" << r.err;
        EXPECT_EQ(Read(Path(c.file)), Read(Path(c.same_as))) << c.file;
    }
    for (const auto &name : Listing()) EXPECT_THAT(name, Not(HasSubstr(".hostsim-"))) << name;
}

// An output is written first as ".NAME.hostsim-PID.tmp" beside it: a name
// whose temporary would pass the 255 bytes of a file name is refused before
// the run, with the reason, wherever it is named.
TEST_F(Outputs, NamesTooLongForTheirTemporaryAreRefusedBeforeTheRun) {
    auto name = [](std::size_t bytes, const std::string &ending) {
        return std::string(bytes - ending.size(), 'n') + ending;
    };
    const struct {
        std::vector<std::string> args;
        std::string file;
        bool refused;
    } cases[] = {
        {{"--save", name(230, ".scn")}, name(230, ".scn"), false},
        {{"--save", name(231, ".scn")}, name(231, ".scn"), true},
        {{"--save", name(255, ".scn")}, name(255, ".scn"), true},
        {{"--trace", name(231, ".jsonl")}, name(231, ".jsonl"), true},
        {{"--log", "./" + name(236, ".log")}, name(236, ".log"), true},
        {{"--timeline", name(240, ".csv")}, name(240, ".csv"), true},
        {{"-c", "save " + name(231, ".scn")}, name(231, ".scn"), true},
        {{"-c", "render GL-01 " + name(232, ".png")}, name(232, ".png"), true},
        {{"-c", "render GL-01 " + name(230, ".png") + " 32x32"}, name(230, ".png"), false},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{kPlain, "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Run(args);
        if (c.refused) {
            EXPECT_EQ(r.exit, 2) << c.file.size() << "\n" << r.err;
            EXPECT_THAT(r.err, HasSubstr("its file name is " + std::to_string(c.file.size()) +
                                         " bytes long; an output's may have at most 230"));
            EXPECT_FALSE(fs::exists(Path(c.file)));
        } else {
            EXPECT_EQ(r.exit, 0) << c.file.size() << "\n" << r.err;
            EXPECT_TRUE(fs::exists(Path(c.file)));
            fs::remove(Path(c.file));
        }
        EXPECT_TRUE(fs::is_empty(dir)) << c.file.size();
    }
}

// A run killed outright (SIGKILL) leaves its hidden temporaries: the next run
// writing that file removes those of processes that are gone, and nothing
// else (a live process's temporary, another file's).
TEST_F(Outputs, TemporariesOfKilledRunsAreRemovedByTheNextRun) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);  // a process id now gone
    const std::string gone = std::to_string(child), live = std::to_string(getpid());
    const struct {
        std::string name;
        bool stays;
    } cases[] = {
        {".keep.scn.hostsim-" + gone + ".tmp", false},
        {".t.jsonl.hostsim-" + gone + ".tmp", false},
        {".keep.scn.hostsim-" + live + ".tmp", true},  // its run may still be going
        {".other.scn.hostsim-" + gone + ".tmp", true},  // not a file this run writes
        {".keep.scn.hostsim-x" + gone + ".tmp", true},  // not a name hostsim makes
        {"keep.scn.hostsim-" + gone + ".tmp", true},
    };
    for (const auto &c : cases) Write(c.name, "left\n");
    Result r = Run({kPlain, "-q", "--save", "keep.scn", "--trace", "t.jsonl"});
    ASSERT_EQ(r.exit, 0) << r.err;
    for (const auto &c : cases) EXPECT_EQ(fs::exists(Path(c.name)), c.stays) << c.name;
    EXPECT_TRUE(fs::exists(Path("keep.scn")));
}

// A vessel deleted during the run (by a command, as a module would) costs no
// output: the timeline, the plots, the report and the save are all written,
// and the report says what it cannot show.
TEST_F(Outputs, EveryStageSurvivesAVesselGoneMissing) {
    if (!HaveTowers()) GTEST_SKIP() << "no tower module";
    const struct {
        const char *deleted, *block;  // as named, and its block's header in the save
        bool reported;                // the report's vessel
    } cases[] = {{"Pad1", "Pad1:", true}, {"Pad1_t2", "Pad1_t2:", false}, {"pad1", "Pad1:", true}};
    for (const auto &c : cases) {
        Result r = Run({kTower, "-q", "-c", "step 2", "-c", std::string("delete ") + c.deleted, "-c", "step 2",
                        "--save", "s.scn", "--report", "r.html", "--plot", "p.png", "--plot", "p.svg", "--timeline",
                        "t.csv", "--trace", "t.jsonl"});
        ASSERT_EQ(r.exit, 0) << c.deleted << "\n" << r.err;
        for (const char *f : {"s.scn", "r.html", "p.png", "p.svg", "t.csv", "t.jsonl"})
            EXPECT_TRUE(fs::exists(Path(f))) << c.deleted << " " << f;
        std::string page = Read(Path("r.html"));
        EXPECT_EQ(page.find("Pad1 is no longer there at t = 0.08 s") != std::string::npos, c.reported) << c.deleted;
        EXPECT_EQ(page.find("<img id=\"render-end\"") != std::string::npos, !c.reported) << c.deleted;
        EXPECT_EQ(Read(Path("s.scn")).find(std::string("\n") + c.block), std::string::npos) << c.deleted;
        for (const char *f : {"s.scn", "r.html", "p.png", "p.svg", "t.csv", "t.jsonl"}) fs::remove(Path(f));
    }
}

// Names and typed text in the simulator's ANSI code page (Latin-1 bytes)
// reach every picture and page made valid: no output stage fails the run.
TEST_F(Outputs, TextThatIsNotUtf8ReachesPicturesAndPagesMadeValid) {
    if (!HaveTowers()) GTEST_SKIP() << "no tower module";
    const std::string name = "Pad\xe9", shown = "Pad\xef\xbf\xbd";
    const struct {
        std::vector<std::string> args;
        const char *file;
    } cases[] = {
        {{"--plot", "x.png"}, "x.png"},
        {{"--plot", "x.svg"}, "x.svg"},
        {{"--report", "r.html"}, "r.html"},
        {{"--timeline", "t.csv"}, "t.csv"},
        {{"-c", "dialog " + name + " --png d.png"}, "d.png"},
        {{"-c", "editor " + name, "-c", "page Main tower", "-c", "type 1014 5\xb0", "-c", "show --png p.png"}, "p.png"},
        {{"-c", "render " + name + " v.png 64x48"}, "v.png"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{kFaults + "/latin1-name.scn", "-q", "-c", "step 2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--save", "s.scn", "--trace", "t.jsonl", "--log", "run.log"});
        Result r = Run(args);
        ASSERT_EQ(r.exit, 0) << c.file << "\n" << r.err;
        for (const char *f : {"s.scn", "t.jsonl", "run.log", c.file}) EXPECT_TRUE(fs::exists(Path(f))) << f;
        std::string made = Read(Path(c.file));
        if (fs::path(c.file).extension() == ".png") {
            EXPECT_GT(pictures::ReadPng(Path(c.file)).width, 0) << c.file;
        } else {
            EXPECT_EQ(pictures::ValidUtf8(made), made) << c.file;
            if (fs::path(c.file).extension() != ".svg") EXPECT_THAT(made, HasSubstr(shown)) << c.file;
        }
        // The save keeps the name as read.
        EXPECT_THAT(Read(Path("s.scn")), HasSubstr("\n" + name + ":Zelmar"));
        fs::remove_all(dir);
        fs::create_directory(dir);
    }
}

// A main tower whose name is so long that its mobile tower's scenario line
// cannot be saved: what shows the towers' state asks each vessel alone, and
// only the save itself is refused.
TEST_F(Outputs, APadThatCannotBeSavedAsAWholeStillShowsItsState) {
    if (!HaveTowers()) GTEST_SKIP() << "no tower module";
    for (std::size_t length : {228u, 231u}) {
        std::string scn = Read(kFaults + "/timeline-desc-line.scn");
        const std::string name(length, 'P');
        for (std::size_t p; (p = scn.find("Pad39A")) != std::string::npos;) scn.replace(p, 6, name);
        Write("long.scn", scn);
        Result r = Run({"long.scn", "-q", "--readable", "-c", "step 2", "-c", "status " + name, "-c",
                        "status " + name + "_t2", "--timeline", "t.csv", "--report", "r.html"});
        ASSERT_EQ(r.exit, 0) << length << "\n" << r.err;
        EXPECT_THAT(r.out, HasSubstr("platform 1           closed"));
        EXPECT_THAT(r.out, HasSubstr("rail                 at service position (0 m), at rest"));
        std::string csv = Read(Path("t.csv"));
        for (const char *col : {"_t2.rail_pos_m", "_t2.rail_target_m", "_t2.rail_speed_mps"})
            for (double v : Column(csv, name + col)) EXPECT_EQ(v, 0.0) << length << col;
        EXPECT_THAT(Read(Path("r.html")), HasSubstr("<img id=\"render-end\""));
        Result save = Run({"long.scn", "-q", "-c", "step 1", "--save", "s.scn"});
        EXPECT_EQ(save.exit, 1);
        EXPECT_THAT(save.err, HasSubstr("cannot be saved"));
    }
}

// A description line that starts like a vessel's block header ("Pad39A_t2:
// ...") is not that vessel's block: the rail's target and speed are read from
// the vessel's own lines.
TEST_F(Outputs, ADescriptionLineNamedLikeAVesselIsNotItsBlock) {
    if (!HaveTowers()) GTEST_SKIP() << "no tower module";
    Result r = Run({kFaults + "/timeline-desc-line.scn", "-q", "--readable", "-c", "family Pad39A_t2 CommandEx 1 13",
                    "-c", "run 4", "-c", "status Pad39A_t2", "--timeline", "t.csv"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::string csv = Read(Path("t.csv"));
    std::vector<double> target = Column(csv, "Pad39A_t2.rail_target_m"), speed = Column(csv, "Pad39A_t2.rail_speed_mps");
    ASSERT_GT(target.size(), 100u);
    for (double v : target) EXPECT_TRUE(std::isfinite(v));
    for (double v : speed) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(target.back(), 300.0);
    EXPECT_GT(speed.back(), 0.0);
    EXPECT_THAT(r.out, HasSubstr("rail                 at"));
    EXPECT_THAT(r.out, HasSubstr("moving"));
}

// An install tree of the test's own beside the built one: its modules and
// meshes linked, its Config/ a copy that a test may change.
std::string CopyOfTheTree(const std::string &dir) {
    const fs::path root = fs::path(dir) / "root", built = ZELMAR_ROOT;
    fs::create_directories(root);
    fs::create_directory_symlink(built / "Modules", root / "Modules");
    fs::copy(built / "Meshes", root / "Meshes", fs::copy_options::recursive);
    fs::copy(built / "Config", root / "Config", fs::copy_options::recursive);
    fs::create_directory(root / "Scenarios");
    return root.string();
}

// Plots of spans far below a nanometre or far from zero end, from a CSV file
// (`plot`) and from a run's own timeline (`--plot`).
TEST_F(Outputs, PlotsOfTinySpansAndLargeOffsetsEnd) {
    const struct {
        std::vector<std::string> args;
        const char *file;
    } cases[] = {
        {{kPlain, "-c", "plot " + kFaults + "/plot-tiny-span.csv a.png"}, "a.png"},
        {{kPlain, "-c", "plot " + kFaults + "/plot-huge-offset.csv b.png"}, "b.png"},
        {{kPlain, "-c", "plot " + kFaults + "/plot-huge-offset.csv c.svg"}, "c.svg"},
        {{kFaults + "/plot-tiny-rail-target.scn", "-c", "step 3", "--plot", "d.png"}, "d.png"},
        {{kFaults + "/plot-tiny-rail-target.scn", "-c", "step 3", "--report", "e.html"}, "e.html"},
    };
    for (const auto &c : cases) {
        if (c.args[0] != kPlain && !HaveTowers()) continue;
        std::vector<std::string> args = c.args;
        args.push_back("-q");
        Result r = Run(args);
        ASSERT_EQ(r.exit, 0) << c.file << "\n" << r.err;
        if (fs::path(c.file).extension() == ".png") EXPECT_EQ(pictures::ReadPng(Path(c.file)).width, 1200) << c.file;
        else EXPECT_GT(fs::file_size(Path(c.file)), 1000u) << c.file;
    }
}

// Meshes with vertices that are no place (NaN, infinite) or far beyond any
// scene (1e30, seen from inside too): `render` draws what has a place.
TEST_F(Outputs, RenderDrawsMeshesWithVerticesThatAreNoPlace) {
    const std::string root = CopyOfTheTree(dir);
    fs::copy_file(kFaults + "/Box.cfg", root + "/Config/Box.cfg");
    const std::string nanMesh = Read(kFaults + "/nan-vertex.msh");
    auto with = [&](const std::string &first) {
        std::string m = nanMesh;
        return m.replace(m.find("nan 0 0"), 7, first);
    };
    const struct {
        const char *what;
        std::string mesh;
    } cases[] = {
        {"nan", nanMesh},
        {"inf", with("inf 0 0")},
        {"-inf", with("0 -inf 0")},
        {"1e30", with("1e30 1e30 0")},
        {"1e308", with("1e308 -1e308 1e308")},
        {"plain", with("0 0 0")},
    };
    for (const auto &c : cases) {
        std::ofstream(root + "/Meshes/Box.msh", std::ios::binary | std::ios::trunc) << c.mesh;
        Result r = Run({"--root", root, kFaults + "/box.scn", "-q", "-c", "render B1 a.png 64x48", "-c",
                        "render B1 b.png 0,0,0:0,0,1 64x48", "-c", "render B1 c.png side 64x48"});
        ASSERT_EQ(r.exit, 0) << c.what << "\n" << r.err;
        for (const char *f : {"a.png", "b.png", "c.png"}) EXPECT_EQ(pictures::ReadPng(Path(f)).width, 64) << c.what;
    }
}

// A class description with a number no index or id can be, or with a UTF-8
// byte-order mark: `status` and the run go on (the first is warned about and
// counts as no description; the second is read as written).
TEST_F(Outputs, ClassDescriptionsWithHugeNumbersOrAByteOrderMark) {
    if (!HaveTowers()) GTEST_SKIP() << "no tower module";
    const std::string root = CopyOfTheTree(dir);
    const std::string file = root + "/Config/Vessels/Zelmar/ZelmarGRVKtower1.describe";
    const std::string original = Read(file);
    const struct {
        std::string text;
        const char *shown, *warning;
    } cases[] = {
        {original + Read(kFaults + "/describe-extra-line.txt"), "animation 0", "an animation's index must be"},
        {original + "lights 1e300 = floodlights\n", "animation 0", "the number of lights must be"},
        {original + "dialog = -1e300\n", "animation 0", "the dialog's template id must be"},
        {"\xEF\xBB\xBF" + original, "platform 1           closed", nullptr},
        {original, "platform 1           closed", nullptr},
    };
    for (const auto &c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        Result r = Run({"--root", root, kTower, "-q", "--readable", "-c", "step 1", "-c", "status Pad1"});
        ASSERT_EQ(r.exit, 0) << c.shown << "\n" << r.err;
        EXPECT_THAT(r.out, HasSubstr(c.shown));
        if (c.warning) EXPECT_THAT(r.err, HasSubstr(c.warning));
        else EXPECT_THAT(r.err, Not(HasSubstr("describe")));
    }
}

// Script words in double quotes hold blanks: pictures can be written to
// such paths; a quote left open is a bad line.
TEST_F(Outputs, QuotedScriptWordsHoldBlanks) {
    if (!HaveTowers()) GTEST_SKIP() << "no tower module";
    fs::create_directory(Path("my pictures"));
    Write("a timeline.csv", Read(kFaults + "/plot-tiny-span.csv"));
    Result r = Run({kTower, "-q", "-c", "step 2", "-c", "render Pad1 \"my pictures/pad one.png\" 64x48", "-c",
                    "plot \"a timeline.csv\" \"my pictures/a plot.svg\"", "-c",
                    "dialog Pad1 --png \"my pictures/the dialog.png\"", "-c", "echo \"kept as written\""});
    ASSERT_EQ(r.exit, 0) << r.err;
    for (const char *f : {"my pictures/pad one.png", "my pictures/a plot.svg", "my pictures/the dialog.png"})
        EXPECT_TRUE(fs::exists(Path(f))) << f;
    EXPECT_THAT(r.out, HasSubstr("\"kept as written\"\n"));
    const struct {
        std::string command, message;
    } bad[] = {
        {"render Pad1 \"a b.png", "-c#1:1: a quote opened at column 13 is not closed"},
        {"plot \"a.csv\" \"my pictures/x.gif\"", "'my pictures/x.gif' ends neither in .png nor in .svg"},
        {"render Pad1 \"no folder/a.png\"", "no folder 'no folder'"},
    };
    for (const auto &b : bad) {
        Result f = Run({kTower, "-q", "-c", b.command});
        EXPECT_EQ(f.exit, 2) << b.command;
        EXPECT_THAT(f.err, HasSubstr(b.message));
    }
}

// An unknown command word of any length gets its message, the word shown by
// its start and its length.
TEST_F(Outputs, UnknownCommandsOfAnyLengthAreNamed) {
    const struct {
        std::string word, shown;
    } cases[] = {
        {"stpe", "unknown command 'stpe' (did you mean 'step'?)"},
        {std::string(2 << 20, 's'), "unknown command '" + std::string(48, 's') + "... (2097152 bytes)'"},
        {"step" + std::string(100, 'x'), "unknown command 'step" + std::string(44, 'x') + "... (104 bytes)'"},
    };
    for (const auto &c : cases) {
        Write("long.hsim", c.word + " 1\n");
        Result r = Run({kPlain, "--script", "long.hsim"});
        EXPECT_EQ(r.exit, 2);
        EXPECT_THAT(r.err, HasSubstr("long.hsim:1: " + c.shown));
        EXPECT_LT(r.err.size(), 400u);
    }
}

}  // namespace
