// hostsim's command line, and the checked plan of a run made from it.
//
//   hostsim [--root DIR] SCENARIO [--dt S] [--script FILE]... [-c COMMAND]...
//           [--save FILE] [--trace FILE] [--log FILE] [--quiet]
//           [--timeline FILE.csv] [--plot FILE.png|svg]... [--report FILE.html]
//           [--keep-partial]
//
// Everything here is checked before the host is started: the options, the
// install tree, the scenario file, every script line, the output folders.
#ifndef ZELMAR_HOSTSIM_OPTIONS_H
#define ZELMAR_HOSTSIM_OPTIONS_H

#include "script.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace hostsim {

// A bad command line, or a file it names that cannot be used.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The exit codes of hostsim.
enum ExitCode {
    kExitOk = 0,
    kExitRunFailed = 1,  // the run started and failed; no file was written (but see --keep-partial)
    kExitBadInput = 2,   // bad command line, file or script line; nothing ran
};

struct Options {
    struct Source {
        bool isFile;       // a --script FILE, else a -c COMMAND
        std::string text;  // the path or the command
    };
    std::string root;  // empty: the folder that holds the hostsim executable
    std::string scenario;
    double dt = 0.02;
    std::vector<Source> sources;  // in command-line order
    std::string save, trace, log;
    std::string timeline, report;  // see picture_outputs.h
    std::vector<std::string> plots;
    bool quiet = false;          // no summary at the end
    bool listCommands = false;   // print the command table and stop
    bool readable = false;       // listings as text
    bool hostWords = false;      // the summary's events in the host's generic words
    bool keepPartial = false;    // a failed run writes what it can of the state at the fault
};

struct CommandLine {
    Options options;
    bool stop = false;  // help shown or a fault: exit with exitCode
    int exitCode = kExitOk;
    std::string out, err;  // what to print before stopping
};

// Parses argv (argv[0] is the program). Never throws for user input.
CommandLine ParseCommandLine(int argc, const char *const argv[], const Registry &registry);

// A run, checked.
struct Plan {
    std::string root;
    std::string scenarioPath;  // resolved file
    double dt = 0.02;
    std::vector<Invocation> commands;  // every script and -c, in order
    std::string save, trace, log;
    std::string timeline, report;
    std::vector<std::string> plots;
    bool quiet = false;
    bool readable = false;
    bool hostWords = false;
    bool keepPartial = false;
};

// Resolves and checks everything the options name; defaultRoot is used when
// they give none. Throws UsageError or ScriptError with the message to show.
Plan MakePlan(const Options &options, const Registry &registry, const std::string &defaultRoot);

// SCENARIO as given, else with ".scn", else under <root>/Scenarios/, with and
// without ".scn": the first that is a file. Empty if none; *tried lists them.
std::string ResolveScenario(const std::string &root, const std::string &name,
                            std::vector<std::string> *tried = nullptr);
// A script the same way, with ".hsim": FILE, FILE.hsim, <root>/Scenarios/FILE,
// <root>/Scenarios/FILE.hsim. FILE itself when none is a file (its read
// then says why).
std::string ResolveScript(const std::string &root, const std::string &name);

// hostsim's version (the add-on's product version).
std::string Version();

// The folder of the running executable, given its file (platform::ProgramFile), or "".
std::string ExecutableDir(const std::string &program);

// The command table as `--commands` shows it.
std::string CommandTable(const Registry &registry);

}  // namespace hostsim

#endif
