/*
 * Turns script text into checked Invocations, stopping at the first bad line. ReadScript loads a
 * file and passes its text to ParseScript, which splits each line with SplitWords, looks up the
 * command, shapes the arguments by its parameters and has the spec validate them. Runners later
 * fetch arguments through Arg, Int and Number, which convert the stored text again on each call.
 */
#include "script.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

namespace hostsim {

namespace {

// A carriage return counts as blank because getline removes only the line feed; this is what makes
// CRLF scripts work.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string TrimRight(std::string text) {
    while (!text.empty() && Blank(text.back())) text.pop_back();
    return text;
}

}  // namespace

std::string Invocation::Where() const { return source + ":" + std::to_string(line); }

// Indices count from 0 after the command word. An optional argument that was left out throws here,
// so ask Has first.
const std::string &Invocation::Arg(size_t i) const {
    if (i >= args.size()) throw std::out_of_range(Where() + ": no argument " + std::to_string(i));
    return args[i];
}

int Invocation::Int(size_t i) const {
    auto v = ParseInteger(Arg(i));
    if (!v) throw std::invalid_argument(Where() + ": argument " + std::to_string(i) + " is no whole number");
    // The cast relies on the Integer or Count check having held the value within int.
    return static_cast<int>(*v);
}

double Invocation::Number(size_t i) const {
    auto v = ParseNumber(Arg(i));
    if (!v) throw std::invalid_argument(Where() + ": argument " + std::to_string(i) + " is no number");
    return *v;
}

std::vector<Word> SplitWords(const std::string &line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && Blank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') break;
        size_t start = i;
        // A quote opens only at the start of a word; inside one, as in a"b, it is an ordinary
        // character. An empty pair of quotes gives an empty word, which still counts as an
        // argument.
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            bool open = close == std::string::npos;
            size_t stop = open ? line.size() : close;
            // For the line "a b" c, the quotes are at 0 and 4: the text is the three characters
            // from 1, and scanning goes on at 5.
            i = open ? line.size() : close + 1;
            words.push_back({line.substr(start + 1, stop - start - 1), start, i, open});
            continue;
        }
        while (i < line.size() && !Blank(line[i])) ++i;
        words.push_back({line.substr(start, i - start), start, i});
    }
    return words;
}

std::vector<Invocation> ParseScript(const std::string &text, const std::string &source,
                                    const Registry &registry) {
    std::vector<Invocation> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<Word> words = SplitWords(line);
        if (words.empty()) continue;
        // Throws every time, so the code after a call to it can take the fault as absent, such as
        // spec being non-null.
        auto fail = [&](const std::string &what) {
            throw ScriptError(source + ":" + std::to_string(number) + ": " + what);
        };
        const std::string &name = words[0].text;
        const CommandSpec *spec = registry.Find(name);
        if (!spec) {
            std::string hint = registry.Suggest(name);
            // A word of any length is shown by its start.
            std::string shown = name.size() <= 64 ? name : name.substr(0, 48) + "... (" + std::to_string(name.size()) + " bytes)";
            fail("unknown command '" + shown + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
        }
        for (const Word &w : words)
            if (w.unclosed) fail("a quote opened at column " + std::to_string(w.offset + 1) + " is not closed");
        // Where the comment starts, so that a Text argument stops there.
        size_t end = line.size();
        // The search starts past the last word, so a '#' inside quotes or within a word is not
        // taken for a comment.
        for (size_t i = words.back().end; i < line.size(); ++i)
            if (line[i] == '#' && Blank(line[i - 1])) {
                end = i;
                break;
            }
        Invocation inv;
        inv.spec = spec;
        inv.source = source;
        inv.line = number;
        inv.text = TrimRight(line.substr(words[0].offset, end - words[0].offset));
        for (size_t i = 1; i < words.size(); ++i) {
            size_t p = i - 1;
            if (p < spec->params.size() && spec->params[p].kind == Param::Kind::Text) {
                // Cut from the line itself, not joined from words, so inner blanks and quotes
                // survive. With a Word and a Text parameter, "say A  b   c # d" has end = 13 and
                // the text starts at 7, giving "b   c" once trimmed.
                inv.args.push_back(TrimRight(line.substr(words[i].offset, end - words[i].offset)));
                break;
            }
            inv.args.push_back(words[i].text);
        }
        // An omitted Text argument was simply not added, so it is reported here as missing.
        if (auto fault = spec->Validate(inv.args)) fail(name + ": " + *fault);
        out.push_back(std::move(inv));
    }
    return out;
}

std::vector<Invocation> ReadScript(const std::string &path, const Registry &registry) {
    std::error_code ec;
    // Opening a directory as a stream can succeed on Linux and fail only on reading, hence the
    // test first. With ec, a path that cannot be examined does not throw but goes on to the open
    // below.
    if (std::filesystem::is_directory(path, ec))
        throw ScriptError("cannot read script '" + path + "': it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("cannot read script '" + path + "': " + std::strerror(errno));
    std::ostringstream text;
    // An empty file sets the fail state of `text`, not of `in`, and so gives a script without
    // commands.
    text << in.rdbuf();
    if (in.bad()) throw ScriptError("cannot read script '" + path + "': read error");
    return ParseScript(text.str(), path, registry);
}

}  // namespace hostsim
