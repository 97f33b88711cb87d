/*
 * Keeps a table of commands by name, checks arguments against a command's parameter list and finds
 * near names for unknown ones. Registration objects fill the one table that Commands() returns,
 * and Add refuses a malformed parameter list, so Validate can lean on its shape. A script line
 * goes through Find, then Validate, which looks at the argument count, each argument by its
 * parameter's kind, and last the command's own check; where Find has nothing, Suggest is asked. A
 * bad argument comes back as a message, a bad registration throws.
 */
#include "registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace hostsim {

std::optional<long long> ParseInteger(const std::string &text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // strtoll sets errno when the value overflows but does not clear it on success, so an old
    // error would otherwise refuse a good number.
    errno = 0;
    char *end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // Text with no digits leaves end at its start, so this one test refuses "abc" as well as
    // "12x".
    if (errno != 0 || *end != '\0') return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(const std::string &text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Overflow comes back from strtod as infinity, so isfinite refuses it together with a written
    // "inf" or "nan".
    if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

bool Last(Param::Kind kind) { return kind == Param::Kind::Text || kind == Param::Kind::Words; }

std::string Join(const std::vector<std::string> &items, const char *sep) {
    std::string out;
    for (const auto &item : items) {
        if (!out.empty()) out += sep;
        out += item;
    }
    return out;
}

// Why the argument does not fit the parameter, or nothing.
std::optional<std::string> CheckArgument(const Param &p, const std::string &arg) {
    auto fault = [&](const std::string &what) {
        return p.name + " must be " + what + ", got '" + arg + "'";
    };
    switch (p.kind) {
    case Param::Kind::Integer: {
        auto v = ParseInteger(arg);
        // The int limits matter later: Invocation::Int narrows the same text to int.
        if (!v || *v < INT_MIN || *v > INT_MAX) return fault("a whole number");
        break;
    }
    case Param::Kind::Count: {
        auto v = ParseInteger(arg);
        if (!v || *v < 0 || *v > INT_MAX) return fault("a whole number >= 0");
        break;
    }
    case Param::Kind::Number:
        if (!ParseNumber(arg)) return fault("a number");
        break;
    case Param::Kind::Positive: {
        auto v = ParseNumber(arg);
        if (!v || *v <= 0) return fault("a number > 0");
        break;
    }
    case Param::Kind::NonNegative: {
        auto v = ParseNumber(arg);
        if (!v || *v < 0) return fault("a number >= 0");
        break;
    }
    case Param::Kind::Choice:
        // The match is exact, letter case included.
        if (std::find(p.choices.begin(), p.choices.end(), arg) == p.choices.end())
            return fault("one of " + Join(p.choices, ", "));
        break;
    case Param::Kind::Word:
    case Param::Kind::Text:
    case Param::Kind::Words:
        break;
    }
    return std::nullopt;
}

// Edits (insert, delete, change, swap of neighbours) from a to b, or a
// number above `most` once it is clear there are more: a word far longer
// than any name (a 2 MB word) costs no table of its length times theirs.
size_t EditDistance(const std::string &a, const std::string &b, size_t most = 2) {
    size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // The difference in length is a lower bound on the edits. Past this test the result is the
    // full distance, which can itself exceed `most`.
    if (gap > most) return most + 1;
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Swapped neighbours cost one edit instead of two changes: for "setp" and "step",
            // d[3][3] becomes d[1][1] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string CommandSpec::Usage() const {
    if (!this->usage.empty()) return this->usage;
    std::string usage = name;
    for (const auto &p : params) {
        // A choice shows its values instead of its name, so the header's "spin" example reads
        // "spin ID up|down".
        std::string shown = p.kind == Param::Kind::Choice ? Join(p.choices, "|") : p.name;
        if (p.kind == Param::Kind::Words) shown += "...";
        usage += " " + (p.optional ? "[" + shown + "]" : shown);
    }
    return usage;
}

std::optional<std::string> CommandSpec::Validate(const std::vector<std::string> &args) const {
    size_t required = 0;
    // Words may match nothing at all, so it is not counted even when it is not marked optional.
    for (const auto &p : params)
        if (!p.optional && p.kind != Param::Kind::Words) ++required;
    bool open = !params.empty() && params.back().kind == Param::Kind::Words;
    // Required parameters come before optional ones (Add sees to it), so the argument count is
    // also the index of the first one missing.
    if (args.size() < required)
        return "missing " + params[args.size()].name + " (usage: " + Usage() + ")";
    if (!open && args.size() > params.size())
        return "too many arguments (usage: " + Usage() + ")";
    for (size_t i = 0; i < args.size(); ++i) {
        // Arguments past the list belong to the closing Words parameter: with three parameters,
        // the fifth argument (i = 4) uses index 2. An empty list does not get here with arguments,
        // since the count test above has returned.
        const Param &p = params[std::min(i, params.size() - 1)];
        if (auto fault = CheckArgument(p, args[i])) return *fault;
    }
    // Runs last, so a command's own check can count on the number and form of its arguments.
    if (check) return check(args);
    return std::nullopt;
}

void Registry::Add(CommandSpec spec) {
    if (spec.name.empty() || commands.count(spec.name))
        throw std::logic_error("hostsim command '" + spec.name + "' registered twice or unnamed");
    bool optionalSeen = false;
    for (size_t i = 0; i < spec.params.size(); ++i) {
        const Param &p = spec.params[i];
        // Validate matches arguments by position, so an optional parameter before a required one,
        // or a Text or Words before the end, would make the match ambiguous.
        if ((optionalSeen && !p.optional) || (Last(p.kind) && i + 1 != spec.params.size()))
            throw std::logic_error("hostsim command '" + spec.name + "': bad parameter list");
        optionalSeen = optionalSeen || p.optional;
    }
    // The map's pair builds its key first, copying the name, and only then moves the spec.
    commands.emplace(spec.name, std::move(spec));
}

// The pointer stays good while the registry lives: entries are not removed, and a map does not
// move its entries when others are added. Invocation::spec relies on this.
const CommandSpec *Registry::Find(const std::string &name) const {
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : &it->second;
}

std::vector<const CommandSpec *> Registry::All() const {
    std::vector<const CommandSpec *> all;
    for (const auto &entry : commands) all.push_back(&entry.second);
    return all;
}

std::string Registry::Suggest(const std::string &unknown) const {
    std::string best;
    size_t bestDistance = 3;  // at most two edits away
    for (const auto &entry : commands) {
        size_t d = EditDistance(unknown, entry.first);
        // Strictly less, so of equally near names the first in map order wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = entry.first;
        }
    }
    return best;
}

// Compares in lower case but returns the name as spelled in the list; on a tie the earlier one
// stays. Suggest, by contrast, counts a letter of the wrong case as an edit.
std::string Nearest(const std::string &unknown, const std::vector<std::string> &names) {
    auto lower = [](std::string t) {
        for (char &c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    std::string best;
    size_t bestDistance = 3;
    const std::string wanted = lower(unknown);
    for (const auto &name : names) {
        size_t d = EditDistance(wanted, lower(name));
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

Registry &Commands() {
    // Built at the first call, so a static Registration in any source file finds it ready,
    // whatever order the files are initialised in.
    static Registry registry;
    return registry;
}

Registration::Registration(CommandSpec spec) { Commands().Add(std::move(spec)); }

}  // namespace hostsim
