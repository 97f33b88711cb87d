// Compares two transcripts of the Win32 conformance program, line by line,
// after the documented differences are taken out (docs/win32-conformance.md
// lists each rule with its reason; the rule names here are the table's).
//
//   win32conf_compare STANDIN WIN32    stand-in transcript against a Win32 one
//   win32conf_compare --same A B       two Win32 transcripts, no rule applied
//
// Exit 0 when they match; 1 with the first difference and its context.
// Every rule must still apply at least once: a rule that no longer matches
// anything is reported, so that the table does not outlive the difference.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Line {
    json value;
    int number;  // in its file
};

std::vector<Line> Read(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Line> out;
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
        ++n;
        if (text.empty()) continue;
        out.push_back({json::parse(text), n});
    }
    return out;
}

bool Is(const json &j, const char *key, const json &value) { return j.contains(key) && j[key] == value; }

// Messages no module procedure handles: the control dialog hands them to
// oapiDefDialogProc, the editor pages return 0 for them.
const std::set<std::string> UNHANDLED = {
    "0x0030",  // WM_SETFONT, before WM_INITDIALOG
    "0x0210",  // WM_PARENTNOTIFY, to the editor for a page made or destroyed
    "0x0082",  // WM_NCDESTROY, after WM_DESTROY
    "0x0006",  // WM_ACTIVATE
    "0x0086",  // WM_NCACTIVATE
    "0x001C",  // WM_ACTIVATEAPP
    "0x030F",  // WM_QUERYNEWPALETTE
};

struct Rule {
    const char *name;
    // Applied to the Win32 transcript (win32 true) or the stand-in's; may
    // drop the line (false) or change it. previous: the lines kept so far.
    bool win32;
    std::function<bool(json &line, const std::vector<json> &previous)> apply;
    int applied = 0;
};

std::vector<Rule> Rules() {
    std::vector<Rule> rules;
    rules.push_back({"unhandled-messages", true, [](json &l, const std::vector<json> &) {
                         return !(l.contains("msg") && UNHANDLED.count(l["msg"].get<std::string>()));
                     }});
    // GetModuleFileNameA with a buffer too short for the path: Wine, as
    // Windows XP, leaves it without terminator; Windows Vista and later, and
    // the stand-in, terminate it.
    rules.push_back({"module-path-cut", true, [](json &l, const std::vector<json> &) {
                         if (Is(l, "call", "GetModuleFileNameA") && Is(l, "size", 6) && Is(l, "terminated", false)) {
                             l["terminated"] = true;
                         }
                         return true;
                     }});
    // GetTextColor and GetTextAlign on a null device context: Wine returns
    // 0; Windows documents CLR_INVALID and GDI_ERROR, which the stand-in
    // returns.
    rules.push_back({"invalid-dc-results", true, [](json &l, const std::vector<json> &) {
                         if (Is(l, "call", "invalid device context") && Is(l, "GetTextColor", 0) && Is(l, "GetTextAlign", 0)) {
                             l["GetTextColor"] = 0xFFFFFFFFu;
                             l["GetTextAlign"] = 0xFFFFFFFFu;
                         }
                         return true;
                     }});
    // A character refused at the edit box's limit: Wine reports EN_UPDATE
    // and EN_CHANGE after EN_MAXTEXT although the text did not change.
    rules.push_back({"refused-char-change", true, [](json &l, const std::vector<json> &prev) {
                         if (!Is(l, "msg", "WM_COMMAND") || prev.empty()) return true;
                         const json &p = prev.back();
                         bool afterMax = Is(p, "msg", "WM_COMMAND") && Is(p, "code", 0x0501);
                         return !(afterMax && (Is(l, "code", 0x0400) || Is(l, "code", 0x0300)));
                     }});
    // A text queried in a block given no room for its ANSI copies (a
    // buffer of the block's own size, not of GetFileVersionInfoSizeA's):
    // Wine converts the text into the memory after the block, beyond the
    // buffer it was given; the stand-in refuses the query. The modules'
    // buffers are of the size asked for.
    rules.push_back({"version-text-without-room", true, [](json &l, const std::vector<json> &) {
                         return !(Is(l, "call", "VerQueryValueA") && Is(l, "block", "short") && l.contains("text"));
                     }});
    rules.push_back({"version-text-without-room-standin", false, [](json &l, const std::vector<json> &) {
                         return !(Is(l, "call", "VerQueryValueA") && Is(l, "block", "short") &&
                                  l["sub"].get<std::string>().find("StringFileInfo") != std::string::npos);
                     }});
    // An up-down control without buddy: Wine makes it 16 pixels wide
    // whatever its template says; the stand-in keeps the template's width.
    // Only the arrow a click lands on depends on the size, and that is
    // decided by the height.
    rules.push_back({"updown-width", true, [](json &l, const std::vector<json> &) {
                         if (Is(l, "call", "GetClientRect") && (Is(l, "window", "dlg174/1016") || Is(l, "window", "dlg174/1018")) &&
                             Is(l, "right", 16))
                             l["right"] = 19;
                         return true;
                     }});
    // Where the text's pixels are: glyphs under Win32, filled character
    // cells in the stand-in. The relations (centred, inside the cell, one
    // line wide, in the hint colour) are compared; the pixel box is not.
    rules.push_back({"glyph-pixels", true, [](json &l, const std::vector<json> &) { return !Is(l, "gdi", "box-pixels"); }});
    rules.push_back({"glyph-pixels-standin", false,
                     [](json &l, const std::vector<json> &) { return !Is(l, "gdi", "box-pixels"); }});
    return rules;
}

std::vector<json> Apply(const std::vector<Line> &lines, std::vector<Rule> &rules, bool win32,
                        std::vector<int> &numbers) {
    std::vector<json> out;
    for (const Line &line : lines) {
        json l = line.value;
        bool keep = true;
        for (Rule &r : rules) {
            if (r.win32 != win32) continue;
            json before = l;
            keep = r.apply(l, out);
            if (!keep || l != before) ++r.applied;
            if (!keep) break;
        }
        if (keep) {
            out.push_back(l);
            numbers.push_back(line.number);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    bool same = argc == 4 && std::string(argv[1]) == "--same";
    if (argc != 3 && !same) {
        std::cerr << "usage: win32conf_compare STANDIN WIN32 | --same A B\n";
        return 2;
    }
    std::string a = argv[same ? 2 : 1], b = argv[same ? 3 : 2];
    try {
        std::vector<Line> left = Read(a), right = Read(b);
        std::vector<Rule> rules = same ? std::vector<Rule>{} : Rules();
        std::vector<int> ln, rn;
        std::vector<json> l = Apply(left, rules, false, ln), r = Apply(right, rules, true, rn);
        int status = 0;
        std::size_t n = std::min(l.size(), r.size());
        std::size_t at = n;
        for (std::size_t i = 0; i < n; ++i)
            if (l[i] != r[i]) {
                at = i;
                break;
            }
        if (at < n || l.size() != r.size()) {
            std::cerr << "transcripts differ";
            if (at < n)
                std::cerr << " at " << a << ":" << ln[at] << " / " << b << ":" << rn[at];
            else
                std::cerr << ": one ends early (" << l.size() << " and " << r.size() << " lines compared)";
            std::cerr << "\n";
            std::size_t from = at >= 3 ? at - 3 : 0;
            for (std::size_t i = from; i < std::min(at + 4, std::max(l.size(), r.size())); ++i) {
                std::cerr << (i == at ? "> " : "  ") << "stand-in: " << (i < l.size() ? l[i].dump() : "(end)") << "\n";
                std::cerr << (i == at ? "> " : "  ") << "win32:    " << (i < r.size() ? r[i].dump() : "(end)") << "\n";
            }
            status = 1;
        }
        for (const Rule &rule : rules) {
            if (rule.applied == 0) {
                std::cerr << "rule " << rule.name << " applies to nothing: the difference it lists is gone\n";
                status = 1;
            }
        }
        if (status == 0)
            std::cout << l.size() << " lines match" << (same ? "" : " after the documented differences") << "\n";
        return status;
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
