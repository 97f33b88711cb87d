// hostsim scripts: reading them and checking every line against the command
// table before anything runs.
//
// A script has one command a line: the command word, then its arguments
// separated by blanks or tabs. A word that begins with '#' starts a comment,
// which runs to the end of the line; blank and comment-only lines are skipped.
// A word may be put in double quotes to hold blanks or '#' ("my file.png");
// the quotes are not part of it. A parameter that takes the rest of the line
// (Text) takes it as written. CRLF line ends are accepted. A "-c" command is
// a script of its own.
#ifndef ZELMAR_HOSTSIM_SCRIPT_H
#define ZELMAR_HOSTSIM_SCRIPT_H

#include "registry.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace hostsim {

// A checked command, ready to run.
struct Invocation {
    const CommandSpec *spec = nullptr;
    std::vector<std::string> args;  // shaped by the parameters: a Text parameter is one argument
    std::string source;             // "demo.hsim", "-c#2"
    int line = 0;
    std::string text;               // the line as written, comment removed

    // "demo.hsim:12"
    std::string Where() const;
    bool Has(size_t i) const { return i < args.size(); }
    const std::string &Arg(size_t i) const;
    // The argument converted; only for parameters checked as such.
    int Int(size_t i) const;
    double Number(size_t i) const;
};

// A script or command that cannot run: the message names the source and line.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The words of a line with where each starts and ends in the line (past a
// closing quote), the comment cut off. A quote left open makes `unclosed`.
struct Word {
    std::string text;
    size_t offset;
    size_t end = 0;
    bool unclosed = false;
};
std::vector<Word> SplitWords(const std::string &line);

// Checks the text of a script against the table. Returns the invocations in
// order; throws ScriptError("<source>:<line>: <fault>") at the first bad line.
std::vector<Invocation> ParseScript(const std::string &text, const std::string &source,
                                    const Registry &registry);

// Reads the file as a script (the file name as given is its source name).
// Throws ScriptError when it cannot be read or a line is bad.
std::vector<Invocation> ReadScript(const std::string &path, const Registry &registry);

}  // namespace hostsim

#endif
