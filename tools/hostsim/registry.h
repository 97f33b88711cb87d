// The table of hostsim's script commands.
//
// A command is one entry: its name, its parameters (which give both the usage
// line and the argument check), an optional extra check, a help text and the
// runner that carries it out on a Session. Checks are pure: every line of
// every script is checked against this table before the scenario is loaded,
// so a script with a typo stops before anything runs.
//
// Adding commands: put them in a source file of tools/hostsim/ whose name ends
// in "_commands.cpp" (the build picks such files up by itself) and register
// them there with a static Registration:
//
//     static const Registration registered{{
//         "spin", {Param::Integer("ID"), Param::Choice("DIR", {"up", "down"})},
//         "Presses an up-down arrow of the open editor page.",
//         [](Session &s, const Invocation &c) { ... c.Int(0) ... c.Arg(1) ... }}};
//
// The registry itself knows nothing of the host; Session is only named here.
#ifndef ZELMAR_HOSTSIM_REGISTRY_H
#define ZELMAR_HOSTSIM_REGISTRY_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

class Session;
struct Invocation;

// One parameter of a command.
struct Param {
    enum class Kind {
        Word,      // one word, any text
        Integer,   // a whole number that fits a 32-bit int
        Count,     // a whole number >= 0
        Number,    // a finite decimal number
        Positive,  // a finite decimal number > 0
        NonNegative,  // a finite decimal number >= 0
        Choice,    // one of `choices`
        Text,      // the rest of the line, inner spacing kept (last parameter only)
        Words,     // zero or more remaining words (last parameter only)
    };
    std::string name;  // as shown in the usage line: "N", "NAME"
    Kind kind = Kind::Word;
    bool optional = false;  // optional parameters come last
    std::vector<std::string> choices;

    static Param Word(std::string name) { return Make(std::move(name), Kind::Word); }
    static Param Integer(std::string name) { return Make(std::move(name), Kind::Integer); }
    static Param Count(std::string name) { return Make(std::move(name), Kind::Count); }
    static Param Number(std::string name) { return Make(std::move(name), Kind::Number); }
    static Param Positive(std::string name) { return Make(std::move(name), Kind::Positive); }
    static Param NonNegative(std::string name) { return Make(std::move(name), Kind::NonNegative); }
    static Param Text(std::string name) { return Make(std::move(name), Kind::Text); }
    static Param Words(std::string name) { return Make(std::move(name), Kind::Words); }
    static Param Choice(std::string name, std::vector<std::string> choices) {
        Param p = Make(std::move(name), Kind::Choice);
        p.choices = std::move(choices);
        return p;
    }
    Param Optional() const {
        Param p = *this;
        p.optional = true;
        return p;
    }

private:
    static Param Make(std::string name, Kind kind) {
        Param p;
        p.name = std::move(name);
        p.kind = kind;
        return p;
    }
};

// An extra check on a command's arguments once each has passed its parameter's
// check: the message to show, or nothing when the arguments are good.
using ArgumentCheck = std::function<std::optional<std::string>(const std::vector<std::string> &args)>;
using Runner = std::function<void(Session &, const Invocation &)>;

struct CommandSpec {
    std::string name;
    std::vector<Param> params;
    std::string help;
    Runner run;
    ArgumentCheck check = nullptr;  // may be empty
    // The usage line when the parameters cannot show it (e.g. a leading
    // optional word, "hud [NAME] W H [RRGGBB]", taken as Words with a check).
    std::string usage = {};
    // The files the command writes (staged: written when the run succeeds),
    // from its checked arguments; empty for a command that writes none. The
    // plan compares them with the command line's outputs before the run.
    std::function<std::vector<std::string>(const std::vector<std::string> &args)> writes = nullptr;

    // "step N", "print [NAME]", "family NAME CALL ARGS..."
    std::string Usage() const;
    // Checks the arguments (after the command word) against the parameters
    // and the extra check. Returns the message for the first fault, or nothing.
    std::optional<std::string> Validate(const std::vector<std::string> &args) const;
};

class Registry {
public:
    // Adds a command; throws std::logic_error if the name is taken or the
    // parameter list is malformed (a required parameter after an optional
    // one, Text or Words not last).
    void Add(CommandSpec spec);
    const CommandSpec *Find(const std::string &name) const;
    // All commands, by name.
    std::vector<const CommandSpec *> All() const;
    // The known name nearest to an unknown one (a likely typo), or "".
    std::string Suggest(const std::string &unknown) const;

private:
    std::map<std::string, CommandSpec> commands;
};

// The table hostsim runs with (built-in commands and every *_commands.cpp).
Registry &Commands();

// Registers a command in Commands() during static initialisation.
struct Registration {
    explicit Registration(CommandSpec spec);
};

// Of the names, the one nearest to an unknown one (at most two edits away,
// letter case ignored), or "".
std::string Nearest(const std::string &unknown, const std::vector<std::string> &names);

// Strict conversions used by the checks and by Invocation.
std::optional<long long> ParseInteger(const std::string &text);
std::optional<double> ParseNumber(const std::string &text);  // finite only

}  // namespace hostsim

#endif
