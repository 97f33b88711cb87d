/*
 * Turns the command line into a Plan in two stages. ParseCommandLine judges the words alone and
 * fills Options, or sets stop with the text and exit code to end on, so a caller must look at stop
 * before using the options. MakePlan then goes to the disk: it settles the root, finds the
 * scenario and scripts under it, parses every command and compares the output files with each
 * other, throwing at the first fault. Both stages keep scripts and -c commands in the order they
 * were given.
 */
#include "options.h"

#include "picture_outputs.h"
#include "staged_files.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace hostsim {

// CLI11 writes through references into result.options and the locals below, so these have to
// outlive the parse.
CommandLine ParseCommandLine(int argc, const char *const argv[], const Registry &registry) {
    CommandLine result;
    Options &o = result.options;
    CLI::App app{"Runs a scenario headless in the stand-in host: loads it with its modules, runs the\n"
                 "commands of the scripts and of -c in the order given, then saves if asked.\n"
                 "Commands: see --commands.",
                 "hostsim"};
    // One command line on every platform: a path such as /tmp/run.scn is an
    // argument, never a Windows-style "/option" (CLI11's default on Windows).
    app.allow_windows_style_options(false);
    // Scripts and -c commands land in separate lists, which loses how they were interleaved; the
    // walk over parse_order at the end restores it. The step length is taken as text so that
    // ParseNumber decides what counts as a number.
    std::vector<std::string> scripts, commands;
    std::string dtText;
    app.add_option("--root", o.root, "Install tree to run in (default: the folder of this executable)")
        ->type_name("DIR");
    app.add_option("SCENARIO", o.scenario, "Scenario file, or a name under <root>/Scenarios/ (\".scn\" optional)")
        ->type_name("");
    app.add_option("--dt", dtText, "Initial step length [s] (default 0.02)")->type_name("S");
    // A vector option in CLI11 takes as many words as follow it unless told otherwise: "--script
    // a.hsim Demo" would swallow the scenario name Demo. With extra arguments off, each --script,
    // -c or --plot takes one word.
    app.add_option("--script", scripts, "Script file to run (repeatable)")->allow_extra_args(false)->type_name("FILE");
    app.add_option("-c", commands, "One command to run (repeatable)")->allow_extra_args(false)->type_name("COMMAND");
    app.add_option("--save", o.save, "Save the scenario to FILE at the end")->type_name("FILE");
    app.add_option("--trace", o.trace, "Write the call trace (JSON Lines) to FILE")->type_name("FILE");
    app.add_option("--log", o.log, "Write the session log to FILE (default: it goes to stderr)")->type_name("FILE");
    app.add_option("--timeline", o.timeline, "Record the towers' values after every step into FILE (CSV)")
        ->type_name("FILE.csv");
    app.add_option("--plot", o.plots, "Plot the timeline of the run into FILE, PNG or SVG by its ending (repeatable)")
        ->allow_extra_args(false)->type_name("FILE");
    app.add_option("--report", o.report, "Write a report page of the run (summary, timeline, renders, dialog)")
        ->type_name("FILE.html");
    app.add_flag("-q,--quiet", o.quiet, "Print no summary at the end");
    app.add_flag("--readable", o.readable,
                 "Print listings (print, pose, dialog, page ...) as text; the script command\n"
                 "'format' switches too");
    app.add_flag("--host-words", o.hostWords,
                 "Tell the summary's events in the host's generic words (animation 0 at 1,\n"
                 "attachment TWR2 at (0, 0, 300)) instead of the add-on's (platform 1 open)");
    app.add_flag("--keep-partial", o.keepPartial,
                 "When a command fails, still write the outputs the run can make as it stood\n"
                 "at the fault (save, trace, log, timeline, plots, report, pictures made so\n"
                 "far) and name them; the exit code stays 1 (default: a failed run writes none)");
    app.add_flag("--commands", o.listCommands, "List the script commands and stop");
    bool version = false;
    app.add_flag("--version", version, "Print the version and stop");
    app.footer("SCENARIO is required. Scripts and scenarios are looked for as given, then under\n"
               "<root>/Scenarios/ (\".hsim\" and \".scn\" may be left out).\n"
               "\n"
               "Example:\n"
               "  hostsim Zelmar/Demo --script Zelmar/Demo --readable --save saved.scn\n"
               "\n"
               "Exit codes:\n"
               "  0  the run succeeded; every output was written\n"
               "  1  the run failed (an unknown vessel, page or control, a vessel that cannot do\n"
               "     what was asked); no output file was written, existing ones are kept as they were\n"
               "  2  bad input found before anything ran (command line, scenario, script line,\n"
               "     output folder); no output file was written");

    std::vector<std::string> args;
    for (int i = argc - 1; i > 0; --i) args.emplace_back(argv[i]);  // CLI11 takes them reversed
    // CallForHelp derives from ParseError in CLI11, so its handler must stand first; in the other
    // order --help would end as bad input.
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp &) {
        result.stop = true;
        result.out = app.help();
        // SCENARIO is optional to the parser only, so that --commands and
        // --version need none; the usage shows it as what it is.
        size_t at = result.out.find("[SCENARIO]");
        // Ten is the length of "[SCENARIO]" with its brackets.
        if (at != std::string::npos) result.out.replace(at, 10, "SCENARIO");
        return result;
    } catch (const CLI::ParseError &e) {
        result.stop = true;
        result.exitCode = kExitBadInput;
        result.err = std::string("hostsim: ") + e.what() + "\nRun 'hostsim --help' for the usage.\n";
        return result;
    }
    // --version and --commands are answered before SCENARIO is asked for, but after the parse, so
    // a misspelt option beside them is still a fault. With both given, --version wins.
    if (version) {
        result.stop = true;
        result.out = "hostsim " + Version() + "\n";
        return result;
    }
    if (o.listCommands) {
        result.stop = true;
        result.out = CommandTable(registry);
        return result;
    }
    auto fail = [&](const std::string &what) {
        result.stop = true;
        result.exitCode = kExitBadInput;
        result.err = "hostsim: " + what + "\nRun 'hostsim --help' for the usage.\n";
        return result;
    };
    if (o.scenario.empty()) return fail("SCENARIO is required");
    // Without --dt the text is empty and the step length that Options starts with stays.
    if (!dtText.empty()) {
        auto dt = ParseNumber(dtText);
        if (!dt || *dt <= 0) return fail("--dt must be a number > 0, got '" + dtText + "'");
        o.dt = *dt;
    }
    // parse_order names an option each time it was met, so one counter per list is enough to pair
    // it with its value. For "--script a -c x --script b" the sources become a, x, b.
    size_t nextScript = 0, nextCommand = 0;
    for (const CLI::Option *opt : app.parse_order()) {
        if (opt->get_name() == "--script") o.sources.push_back({true, scripts.at(nextScript++)});
        else if (opt->get_name() == "-c") o.sources.push_back({false, commands.at(nextCommand++)});
    }
    return result;
}

// The first candidate that is a regular file wins, so a file in the working folder hides one of
// the same name under <root>/Scenarios/. "Zelmar/Demo" is tried as it is, with ".scn", then both
// ways under the root; an absolute name gets only the first two. The result is "" when none fits.
// tried may be null; otherwise it receives each path tested, for the error message.
std::string ResolveScenario(const std::string &root, const std::string &name, std::vector<std::string> *tried) {
    std::vector<std::string> candidates{name, name + ".scn"};
    if (!fs::path(name).is_absolute()) {
        fs::path under = fs::path(root) / "Scenarios" / name;
        candidates.push_back(under.generic_string());
        candidates.push_back(under.generic_string() + ".scn");
    }
    for (const auto &c : candidates) {
        if (tried) tried->push_back(c);
        // With an error_code, a path that cannot be examined counts as no match instead of
        // throwing.
        std::error_code ec;
        if (fs::is_regular_file(c, ec)) return c;
    }
    return "";
}

// For a scenario or script that is not found: the nearest name of a file
// with that ending, in the folder the name points into as given or under
// <root>/Scenarios/, spelt as the user would give it (without the ending
// when the user left it out); "" when none is near.
std::string NearestFile(const std::string &root, const std::string &name, const std::string &ending) {
    const fs::path given(name);
    const bool withEnding = given.extension() == ending;
    // A bare name has an empty parent path, which cannot be listed, so "." stands in for it.
    std::vector<fs::path> folders{given.parent_path().empty() ? fs::path(".") : given.parent_path()};
    if (!given.is_absolute()) folders.push_back(fs::path(root) / "Scenarios" / given.parent_path());
    std::vector<std::string> names;
    for (const fs::path &folder : folders) {
        std::error_code ec;
        // A folder that is missing or cannot be listed sets ec and ends the loop quietly: this
        // search only serves a hint and must not replace the real error.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ending) continue;
            names.push_back(withEnding ? it->path().filename().string() : it->path().stem().string());
        }
    }
    // Both sides are compared in the same form, with or without the ending. For "Zelmar/Dmeo" the
    // stem "Dmeo" is held against stems such as "Demo".
    const std::string near = Nearest(withEnding ? given.filename().string() : given.stem().string(), names);
    if (near.empty()) return "";
    // The user's own folder is put back in front, without <root>/Scenarios/, so the hint can be
    // typed as shown: "Zelmar/Demo".
    return given.parent_path().empty() ? near : (given.parent_path() / near).generic_string();
}

// Searches in the same order as ResolveScenario, but returns the name itself when no regular file
// fits. MakePlan relies on this: a name that exists as something else, such as a pipe, still
// reaches ReadScript, and one that does not exist can be given a hint first.
std::string ResolveScript(const std::string &root, const std::string &name) {
    std::vector<std::string> candidates{name, name + ".hsim"};
    if (!fs::path(name).is_absolute()) {
        fs::path under = fs::path(root) / "Scenarios" / name;
        candidates.push_back(under.generic_string());
        candidates.push_back(under.generic_string() + ".hsim");
    }
    for (const auto &c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c, ec)) return c;
    }
    return name;
}

std::string Version() {
#ifdef HOSTSIM_VERSION
    return HOSTSIM_VERSION;
#else
    return "unknown";
#endif
}

// "/opt/sim/hostsim" gives "/opt/sim". A bare "hostsim" gives "", as an empty path does, and
// MakePlan refuses an empty root.
std::string ExecutableDir(const std::string &program) {
    return program.empty() ? std::string() : fs::path(program).parent_path().generic_string();
}

// The root is settled first because the scenario and the scripts are looked up under it, and the
// output checks come last because they need the parsed commands.
Plan MakePlan(const Options &o, const Registry &registry, const std::string &defaultRoot) {
    Plan plan;
    plan.root = o.root.empty() ? defaultRoot : o.root;
    plan.dt = o.dt;
    plan.save = o.save;
    plan.trace = o.trace;
    plan.log = o.log;
    plan.quiet = o.quiet;
    plan.readable = o.readable;
    plan.hostWords = o.hostWords;
    plan.keepPartial = o.keepPartial;
    plan.timeline = o.timeline;
    plan.report = o.report;
    plan.plots = o.plots;
    for (const auto &plot : plan.plots)
        if (PlotFileKind(plot) == PlotKind::None) throw UsageError("--plot: '" + plot + "' ends neither in .png nor in .svg");
    std::error_code ec;
    if (plan.root.empty() || !fs::is_directory(plan.root, ec))
        throw UsageError("install tree '" + plan.root + "' is not a folder");

    std::vector<std::string> tried;
    plan.scenarioPath = ResolveScenario(plan.root, o.scenario, &tried);
    if (plan.scenarioPath.empty()) {
        std::string list;
        for (const auto &t : tried) list += "\n  " + t;
        const std::string near = NearestFile(plan.root, o.scenario, ".scn");
        throw UsageError("scenario '" + o.scenario + "' not found" +
                         (near.empty() ? "" : " (did you mean '" + near + "'?)") + "; looked for:" + list);
    }
    // Being a regular file does not make the scenario readable, so it is opened once here and
    // closed again at once; errno then holds the reason the open failed.
    if (!std::ifstream(plan.scenarioPath))
        throw UsageError("cannot read scenario '" + plan.scenarioPath + "': " + std::strerror(errno));

    // Counts the -c sources only: the first -c after two scripts is still reported as "-c#1".
    int commandNumber = 0;
    for (const auto &source : o.sources) {
        if (source.isFile) {
            std::error_code ec;
            const std::string path = ResolveScript(plan.root, source.text);
            // The hint is sought only for a path that does not exist. When no near name is found
            // either, the name goes on to ReadScript as it is.
            const std::string near = fs::exists(path, ec) ? "" : NearestFile(plan.root, source.text, ".hsim");
            if (!near.empty())
                throw ScriptError("cannot read script '" + source.text + "': No such file or directory (did you mean '" +
                                  near + "'?)");
        }
        std::vector<Invocation> part =
            source.isFile ? ReadScript(ResolveScript(plan.root, source.text), registry)
                          : ParseScript(source.text, "-c#" + std::to_string(++commandNumber), registry);
        for (auto &inv : part) plan.commands.push_back(std::move(inv));
    }

    // Outputs are compared by the file they will be (OutputIdentity): "x",
    // "./x", "sub/../x" and a link to x are one file, also before it exists.
    std::vector<std::pair<std::string, std::string>> outputs;  // option, identity
    std::vector<std::pair<const char *, std::string>> named{
        {"--save", o.save}, {"--trace", o.trace}, {"--log", o.log}, {"--timeline", o.timeline}, {"--report", o.report}};
    for (const auto &plot : o.plots) named.emplace_back("--plot", plot);
    // An empty path means the option was not given. Each path is compared with those before it, so
    // two --plot options naming one file clash as well.
    for (auto [option, path] : named) {
        if (path.empty()) continue;
        if (auto fault = CheckOutputPath(path)) throw UsageError(std::string(option) + ": " + *fault);
        std::string identity = OutputIdentity(path);
        for (const auto &[other, otherPath] : outputs)
            if (otherPath == identity)
                throw UsageError(std::string(option) + " and " + other + " name the same file '" + path + "'");
        outputs.emplace_back(option, identity);
    }
    // A script's save may write the --save file (the later state wins) but
    // no command may write a file that an option writes otherwise: a stream
    // being written, or a picture made at the end.
    for (const auto &c : plan.commands) {
        // writes is set only for commands that can name output files; it works them out from the
        // arguments, before the command has run.
        if (!c.spec->writes) continue;
        for (const std::string &file : c.spec->writes(c.args)) {
            std::string identity = OutputIdentity(file);
            // The exception needs both halves: a script's save may hit the --save file, but not
            // the --report file, and no other command may hit the --save file.
            for (const auto &[option, path] : outputs)
                if (path == identity && !(c.spec->name == "save" && option == "--save"))
                    throw ScriptError(c.Where() + ": " + c.spec->name + ": '" + file + "' is the " + option + " file");
        }
    }
    return plan;
}

std::string CommandTable(const Registry &registry) {
    std::ostringstream out;
    size_t width = 0;
    // The first pass finds the widest usage so that the second can align the help. With a width of
    // 10, a usage of 4 letters gets 8 spaces, and its help starts after 2 + 4 + 8 = 14 columns;
    // continuation lines are indented by 2 + 12, the same 14.
    for (const CommandSpec *spec : registry.All()) width = std::max(width, spec->Usage().size());
    for (const CommandSpec *spec : registry.All()) {
        std::string usage = spec->Usage();
        out << "  " << usage << std::string(width - usage.size() + 2, ' ');
        // Continuation lines of a help text line up under its first line.
        std::istringstream help(spec->help);
        std::string line;
        bool first = true;
        while (std::getline(help, line)) {
            if (!first) out << "  " << std::string(width + 2, ' ');
            out << line << "\n";
            first = false;
        }
        // An empty help text yields no line at all, so the row still needs its line end.
        if (first) out << "\n";
    }
    return out.str();
}

}  // namespace hostsim
