// hostsim's host-free parts: the command line, script checking, family-call
// arguments, staged outputs and the watch of events.
#include "family_call.h"
#include "options.h"
#include "registry.h"
#include "script.h"
#include "staged_files.h"
#include "watch.h"
#include "tests/support/RunHostsim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace hostsim;
using ::testing::HasSubstr;

namespace {

// A table shaped like hostsim's own, so that every kind of parameter and
// check is exercised without the host.
Registry MakeRegistry() {
    Registry r;
    // The tests parse and check commands but run none, so one empty handler serves every entry of
    // the table.
    auto noop = [](Session &, const Invocation &) {};
    r.Add({"dt", {Param::NonNegative("S")}, "", noop});
    r.Add({"run", {Param::Positive("S")}, "", noop});
    r.Add({"step", {Param::Count("N")}, "", noop});
    r.Add({"print", {Param::Word("NAME").Optional()}, "", noop});
    r.Add({"family", {Param::Word("NAME"), Param::Word("CALL"), Param::Words("ARGS")}, "", noop,
           [](const std::vector<std::string> &args) -> std::optional<std::string> {
               // The check gets the whole argument list, in which args[0] is the vessel name, so
               // the call itself starts at args[1]. NAME and CALL are required parameters, and a
               // line without them is reported as missing NAME or CALL, so begin() + 1 stays in
               // range.
               std::string fault;
               if (ParseFamilyCall({args.begin() + 1, args.end()}, &fault)) return std::nullopt;
               return fault;
           }});
    r.Add({"type", {Param::Integer("ID"), Param::Text("TEXT")}, "", noop});
    r.Add({"echo", {Param::Text("TEXT").Optional()}, "", noop});
    r.Add({"watch", {Param::Choice("STATE", {"on", "off"})}, "", noop});
    // Two callbacks follow the handler: the first refuses a path that cannot be written, the
    // second names the files the command will write. The second list is what lets a plan notice
    // that a save and --trace share one file.
    r.Add({"save", {Param::Text("FILE")}, "", noop,
           [](const std::vector<std::string> &args) { return CheckOutputPath(args[0]); }, "",
           [](const std::vector<std::string> &args) { return std::vector<std::string>{args[0]}; }});
    return r;
}

// Gives the message of the ScriptError that the text raises, or an empty string when it parses.
// The registry is a temporary and the parsed invocations point into it, so they are dropped here
// and only the text of the message leaves the function.
std::string ScriptFault(const std::string &text) {
    try {
        ParseScript(text, "demo.hsim", MakeRegistry());
    } catch (const ScriptError &e) {
        return e.what();
    }
    return "";
}

// Owns a fresh folder under /tmp for one test. The destructor removes the tree, also when an
// ASSERT leaves the test early, so objects that still use files in it should be declared after it.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/hostsim-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    // Makes the missing parent folders first, so "Scenarios/Zelmar/Demo.scn" needs no setup of its
    // own. Binary mode keeps line ends as given, and the unnamed stream closes at the end of its
    // statement, so the content can be read back as soon as the path is returned.
    std::string File(const std::string &name, const std::string &content) const {
        fs::path p = fs::path(path) / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // Lists files and folders at every depth. Directory iteration has no fixed order, so the names
    // are sorted to make two listings comparable. Equal listings prove that no name came or went,
    // not that contents are unchanged; tests read the files for that.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(path)) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path;
};

using testsupport::Read;

}  // namespace

TEST(HostsimScript, ReadsCommandsWithTheirLinesAndArguments) {
    std::string text =
        "# a demo\r\n"
        "\r\n"
        "dt 0.05   # longer steps\r\n"
        "  step 3\r\n"
        "print\n"
        "type 1003  12.55  and more # typed\n"
        "echo  a#b   c \n"
        "family Pad1 CommandVector 3 1 2 3\n";
    const Registry registry = MakeRegistry();  // the invocations point into it
    std::vector<Invocation> c = ParseScript(text, "demo.hsim", registry);
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].spec->name, "dt");
    EXPECT_EQ(c[0].Where(), "demo.hsim:3");
    EXPECT_DOUBLE_EQ(c[0].Number(0), 0.05);
    // This line ends in \r\n, so a carriage return left on the argument would spoil the whole
    // number.
    EXPECT_EQ(c[1].Int(0), 3);
    EXPECT_EQ(c[1].Where(), "demo.hsim:4");
    // NAME is optional and was left out, which Has(0) tells apart from an argument that was given.
    EXPECT_FALSE(c[2].Has(0));
    // Text keeps its inner spacing and stops at the comment.
    EXPECT_EQ(c[3].args, (std::vector<std::string>{"1003", "12.55  and more"}));
    // A # inside a word is plain text: "a#b" stays whole, while the "# typed" after a space on the
    // line before was cut. The three inner spaces stay and the trailing one goes.
    EXPECT_EQ(c[4].args, (std::vector<std::string>{"a#b   c"}));
    EXPECT_EQ(c[5].args, (std::vector<std::string>{"Pad1", "CommandVector", "3", "1", "2", "3"}));
    EXPECT_EQ(c[5].text, "family Pad1 CommandVector 3 1 2 3");
}

TEST(HostsimScript, BadLinesNameFileLineAndFault) {
    // The fault is matched as a part of the message, so an entry may leave out the tail, as the
    // CloseControls one does with its usage. The number limits sit just past the edge: 2147483648
    // is 2^31, one above the largest signed 32-bit value, and 4294967296 is 2^32, one above the
    // largest unsigned one.
    struct Case {
        std::string text, fault;
    } cases[] = {
        {"stpe 3", "demo.hsim:1: unknown command 'stpe' (did you mean 'step'?)"},
        {"launch", "demo.hsim:1: unknown command 'launch'"},
        {"Step 3", "demo.hsim:1: unknown command 'Step' (did you mean 'step'?)"},
        {"# c\n\nstep 1\nstep", "demo.hsim:4: step: missing N (usage: step N)"},
        {"step 1 2", "demo.hsim:1: step: too many arguments (usage: step N)"},
        {"step x", "demo.hsim:1: step: N must be a whole number >= 0, got 'x'"},
        {"step -1", "demo.hsim:1: step: N must be a whole number >= 0, got '-1'"},
        {"step 1.5", "demo.hsim:1: step: N must be a whole number >= 0, got '1.5'"},
        {"step 99999999999", "demo.hsim:1: step: N must be a whole number >= 0, got '99999999999'"},
        {"dt abc", "demo.hsim:1: dt: S must be a number >= 0, got 'abc'"},
        {"dt -0.02", "demo.hsim:1: dt: S must be a number >= 0, got '-0.02'"},
        {"dt nan", "demo.hsim:1: dt: S must be a number >= 0, got 'nan'"},
        {"dt inf", "demo.hsim:1: dt: S must be a number >= 0, got 'inf'"},
        {"dt 0.02s", "demo.hsim:1: dt: S must be a number >= 0, got '0.02s'"},
        {"run 0", "demo.hsim:1: run: S must be a number > 0, got '0'"},
        {"run -1", "demo.hsim:1: run: S must be a number > 0, got '-1'"},
        {"run inf", "demo.hsim:1: run: S must be a number > 0, got 'inf'"},
        {"print a b", "demo.hsim:1: print: too many arguments (usage: print [NAME])"},
        {"type x hello", "demo.hsim:1: type: ID must be a whole number, got 'x'"},
        {"type 7", "demo.hsim:1: type: missing TEXT (usage: type ID TEXT)"},
        {"watch maybe", "demo.hsim:1: watch: STATE must be one of on, off, got 'maybe'"},
        {"family", "demo.hsim:1: family: missing NAME (usage: family NAME CALL ARGS...)"},
        {"family Pad1", "demo.hsim:1: family: missing CALL (usage: family NAME CALL ARGS...)"},
        {"family Pad1 Fly 3", "demo.hsim:1: family: unknown family operation 'Fly'"},
        {"family Pad1 command 8", "demo.hsim:1: family: unknown family operation 'command'"},
        {"family Pad1 Command", "demo.hsim:1: family: Command takes 1 argument (usage: family NAME Command CODE)"},
        {"family Pad1 CommandVector 3 1 2",
         "demo.hsim:1: family: CommandVector takes 4 arguments (usage: family NAME CommandVector CODE X Y Z)"},
        {"family Pad1 CloseControls 1", "demo.hsim:1: family: CloseControls takes 0 arguments"},
        {"family Pad1 Command 8.5", "demo.hsim:1: family: Command: '8.5' is not a 32-bit whole number"},
        {"family Pad1 Command 2147483648", "demo.hsim:1: family: Command: '2147483648' is not a 32-bit whole number"},
        {"family Pad1 CommandEx 0 4294967296",
         "demo.hsim:1: family: CommandEx: '4294967296' is not a 32-bit whole number"},
        {"family Pad1 CommandValue 10 abc", "demo.hsim:1: family: CommandValue: 'abc' is not a number"},
        {"save /no/such/folder/x.scn", "demo.hsim:1: save: cannot write '/no/such/folder/x.scn': no folder '/no/such/folder'"},
    };
    // The input is printed on failure, since the cases share this one line.
    for (const auto &c : cases) EXPECT_THAT(ScriptFault(c.text), HasSubstr(c.fault)) << c.text;
    EXPECT_EQ(ScriptFault("dt 0\nstep 2\ndt 0.0"), "") << "a step of 0 s is a paused frame";
}

// Arguments arrive as words without the vessel name, operation first. An empty result means a
// refusal, so each one is asserted before it is dereferenced.
TEST(HostsimFamilyCall, ArgumentsReachTheirFields) {
    std::string fault;
    auto vec = ParseFamilyCall({"CommandVector", "3", "1", "-2.5", "1e3"}, &fault);
    ASSERT_TRUE(vec) << fault;
    EXPECT_EQ(vec->op, FamilyCall::Op::CommandVector);
    EXPECT_EQ(vec->a, 3);
    EXPECT_EQ(vec->vector[1], -2.5);
    // Vector parts are read as real numbers, exponent form included: "1e3" gives 1000.
    EXPECT_EQ(vec->vector[2], 1000.0);

    // CommandEx takes its second argument from the signed and the unsigned 32-bit range alike: -1
    // wraps to 2^32 - 1 = 4294967295, the same value that the unsigned spelling below gives.
    auto ex = ParseFamilyCall({"CommandEx", "1", "-1"}, &fault);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->a, 1);
    EXPECT_EQ(ex->code, 4294967295u);  // as a C caller's conversion gives it
    auto ex2 = ParseFamilyCall({"CommandEx", "0", "4294967295"}, &fault);
    ASSERT_TRUE(ex2);
    EXPECT_EQ(ex2->code, 4294967295u);

    auto value = ParseFamilyCall({"CommandValue", "10", "nan"}, &fault);
    ASSERT_TRUE(value);
    // A NaN is unequal even to itself, so EXPECT_EQ could not check it. CommandValue lets "nan"
    // through, while the script command dt refuses it.
    EXPECT_TRUE(std::isnan(value->value));

    auto pair = ParseFamilyCall({"CommandPairB", "-4", "5"}, &fault);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->a, -4);
    EXPECT_EQ(pair->b, 5);

    // Each name must survive the round trip from word to operation and back, and the three must
    // count as queries. CloseControls below is the counterexample that is not one.
    for (const char *query : {"QueryInt", "QueryReal", "QueryVector"}) {
        auto q = ParseFamilyCall({query, "7"}, &fault);
        ASSERT_TRUE(q);
        EXPECT_TRUE(q->IsQuery());
        EXPECT_STREQ(FamilyOpName(q->op), query);
    }
    auto close = ParseFamilyCall({"CloseControls"}, &fault);
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->IsQuery());
}

TEST(HostsimRegistry, RejectsMalformedTablesAndMakesUsage) {
    Registry r = MakeRegistry();
    auto noop = [](Session &, const Invocation &) {};
    // Faults in the table itself are logic_error, apart from the ScriptError that a bad script
    // line raises. Here the name is taken already.
    EXPECT_THROW(r.Add({"step", {}, "", noop}), std::logic_error);
    // A required parameter after an optional one would leave it unclear which of the two a single
    // argument fills.
    EXPECT_THROW(r.Add({"a", {Param::Word("X").Optional(), Param::Word("Y")}, "", noop}), std::logic_error);
    // A Text parameter takes the rest of the line, so nothing can follow it.
    EXPECT_THROW(r.Add({"b", {Param::Text("T"), Param::Word("Y")}, "", noop}), std::logic_error);
    EXPECT_EQ(r.Find("family")->Usage(), "family NAME CALL ARGS...");
    // A choice shows its allowed values in the usage and not its parameter name, STATE.
    EXPECT_EQ(r.Find("watch")->Usage(), "watch on|off");
    EXPECT_EQ(r.Find("print")->Usage(), "print [NAME]");
    // The text after the check replaces the usage built from the parameters, which would be "hud
    // ARGS..." here. nullptr stands for no check.
    r.Add({"hud", {Param::Words("ARGS")}, "", noop, nullptr, "hud [NAME] W H [RRGGBB]"});
    EXPECT_EQ(r.Find("hud")->Usage(), "hud [NAME] W H [RRGGBB]");
    // "prnt" is one letter short of a known name and gets a suggestion; "xyzzy" is near none, and
    // the empty answer means that no hint is given.
    EXPECT_EQ(r.Suggest("prnt"), "print");
    EXPECT_EQ(r.Suggest("xyzzy"), "");
}

namespace {

// Puts the program name in front, as argv[0], so that tests list just the real arguments; the
// vector is taken by value for that. The registry may die with the call because the options keep
// scripts and commands as text, which MakePlan parses later with a registry of its caller's.
CommandLine Parse(std::vector<const char *> args) {
    args.insert(args.begin(), "hostsim");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), MakeRegistry());
}

}  // namespace

// Files and -c commands share one list, so a.hsim, "step 1", b.hsim and "print" keep the order in
// which they were typed, even with the scenario name standing between them.
TEST(HostsimCommandLine, KeepsScriptsAndCommandsInTheirOrder) {
    CommandLine cl = Parse({"--script", "a.hsim", "-c", "step 1", "Demo", "--script", "b.hsim", "-c", "print",
                            "--dt", "0.1", "--save", "out.scn", "--trace", "t.jsonl", "--log", "l.log", "-q"});
    ASSERT_FALSE(cl.stop) << cl.err;
    const Options &o = cl.options;
    EXPECT_EQ(o.scenario, "Demo");
    EXPECT_DOUBLE_EQ(o.dt, 0.1);
    ASSERT_EQ(o.sources.size(), 4u);
    EXPECT_TRUE(o.sources[0].isFile);
    EXPECT_EQ(o.sources[0].text, "a.hsim");
    EXPECT_FALSE(o.sources[1].isFile);
    EXPECT_EQ(o.sources[1].text, "step 1");
    EXPECT_EQ(o.sources[2].text, "b.hsim");
    EXPECT_EQ(o.sources[3].text, "print");
    EXPECT_EQ(o.save, "out.scn");
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.log, "l.log");
    EXPECT_TRUE(o.quiet);
}

TEST(HostsimCommandLine, FaultsStopWithUsageExit) {
    struct Case {
        std::vector<const char *> args;
        std::string message;
    } cases[] = {
        {{}, "SCENARIO is required"},
        {{"Demo", "--dt", "abc"}, "--dt must be a number > 0, got 'abc'"},
        {{"Demo", "--dt", "0"}, "--dt must be a number > 0, got '0'"},
        {{"Demo", "--bogus"}, "--bogus"},
        {{"Demo", "-c"}, "-c"},
        {{"Demo", "Other"}, "Other"},
    };
    for (const auto &c : cases) {
        CommandLine cl = Parse(c.args);
        // Each fault has to do three things: stop the program, set the bad-input exit code and
        // name the culprit together with a pointer to --help.
        EXPECT_TRUE(cl.stop);
        EXPECT_EQ(cl.exitCode, kExitBadInput);
        EXPECT_THAT(cl.err, HasSubstr(c.message));
        EXPECT_THAT(cl.err, HasSubstr("--help"));
    }
    // Help needs no scenario, though a run does. It also stops, but with the success code and its
    // text in out, not in err.
    CommandLine help = Parse({"--help"});
    EXPECT_TRUE(help.stop);
    EXPECT_EQ(help.exitCode, kExitOk);
    EXPECT_THAT(help.out, HasSubstr("--script"));
    // The list is made from the registry passed in, so it shows the usage lines of this test's
    // table.
    CommandLine list = Parse({"--commands"});
    EXPECT_TRUE(list.stop);
    EXPECT_THAT(list.out, HasSubstr("family NAME CALL ARGS..."));
}

TEST(HostsimPlan, ResolvesScenarioNamesUnderTheInstallTree) {
    TempDir root;
    std::string full = root.File("Scenarios/Zelmar/Demo.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    std::string plain = root.File("Scenarios/Plain", "BEGIN_SHIPS\nEND_SHIPS\n");
    // A relative name is looked up below Scenarios, and the .scn ending may be left out.
    EXPECT_EQ(ResolveScenario(root.path, "Zelmar/Demo"), full);
    EXPECT_EQ(ResolveScenario(root.path, "Zelmar/Demo.scn"), full);
    EXPECT_EQ(ResolveScenario(root.path, full), full);
    // Cutting the four characters of ".scn" checks that the ending is added to absolute paths too.
    EXPECT_EQ(ResolveScenario(root.path, full.substr(0, full.size() - 4)), full);
    // This file has no ending at all, so the name must also be tried as it stands.
    EXPECT_EQ(ResolveScenario(root.path, "Plain"), plain);
    EXPECT_EQ(ResolveScenario(root.path, "Zelmar"), "");  // a folder is no scenario

    Options o;
    o.scenario = "Zelmar/Demo";
    o.sources = {{false, "step 2"}, {false, "print"}};
    const Registry registry = MakeRegistry();  // the plan's commands point into it
    Plan plan = MakePlan(o, registry, root.path);
    EXPECT_EQ(plan.scenarioPath, full);
    ASSERT_EQ(plan.commands.size(), 2u);
    // A command given with -c has no file name, so its place is the number of the -c, counted from
    // 1, and the line inside it.
    EXPECT_EQ(plan.commands[0].Where(), "-c#1:1");
    EXPECT_EQ(plan.commands[1].Where(), "-c#2:1");
}

TEST(HostsimPlan, BadFilesAreFoundBeforeTheRunAndTouchNothing) {
    TempDir dir;
    std::string scenario = dir.File("Scenarios/Demo.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    std::string good = dir.File("good.hsim", "step 1\n");
    std::string bad = dir.File("bad.hsim", "step 1\n\n# then a typo\nstpe 2\n");
    std::string existing = dir.File("out.scn", "keep me\n");
    // Taken once the input files are in place, so any name that planning adds or removes shows up
    // in the comparison at the end.
    std::vector<std::string> before = dir.Listing();

    // Each case sets up one fault and leaves the other fields empty. An empty root falls back on
    // the folder passed to MakePlan, where Demo exists; the last case sets a root and is refused
    // for it.
    struct Case {
        std::string scenario;
        std::vector<Options::Source> sources;
        std::string save, trace, root;
        std::string message;
    } cases[] = {
        {"Missing", {}, "", "", "", "scenario 'Missing' not found; looked for:"},
        {"Demo", {{true, dir.path + "/none.hsim"}}, "", "", "",
         "cannot read script '" + dir.path + "/none.hsim': No such file or directory"},
        {"Demo", {{true, dir.path}}, "", "", "", "it is a directory"},
        {"Demo", {{true, good}, {true, bad}}, "", "", "", bad + ":4: unknown command 'stpe' (did you mean 'step'?)"},
        {"Demo", {{false, "step 1"}, {false, "step x"}}, "", "", "", "-c#2:1: step: N must be a whole number"},
        {"Demo", {}, dir.path + "/no/out.scn", "", "", "--save: cannot write '" + dir.path + "/no/out.scn'"},
        {"Demo", {}, dir.path, "", "", "--save: '" + dir.path + "' is a folder"},
        {"Demo", {}, existing, existing, "", "--trace and --save name the same file"},
        {"Demo", {{false, "save " + existing}}, "", existing, "", "-c#1:1: save: '" + existing + "' is the --trace file"},
        {"Demo", {}, "", "", dir.path + "/nowhere", "install tree '" + dir.path + "/nowhere' is not a folder"},
    };
    for (const auto &c : cases) {
        Options o;
        o.scenario = c.scenario;
        o.sources = c.sources;
        o.save = c.save;
        o.trace = c.trace;
        o.root = c.root;
        // Stays empty if no exception comes, and then the match below fails, so a plan that
        // wrongly succeeds is caught too.
        std::string message;
        try {
            MakePlan(o, MakeRegistry(), dir.path);
        } catch (const std::exception &e) {
            message = e.what();
        }
        EXPECT_THAT(message, HasSubstr(c.message));
    }
    EXPECT_EQ(dir.Listing(), before);
    // The listing compares names alone. This file was a save or trace target in several cases, so
    // its content is checked as well.
    EXPECT_EQ(Read(existing), "keep me\n");
}

TEST(HostsimStagedFiles, TargetsChangeOnlyOnCommit) {
    TempDir dir;
    std::string kept = dir.File("kept.scn", "old\n");
    std::string fresh = (fs::path(dir.path) / "fresh.scn").string();
    {
        StagedFiles staged;
        std::string t1 = staged.Stage(kept);
        // A file in the target's own folder is on the same file system, which a rename onto the
        // target requires.
        EXPECT_EQ(fs::path(t1).parent_path(), fs::path(kept).parent_path());
        std::ofstream(t1) << "first\n";
        // Staging a target again gives the same temporary file, so a later save overwrites an
        // earlier one and "second" is what gets committed.
        EXPECT_EQ(staged.Stage(kept), t1);
        std::ofstream(t1) << "second\n";
        // The unnamed stream closes at the end of the statement, so the content is written out
        // before Commit. A named stream still open at that point could hold it back in its buffer.
        std::ofstream(staged.Stage(fresh)) << "new\n";
        EXPECT_EQ(Read(kept), "old\n");
        EXPECT_FALSE(fs::exists(fresh));
        staged.Commit();
        EXPECT_EQ(staged.Targets().size(), 0u);
    }
    EXPECT_EQ(Read(kept), "second\n");
    EXPECT_EQ(Read(fresh), "new\n");
    // The baseline for the run below that is not committed: afterwards neither other.scn nor a
    // temporary file may have been added.
    std::vector<std::string> after = dir.Listing();

    {
        StagedFiles staged;  // a failed run: never committed
        std::ofstream(staged.Stage(kept)) << "lost\n";
        std::ofstream(staged.Stage(dir.path + "/other.scn")) << "lost\n";
    }
    EXPECT_EQ(Read(kept), "second\n");
    EXPECT_EQ(dir.Listing(), after);
}

TEST(HostsimStagedFiles, LinksAreWrittenThroughAndPipesFedNotReplaced) {
    TempDir dir;
    // A link to a scenario: the scenario gets the content, the link stays.
    std::string real = dir.File("real.scn", "old\n");
    fs::path link = fs::path(dir.path) / "link.scn";
    fs::create_symlink(real, link);
    // A pipe stands for every target that is not a plain file (/dev/null,
    // /dev/stdout): it is written into, never replaced by a file.
    fs::path pipe = fs::path(dir.path) / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for reading blocks until a writer opens it, and the other way round, so the
    // reader needs its own thread. It reads until the writing end is closed.
    std::thread reader([&] {
        std::ifstream in(pipe);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    {
        StagedFiles staged;
        std::ofstream(staged.Stage(link.string())) << "through the link\n";
        std::ofstream(staged.Stage(pipe.string())) << "into the pipe\n";
        staged.Commit();
    }
    // The join has to come before received is read: it waits for the end of the pipe's data and
    // orders the thread's write before the check below. A thread destroyed while still joinable
    // would end the program.
    reader.join();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(real), "through the link\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(received, "into the pipe\n");
    std::vector<std::string> names = dir.Listing();
    for (const std::string &n : names) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

namespace {

// Describes one vessel as JSON with three things to vary: animation 0, the state shared by all
// three lights, and the height of one attachment point. Animation 1 stays at 0 and must cause no
// event.
nlohmann::json Tower(double anim, bool lights, double z) {
    nlohmann::json light = {{"type", "spot"}, {"active", lights}};
    // In nlohmann::json a braced list becomes an object when each item is a pair that starts with
    // a string, and an array otherwise. The extra braces around the animations and the attachment
    // make them arrays of objects.
    return {{"name", "Pad1"},
            {"animations", {{{"id", 0}, {"state", anim}}, {{"id", 1}, {"state", 0.0}}}},
            {"lights", {light, light, light}},
            {"attachments", {{{"id", "TWR2"}, {"toparent", false}, {"position", {0.0, 0.0, z}}}}}};
}

}  // namespace

TEST(HostsimWatcher, ReportsArrivalsSwitchesAndVesselChanges) {
    Watcher w;
    // The first list of vessels is a baseline like the first look: Pad1 gets no "created" line,
    // while Pad1_t2, which joins at 6 s, does.
    w.Vessels(0.0, {"Pad1"});
    w.Observe(0.0, "Pad1", SnapshotOf(Tower(0.0, false, 0.0)));  // baseline
    // The animation is halfway at 0.5, which is no arrival, so only the lights are reported for
    // this look.
    w.Observe(1.0, "Pad1", SnapshotOf(Tower(0.5, true, 100.0)));
    w.Observe(2.0, "Pad1", SnapshotOf(Tower(1.0, true, 200.0)));
    w.Observe(3.0, "Pad1", SnapshotOf(Tower(1.0, false, 300.0)));
    // The animation already stood at 1 in the look before, so what still moves is the attachment,
    // which went from 200 to 300.
    EXPECT_EQ(w.StillMoving(3.0).size(), 1u);
    w.Observe(4.0, "Pad1", SnapshotOf(Tower(1.0, false, 300.0)));  // the point has come to rest
    w.Observe(5.0, "Pad1", SnapshotOf(Tower(0.0, false, 300.0)));
    nlohmann::json one = Tower(0.0, false, 300.0);
    one["lights"][1]["active"] = true;
    w.Observe(5.5, "Pad1", SnapshotOf(one));
    w.Vessels(6.0, {"Pad1", "Pad1_t2"});
    w.Vessels(7.0, {"Pad1_t2"});

    std::vector<std::string> lines;
    for (const auto &e : w.Events()) lines.push_back(e.Line());
    // A point is reported once a later look finds it unmoved, but with the time of its last move:
    // the look at 4 s produces the line for 3 s. Neighbouring lights that switch together share
    // one line, and a single one gets the singular form.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "t=1.00 s  Pad1: lights 0-2 on",
                         "t=2.00 s  Pad1: animation 0 at 1",
                         "t=3.00 s  Pad1: lights 0-2 off",
                         "t=3.00 s  Pad1: attachment TWR2 at (0, 0, 300)",
                         "t=5.00 s  Pad1: animation 0 at 0",
                         "t=5.50 s  Pad1: light 1 on",
                         "t=6.00 s  Pad1_t2: created",
                         "t=7.00 s  Pad1: deleted",
                     }));
    EXPECT_TRUE(w.StillMoving(7.0).empty());
}

// A look told which parts may have changed reads only those: the others
// stand as last seen, and a point that moved comes to rest where it is. The
// same run seen whole and seen in parts gives the same events; by the
// handle it was first observed with, the vessel is found without its name
// and is listed as moving while it moves.
TEST(HostsimWatcher, APartialLookKeepsWhatItDidNotRead) {
    struct Look {
        double t;
        nlohmann::json shown;
        bool animations, lights, points;  // the parts read in the partial run
    };
    // Where a part is marked as not read, the data repeats the value of the look before. Without
    // that the whole and the partial run could not give the same events.
    const Look looks[] = {
        {1.0, Tower(0.5, true, 100.0), true, true, true},
        {2.0, Tower(1.0, true, 200.0), true, false, true},   // lights not read: unchanged
        {3.0, Tower(1.0, true, 200.0), false, false, false},  // nothing read: the point comes to rest
        {4.0, Tower(1.0, false, 200.0), false, true, false},
        {5.0, Tower(0.0, false, 250.0), true, false, true},
    };
    // Only the address matters: it serves as the vessel's handle, and the value is not used.
    int handle = 0;
    auto run = [&](bool partial) {
        Watcher w;
        w.Vessels(0.0, {"Pad1"});
        w.Observe(0.0, "Pad1", SnapshotOf(Tower(0.0, false, 0.0)), &handle);
        EXPECT_TRUE(w.MovingHandles().empty());
        for (const Look &l : looks) {
            Snapshot s = SnapshotOf(l.shown);
            if (partial) {
                // The snapshot still carries full data, so these flags alone tell the watcher
                // which parts to take and which to keep as last seen.
                s.animationsRead = l.animations, s.lightsRead = l.lights, s.pointsRead = l.points;
                EXPECT_TRUE(w.ObserveByHandle(l.t, &handle, s));
            } else {
                w.Observe(l.t, "Pad1", s, &handle);
            }
            // The attachment height goes 100, 200, 200, 200, 250, so it changes in the looks at 1,
            // 2 and 5 s. The lights that switch at 4 s do not count as motion. Comparing doubles
            // with == works because both sides come from the same literals.
            const bool moving = l.t == 1.0 || l.t == 2.0 || l.t == 5.0;
            EXPECT_EQ(w.MovingHandles(), moving ? std::vector<const void *>{&handle} : std::vector<const void *>{})
                << l.t;
        }
        int other = 0;
        // A handle that was not passed to Observe is refused with false, and no vessel is made up
        // for it.
        EXPECT_FALSE(w.ObserveByHandle(6.0, &other, SnapshotOf(Tower(0.0, false, 0.0))));
        // The vessel goes while its point is still moving from 200 to 250, so no line about coming
        // to rest follows, just "deleted". Its handle is forgotten as well, which the next two
        // checks confirm.
        w.Vessels(7.0, {});
        EXPECT_TRUE(w.MovingHandles().empty());
        EXPECT_FALSE(w.ObserveByHandle(8.0, &handle, SnapshotOf(Tower(0.0, false, 0.0))));
        std::vector<std::string> lines;
        for (const auto &e : w.Events()) lines.push_back(e.Line());
        return lines;
    };
    const std::vector<std::string> whole = run(false);
    EXPECT_EQ(whole, (std::vector<std::string>{
                         "t=1.00 s  Pad1: lights 0-2 on",
                         "t=2.00 s  Pad1: animation 0 at 1",
                         "t=2.00 s  Pad1: attachment TWR2 at (0, 0, 200)",
                         "t=4.00 s  Pad1: lights 0-2 off",
                         "t=5.00 s  Pad1: animation 0 at 0",
                         "t=7.00 s  Pad1: deleted",
                     }));
    EXPECT_EQ(run(true), whole);
}

TEST(HostsimWatcher, ALookBetweenStepsDoesNotEndAMotion) {
    // Commands that do not step (echo, print, click...) make the watch look
    // again at the same time: the point moved on the last step and has not
    // had a step to stand still in.
    Watcher w;
    w.Vessels(0.0, {"Pad1"});
    w.Observe(0.0, "Pad1", SnapshotOf(Tower(0.0, false, 0.0)));
    // The point moves from 0 to 37.205 here. The second look at the same 30 s sees no change, but
    // no time has passed, so it must not count as standing still.
    w.Observe(30.0, "Pad1", SnapshotOf(Tower(0.0, false, 37.205)));
    w.Observe(30.0, "Pad1", SnapshotOf(Tower(0.0, false, 37.205)));
    EXPECT_TRUE(w.Events().empty());
    EXPECT_EQ(w.StillMoving(30.0).size(), 1u);
    // Time has moved on and the point has not, so the motion ends now and is reported with the
    // time of the move, 30 s.
    w.Observe(31.0, "Pad1", SnapshotOf(Tower(0.0, false, 37.205)));
    ASSERT_EQ(w.Events().size(), 1u);
    EXPECT_EQ(w.Events()[0].Line(), "t=30.00 s  Pad1: attachment TWR2 at (0, 0, 37.205)");
}

TEST(HostsimWatcher, AcceptsPlainValuesAndIgnoresWhatItCannotRead) {
    Watcher w;
    // Animations and lights may be bare values instead of objects. "odd" is no state and the
    // attachment has no position, so neither can be watched.
    nlohmann::json d = {{"animations", {0.25}}, {"lights", {true, "odd"}}, {"attachments", {{{"id", "X"}}}}};
    Snapshot s = SnapshotOf(d);
    // -1 marks a light whose state could not be read, next to 1 for on.
    EXPECT_EQ(s.lights, (std::vector<int>{1, -1}));
    EXPECT_TRUE(s.points.empty());
    w.Observe(0.0, "V", s);
    d["animations"][0] = 1.0;
    d["lights"][0] = false;
    // Light 1 goes from unreadable to off. Its earlier state is not known, so this is no switch
    // and adds no event, unlike light 0, which goes from on to off.
    d["lights"][1] = false;
    w.Observe(1.0, "V", SnapshotOf(d));
    w.Observe(2.0, "V", SnapshotOf(nlohmann::json::object()));  // nothing readable: no events, no fault
    ASSERT_EQ(w.Events().size(), 2u);
    EXPECT_EQ(w.Events()[0].what, "animation 0 at 1");
    EXPECT_EQ(w.Events()[1].what, "light 0 off");
    // The value rounds to zero and must lose its minus sign, so that no "-0" gets into an event
    // line.
    EXPECT_EQ(ShortNumber(-0.0001), "0");
    EXPECT_EQ(ShortNumber(299.99999), "300");
    EXPECT_EQ(ShortNumber(12.5), "12.5");
}

TEST(HostsimWatcher, TellsPointsWithTheSameIdApart) {
    Watcher w;
    Snapshot s;
    // The last two points share the id P and differ just by their order in the list, so the second
    // is reported as P#2.
    s.points = {{"", {0, 0, 0}}, {"P", {0, 0, 0}}, {"P", {1, 1, 1}}};
    w.Observe(0.0, "V", s);
    s.points[2].pos[2] = 5;
    w.Observe(1.0, "V", s);
    // The third look is needed because a point is reported only when it is seen again unmoved.
    // Only P#2 had moved, from (1, 1, 1) to (1, 1, 5), so one event is expected.
    w.Observe(2.0, "V", s);
    ASSERT_EQ(w.Events().size(), 1u);
    EXPECT_EQ(w.Events()[0].Line(), "t=1.00 s  V: attachment P#2 at (1, 1, 5)");
}
