// The docs stay true.
//
// Runnable examples: in README.md and docs/*.md, the fenced blocks are taken
// in order, in one working folder per document that holds `build/root` (the
// built install tree):
//   ```scn file=NAME, ```hsim file=NAME   written to NAME
//   ```sh                                 every line that starts with
//                                         build/root/hostsim is run (lines
//                                         ending in '\' continue)
//   ```hsim [scenario=S]                  run as a script on S (Zelmar/Demo)
//   ```output                             each of its lines appears in what the
//                                         run before it printed (blanks
//                                         collapsed; lines with "..." skipped)
// Every run must succeed. Other blocks (```text, ```cpp, plain ```) are not run.
//
// Figures: the times, ranges and thresholds the guides give are measured
// again with hostsim, and each table row must stand in both guides as written.
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testsupport::Quote;
using testsupport::Read;
using testsupport::Result;

namespace {

// The built tree that the tests run; kSource below is the tree whose documents they read.
const std::string kRoot = ZELMAR_ROOT;
const std::string kSource = ZELMAR_SOURCE_DIR;

// Reduces each run of spaces and tabs to one space and trims both ends. A blank is only
// remembered, and written when the next visible character arrives, so trailing blanks vanish: "  a
// \t b " becomes "a b".
std::string Collapse(const std::string &line) {
    std::string out;
    bool blank = false;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            // Stays false while nothing has been written yet, which drops leading blanks.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

struct Block {
    std::string info;  // the words after ```
    std::string text;
    int line;          // of the opening fence
};

// Splits a document into its fenced blocks, in order. Only a fence at the very start of a line
// counts; an indented one is ordinary text. Fences simply alternate between opening and closing,
// and a block left open runs to the end of the document.
std::vector<Block> Blocks(const std::string &markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    // Points into the vector, whose elements may move on push_back. That is sound because a block
    // is only added while this is null, and the pointer is taken again right after.
    Block *open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back({line.substr(3), "", number});
                open = &blocks.back();
            }
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

std::vector<std::string> Words(const std::string &s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// Returns the value of the first key=value word: "file" on "file=a.scn" gives "a.scn". A missing
// key and an empty value both give an empty string. Values cannot hold blanks, since Words has
// already split there.
std::string Option(const std::vector<std::string> &words, const std::string &key) {
    for (const auto &w : words)
        if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
    return "";
}

// A temporary working folder that lives as long as the object. The built tree is linked in and not
// copied, so whatever a command writes below build/root lands in the real tree.
class Folder {
public:
    Folder() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/docs-test-XXXXXX";
        dir_ = mkdtemp(pattern);
        fs::create_directories(dir_ + "/build");
        fs::create_directory_symlink(kRoot, dir_ + "/build/root");
    }
    // remove_all deletes the symlink itself and does not follow it, so the built tree survives.
    ~Folder() { fs::remove_all(dir_); }
    const std::string &Dir() const { return dir_; }
    void Write(const std::string &name, const std::string &text) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    Result Shell(const std::string &command) const { return testsupport::Shell(dir_, command); }

private:
    std::string dir_;
};

// Runs the document's examples; returns how many runs there were.
int RunExamples(const std::string &docPath) {
    std::string name = fs::path(docPath).filename().string();
    Folder folder;
    std::string last;
    bool ran = false;
    int runs = 0;
    // Runs one command and keeps its output for the output block that may follow. A zero exit is
    // not enough: a "hostsim:" message on the error stream fails the run too. Failures are
    // recorded without stopping, so the later examples of the document still run.
    auto run = [&](const std::string &command, int line) {
        Result r = folder.Shell(command);
        EXPECT_EQ(r.exit, 0) << name << ":" << line << ": " << command << "\n" << r.err;
        EXPECT_THAT(r.err, ::testing::Not(HasSubstr("hostsim:"))) << name << ":" << line << ": " << command;
        last = r.out;
        ran = true;
        ++runs;
    };
    for (const Block &b : Blocks(Read(docPath))) {
        std::vector<std::string> info = Words(b.info);
        std::string kind = info.empty() ? "" : info[0];
        std::string file = Option(info, "file");
        // Must come before the plain hsim branch, or a script that is only meant to be saved under
        // its name would be run as well.
        if ((kind == "scn" || kind == "hsim") && !file.empty()) {
            folder.Write(file, b.text);
        } else if (kind == "sh") {
            std::istringstream lines(b.text);
            std::string line, command;
            int offset = 0;
            while (std::getline(lines, line)) {
                ++offset;
                command += line;
                // Drops the backslash and keeps what has been gathered, so the next line is
                // appended to the same command. The prefix test below therefore sees the joined
                // command, not its separate lines.
                if (!command.empty() && command.back() == '\\') {
                    command.pop_back();
                    continue;
                }
                if (command.rfind("build/root/hostsim", 0) == 0) run(command, b.line + offset);
                command.clear();
            }
        } else if (kind == "hsim") {
            std::string scenario = Option(info, "scenario");
            // Each script block overwrites this same file, which works because the script is run
            // at once.
            folder.Write(".example.hsim", b.text);
            run("build/root/hostsim " + Quote(scenario.empty() ? "Zelmar/Demo" : scenario) +
                    " --script .example.hsim",
                b.line);
        } else if (kind == "output") {
            // Only the latest run is compared: after a shell block with several commands, that is
            // the last of them.
            EXPECT_TRUE(ran) << name << ":" << b.line << ": an output block with no run before it";
            std::vector<std::string> printed;
            std::istringstream out(last);
            for (std::string l; std::getline(out, l);) printed.push_back(Collapse(l));
            std::istringstream expected(b.text);
            for (std::string l; std::getline(expected, l);) {
                std::string want = Collapse(l);
                if (want.empty() || want.find("...") != std::string::npos) continue;
                bool found = false;
                // A wanted line may be just a part of a printed one, and the order of the lines is
                // not checked.
                for (const auto &p : printed) found = found || p.find(want) != std::string::npos;
                EXPECT_TRUE(found) << name << ":" << b.line << ": not printed: \"" << want << "\"\nprinted:\n"
                                   << last;
            }
        }
    }
    return runs;
}

TEST(DocsExamples, RunAsWrittenAgainstTheShippedScenarios) {
    std::vector<std::string> docs{kSource + "/README.md"};
    for (const auto &e : fs::directory_iterator(kSource + "/docs"))
        if (e.path().extension() == ".md") docs.push_back(e.path().string());
    // Directory order is unspecified; sorting keeps the order of runs and messages the same
    // everywhere.
    std::sort(docs.begin(), docs.end());
    int runs = 0;
    for (const auto &d : docs) runs += RunExamples(d);
    // The guides' walk-through, the family calls, hostsim.md's and ui.md's scripts at least.
    EXPECT_GE(runs, 8);
}

// ---------------------------------------------------------------------------
// Figures

class Figures : public ::testing::Test {
protected:
    // Runs hostsim in the suite's shared folder. Every argument is quoted on its own, so a whole
    // command such as "step 1" reaches the program as one argument after -c.
    static Result Hostsim(const std::vector<std::string> &args) {
        std::string cmd = Quote(kRoot + "/hostsim");
        for (const auto &a : args) cmd += " " + Quote(a);
        return folder->Shell(cmd + " --log /dev/null --host-words");  // the events as the host names them
    }
    // The time of the summary's event line that holds `what`, or NaN.
    static double EventTime(const std::string &out, const std::string &what) {
        // Escapes the regex characters in the searched text, so that "(0, 0, 110)" matches its
        // brackets literally instead of forming a group.
        std::regex line("t=([0-9.]+) s  [^\n]*" + std::regex_replace(what, std::regex(R"([()\[\].*+?])"), R"(\$&)"));
        double t = NAN;
        // Each match overwrites the one before, so the last such event in the output counts.
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
            t = std::stod((*it)[1]);
        return t;
    }
    static std::string OneDecimal(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", v);
        return text;
    }
    // Each guide holds the row as written.
    static void ExpectRow(const std::string &row) {
        for (const char *doc : {"/docs/guide.md", "/docs/player.md"})
            EXPECT_THAT(Read(kSource + doc), HasSubstr(row)) << doc;
    }

    // One folder serves all tests of the suite; Hostsim relies on it and can only be called
    // between these two functions.
    static void SetUpTestSuite() { folder = new Folder; }
    static void TearDownTestSuite() { delete folder; }
    static Folder *folder;
};
Folder *Figures::folder = nullptr;

TEST_F(Figures, RailTravelTimes) {
    struct Move {
        int from, to;
        const char *row;
    } moves[] = {
        {0, 110, "| mobile tower, service position → setting rocket on launch pad (0 → 110 m) | "},
        {0, 300, "| mobile tower, service position → launch position (0 → 300 m) | "},
        {0, 410, "| mobile tower, service position → farthest position (0 → 410 m) | "},
        {110, 300, "| mobile tower, setting rocket on launch pad → launch position (110 → 300 m) | "},
        {300, 410, "| mobile tower, launch position → farthest position (300 → 410 m) | "},
    };
    // Maps a station in metres to its command code. 410 is the fallback, so a further station
    // needs an arm of its own or it would silently be sent to 14.
    auto code = [](int at) { return at == 0 ? 12 : at == 110 ? 11 : at == 300 ? 13 : 14; };
    for (const Move &m : moves) {
        for (bool back : {false, true}) {
            // The way back swaps the ends but is held to the same table row, so both directions
            // must agree once rounded to a tenth.
            int from = back ? m.to : m.from, to = back ? m.from : m.to;
            // Placed at the start at once, one step, then the drive.
            Result r = Hostsim({"Zelmar/Demo", "--dt", "0.02", "-c",
                                "family Pad39A_t2 CommandEx 0 " + std::to_string(code(from)), "-c", "step 1", "-c",
                                "family Pad39A_t2 CommandEx 1 " + std::to_string(code(to)), "-c", "run 400"});
            ASSERT_EQ(r.exit, 0) << r.err;
            // The event time counts from the start of the run, while the drive is ordered after
            // one step of 0.02 s, which is taken off here. NaN stays NaN through the subtraction,
            // so the check below still catches a missing event.
            double t = EventTime(r.out, "attachment TWR2 at (0, 0, " + std::to_string(to) + ")") - 0.02;
            ASSERT_FALSE(std::isnan(t)) << r.out;
            // The same time either way.
            ExpectRow(std::string(m.row) + OneDecimal(t) + " s |");
        }
    }
    // With steps of 1 s.
    Result r = Hostsim({"Zelmar/Demo", "--dt", "1", "-c", "family Pad39A_t2 CommandEx 1 13", "-c", "run 300"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Nothing is subtracted here: the drive is ordered before the first step, at t = 0.
    double t = EventTime(r.out, "attachment TWR2 at (0, 0, 300)");
    ASSERT_FALSE(std::isnan(t)) << r.out;
    ExpectRow("the drive from 0 m to 300 m takes " + std::to_string(static_cast<int>(std::lround(t))) + " s");
}

TEST_F(Figures, SwingTimes) {
    // The first two entries share one row, so platforms 1 and 2 must take the same time to a tenth
    // of a second. In the last entry the click goes to the main tower, but the event is looked for
    // on the mobile one.
    struct Swing {
        std::vector<std::string> commands;  // from t = 0.02 on
        std::string event;
        const char *row;
    } swings[] = {
        {{"click Pad39A 1007"}, "Pad39A: animation 0 at 1", "| platform 1 or 2, full swing from the dialog | "},
        {{"click Pad39A 1011"}, "Pad39A: animation 1 at 1", "| platform 1 or 2, full swing from the dialog | "},
        {{"click Pad39A 1022"}, "Pad39A: animation 2 at 1", "| platform 3, full swing | "},
        {{"family Pad39A Command 8"}, "Pad39A: animation 0 at 1",
         "| platform 1 opened by another add-on's vessel (family code 8) | "},
        {{"click Pad39A 1005"}, "Pad39A_t2: animation 0 at 1", "| mobile tower's platform rig, unfolding or folding | "},
    };
    for (const Swing &s : swings) {
        // The single step comes first, then the swing's own commands, then the long run that lets
        // the movement finish. The time of that step is subtracted from the event below.
        std::vector<std::string> args{"Zelmar/Demo", "--dt", "0.02", "-c", "step 1"};
        for (const auto &c : s.commands) args.insert(args.end(), {"-c", c});
        args.insert(args.end(), {"-c", "run 60"});
        Result r = Hostsim(args);
        ASSERT_EQ(r.exit, 0) << r.err;
        double t = EventTime(r.out, s.event) - 0.02;
        ASSERT_FALSE(std::isnan(t)) << r.out;
        ExpectRow(std::string(s.row) + OneDecimal(t) + " s |");
    }
}

// The ground elevation's range through the editor page, and the Sun's
// elevation at which the floodlights come on.
TEST_F(Figures, ElevationRangeAndLightsThreshold) {
    // Control 1014 takes the typed elevation and 1001 applies it. The two values out of range go
    // first, followed by the two limits themselves, which must be accepted without a beep.
    Result r = Hostsim({"Zelmar/Demo", "-c", "editor Pad39A", "-c", "page Main tower", "-c", "type 1014 60", "-c",
                        "click 1001", "-c", "type 1014 0", "-c", "click 1001", "-c", "type 1014 50", "-c",
                        "click 1001", "-c", "type 1014 0.1", "-c", "click 1001", "-q"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(R"("text":"50.0")"));  // 60 clamped
    EXPECT_THAT(r.out, HasSubstr(R"("text":"0.1")"));   // 0 clamped
    EXPECT_THAT(r.out, HasSubstr(R"("beeps":2)"));      // 50 and 0.1 taken as typed: no more beeps
    ExpectRow("**0.1 m to 50 m**");

    // Steps of 1 s put events on whole seconds, so the conversions of the time to int below lose
    // nothing.
    Result night = Hostsim({"Zelmar/Demo", "--dt", "1", "-c", "run 600"});
    ASSERT_EQ(night.exit, 0) << night.err;
    double on = EventTime(night.out, "Pad39A: lights 0-5 on");
    ASSERT_FALSE(std::isnan(on)) << night.out;
    // The Sun just before and at that step.
    Result sun = Hostsim({"Zelmar/Demo", "--dt", "1", "-c", "run " + std::to_string(static_cast<int>(on) - 1), "-c",
                          "print Pad39A", "-c", "step 1", "-c", "print Pad39A", "-q"});
    ASSERT_EQ(sun.exit, 0) << sun.err;
    std::regex elevation(R"("sun_elevation":([-0-9.e]+))");
    std::vector<double> seen;
    for (auto it = std::sregex_iterator(sun.out.begin(), sun.out.end(), elevation); it != std::sregex_iterator(); ++it)
        seen.push_back(std::stod((*it)[1]));
    // Both readings must be there before they are indexed below.
    ASSERT_EQ(seen.size(), 2u) << sun.out;
    // Two neighbouring steps enclose the threshold: at 3.0 or more the lights were still off, and
    // at the step that switched them on the Sun was below it. That is what the guides' "less than"
    // claims.
    EXPECT_GE(seen[0], 3.0);
    EXPECT_LT(seen[1], 3.0);
    ExpectRow("less than 3°");
    EXPECT_THAT(Read(kSource + "/docs/guide.md"),
                HasSubstr("they come on at t = " + std::to_string(static_cast<int>(on)) + " s with steps of 1 s"));
    // This document gives the same moment in minutes: 300 s would read "about 5.0 minutes". The
    // two wordings differ, so each document is checked by itself and not through ExpectRow.
    EXPECT_THAT(Read(kSource + "/docs/player.md"), HasSubstr("about " + OneDecimal(on / 60.0) + " minutes"));
}

}  // namespace
