/*
 * Reads a class's description text into a ClassWords and uses it to put the watch's event texts
 * and scenario state values into that class's own words. ParseClassWords fills the tables once;
 * Reword, StateInWords and RailPlace only read them. The two directions treat bad input
 * differently: a description line that cannot be read throws with its line number, while an event
 * or state that matches nothing comes back as it was given.
 */
#include "words.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace hostsim {

namespace {

// Strips '\r' as well, so a file with CRLF line ends reads like one with LF.
std::string Trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string &s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::optional<double> Number(const std::string &s) {
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" is caught by *end. An empty
    // string also ends at '\0' and needs its own test; isfinite turns away "inf", "nan" and
    // overflow such as "1e999".
    if (s.empty() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A whole number that fits an int (an index, an id), or nothing: converting
// any other number to int would be undefined.
std::optional<int> WholeNumber(const std::string &s) {
    auto v = Number(s);
    // Goes by value, not spelling: "3.0" and "1e3" pass as 3 and 1000, "2.5" does not.
    if (!v || *v != std::floor(*v) || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

// "(0, 0, 300)" -> three numbers.
bool ParsePosition(const std::string &text, double out[3]) {
    // The length test comes first: a lone "(" would make size() - 2 wrap round.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    std::string inner = text.substr(1, text.size() - 2);
    std::istringstream in(inner);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ',')) {
        // Checked before the write below, so a fourth number cannot run past out. On false, out
        // may already be partly overwritten.
        if (n == 3) return false;
        auto v = Number(Trim(part));
        if (!v) return false;
        out[n++] = *v;
    }
    return n == 3;
}

// "0-5" or "1, 3" -> indices (a range of at most kMaxRange of them).
std::optional<std::vector<int>> ParseIndices(const std::string &text) {
    constexpr int kMaxRange = 4096;
    std::vector<int> out;
    size_t dash = text.find('-');
    // A dash means a range only where there is no comma.
    if (dash != std::string::npos && text.find(',') == std::string::npos) {
        auto a = WholeNumber(text.substr(0, dash)), b = WholeNumber(text.substr(dash + 1));
        // Subtracted as long long, since the distance between two ints can overflow an int.
        // "0-4095" gives 4096 indices and passes; "0-4096" does not.
        if (!a || !b || *b < *a || static_cast<long long>(*b) - *a >= kMaxRange) return std::nullopt;
        for (int i = *a; i <= *b; ++i) out.push_back(i);
        return out;
    }
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        auto v = WholeNumber(Trim(part));
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::string Percent(double position) { return Rounded(position * 100.0, 0) + " %"; }

}  // namespace

const ClassWords::Station *ClassWords::StationAt(const std::string &point, double at) const {
    auto it = stations.find(point);
    if (it == stations.end()) return nullptr;
    // The first match in file order wins. The pointer leads into stations, so it holds only while
    // that vector is unchanged.
    for (const auto &s : it->second)
        if (std::fabs(s.at - at) < 0.01) return &s;
    return nullptr;
}

std::string ClassWords::RailPlace(const std::string &point, double at) const {
    // Shows the station's own position, not the measured one: 300.004 near a station at 300 reads
    // "(300 m)".
    if (const Station *s = StationAt(point, at)) return s->name + " (" + ShortNumber(s->at) + " m)";
    return Rounded(at, 1) + " m";
}

// A repeated name, animation, lights, attachment or dialog line replaces the earlier one; station,
// state and page lines add up.
ClassWords ParseClassWords(const std::string &text) {
    ClassWords w;
    // A UTF-8 byte-order mark, as some editors write one, is not part of the first line.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in an
        // editor.
        ++number;
        size_t comment = line.find_first_of(";#");
        if (comment != std::string::npos) line.erase(comment);
        line = Trim(line);
        if (line.empty()) continue;
        // Throws every time; the code after each call relies on that, for instance when it uses eq
        // or dereferences v.
        auto fail = [&](const std::string &what) {
            throw std::runtime_error(std::to_string(number) + ": " + what);
        };
        size_t eq = line.find('=');
        if (eq == std::string::npos) fail("no '=' in \"" + line + "\"");
        std::vector<std::string> key = Split(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (key.empty() || value.empty()) fail("empty key or value");
        const std::string &k = key[0];
        // Indices, counts and ids are whole numbers that fit an int.
        auto whole = [&](const std::string &text, const char *what, int least) {
            auto v = WholeNumber(text);
            if (!v || *v < least)
                fail(std::string(what) + " must be a whole number from " + std::to_string(least) + " to " +
                     std::to_string(INT_MAX) + ", got '" + text + "'");
            return *v;
        };
        // A known key of the wrong shape falls through to "unknown item": "animation x" ends
        // there, while "animation 1.5" is a number and gets the whole-number error instead.
        if (k == "name" && key.size() == 1) {
            w.name = value;
        } else if (k == "animation" && key.size() == 2 && Number(key[1])) {
            w.animations[whole(key[1], "an animation's index", 0)] = value;
        } else if (k == "lights" && key.size() <= 2 && (key.size() == 1 || Number(key[1]))) {
            w.lights = value;
            // Without a count it stays 0, and Reword then lists the lights by number even when all
            // of them switch.
            w.lightCount = key.size() == 2 ? whole(key[1], "the number of lights", 0) : 0;
        } else if (k == "attachment" && key.size() == 2) {
            w.attachments[key[1]] = value;
        } else if (k == "station" && key.size() == 3 && Number(key[2])) {
            w.stations[key[1]].push_back({*Number(key[2]), value});
        } else if (k == "state" && key.size() == 2) {
            // The last colon divides, so a label may itself contain colons.
            size_t colon = value.rfind(':');
            if (colon == std::string::npos) fail("state needs \"LABEL: KIND\"");
            std::string kind = Trim(value.substr(colon + 1));
            if (kind != "platform" && kind != "metres" && kind != "switch" && kind != "rail")
                fail("unknown kind '" + kind + "' (platform, metres, switch, rail)");
            w.states.push_back({key[1], Trim(value.substr(0, colon)), kind});
        } else if (k == "dialog" && key.size() == 1 && Number(value)) {
            w.dialog = whole(value, "the dialog's template id", INT_MIN);
        } else if (k == "page" && key.size() >= 2 && Number(value)) {
            // Cut from the line rather than joined from key, which keeps the spacing inside a
            // label of several words.
            std::string label = Trim(line.substr(line.find("page") + 4, eq - line.find("page") - 4));
            w.pages.push_back({label, whole(value, "a page's template id", INT_MIN)});
        } else {
            fail("unknown item \"" + Trim(line.substr(0, eq)) + "\"");
        }
    }
    return w;
}

std::string DescriptionPathOf(const std::string &classFile) {
    std::string path = classFile;
    // Case matters: "X.CFG" keeps its ending and becomes "X.CFG.describe".
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".cfg") == 0) path.erase(path.size() - 4);
    return path + ".describe";
}

std::string Reword(const Event &event, const ClassWords *words) {
    if (!words) return event.what;
    std::vector<std::string> w = Split(event.what);
    // animation I at 0|1
    if (w.size() == 4 && w[0] == "animation" && w[2] == "at") {
        auto i = WholeNumber(w[1]);
        auto it = i ? words->animations.find(*i) : words->animations.end();
        if (it != words->animations.end()) return it->second + (w[3] == "1" ? " open" : " closed");
    }
    // light I on|off, lights 0-5 on|off
    if ((w.size() >= 3) && (w[0] == "light" || w[0] == "lights") && !words->lights.empty()) {
        std::string state = w.back();
        // Taken from the raw text because a list may hold spaces: "lights 1, 3 on" has 14
        // characters, less 6, 1, 2 and 1 leaves the 4 of "1, 3".
        std::string list = event.what.substr(w[0].size() + 1, event.what.size() - w[0].size() - 1 - state.size() - 1);
        if (auto indices = ParseIndices(list)) {
            // The size test precedes front() and back(), which need a list that is not empty. With
            // a count of 6, "0-5" passes: six indices, first 0, last 5.
            bool all = words->lightCount > 0 && indices->size() == static_cast<std::size_t>(words->lightCount) &&
                       indices->front() == 0 && indices->back() == words->lightCount - 1;
            if (all) return words->lights + " " + state;
            // People count lights from 1.
            std::string shown;
            // Widened before adding 1, as INT_MAX + 1 would overflow an int.
            for (int i : *indices) shown += (shown.empty() ? "" : ", ") + std::to_string(static_cast<long long>(i) + 1);
            return words->lights + " " + shown + " " + state;
        }
    }
    // attachment ID at (x, y, z); attachment ID still moving, at (x, y, z);
    // attachment ID turned round at (x, y, z)
    if (w.size() >= 4 && w[0] == "attachment") {
        auto it = words->attachments.find(w[1]);
        size_t open = event.what.find('(');
        double pos[3];
        if (it != words->attachments.end() && open != std::string::npos &&
            ParsePosition(event.what.substr(open), pos)) {
            bool moving = event.what.find("still moving") != std::string::npos;
            bool turned = event.what.find(" turned round at ") != std::string::npos;
            // A place is told along the rail only if the point has stations and sits on the z
            // axis; otherwise the coordinates stay. With the header's sample names, "attachment
            // TWR2 at (0, 0, 300)" becomes "mobile tower at launch position (300 m)".
            bool onRail = words->stations.count(w[1]) && std::fabs(pos[0]) < 1e-9 && std::fabs(pos[1]) < 1e-9;
            std::string place = onRail ? words->RailPlace(w[1], pos[2]) : event.what.substr(open);
            return it->second + (moving ? " still moving, at " : turned ? " turned round at " : " at ") + place;
        }
    }
    return event.what;
}

std::string StateInWords(const ClassWords &words, const ClassWords::State &state, const std::string &values) {
    std::vector<std::string> v = Split(values);
    std::vector<double> n;
    for (const auto &s : v) {
        auto x = Number(s);
        // Only the leading numbers count; if too few remain for the kind, the values are returned
        // unchanged.
        if (!x) break;
        n.push_back(*x);
    }
    if (state.kind == "platform" && !n.empty()) {
        // The state as the module reads it (a whole number); compared as a
        // number, since a large one does not fit an int.
        double s = std::trunc(n[0]);
        double pos = n.size() > 1 ? n[1] : 0.0;
        std::string out;
        if (s < 2) out = s == 1 ? "open" : "closed";
        else out = s == 2 ? "closing" : "opening";
        // Compared exactly, so the percentage is dropped only at the very end of travel: "1 1"
        // gives "open", "1 0.98" gives "open, 98 %", "3 0.45" gives "opening, 45 %".
        bool atEnd = (s == 1 && pos == 1.0) || (s <= 0 && pos == 0.0);
        if (!atEnd) out += ", " + Percent(pos);
        if (n.size() > 2) out += " (rate " + ShortNumber(n[2]) + " of its travel per second)";
        return out;
    }
    if (state.kind == "metres" && !n.empty()) return Rounded(n[0], 1) + " m";
    if (state.kind == "switch" && !n.empty()) return n[0] != 0 ? "on" : "off";
    if (state.kind == "rail" && n.size() >= 4) {
        double target = n[0], pos = n[1], speed = n[3];
        // Stations are looked up by the label, so they are named only where a rail's label equals
        // the attachment id of its station lines.
        std::string here = "at " + words.RailPlace(state.label, pos);
        // Rest needs both: within 1 cm of the target and a speed of exactly 0.
        if (std::fabs(target - pos) < 0.01 && speed == 0.0) return here + ", at rest";
        return here + ", moving to " + words.RailPlace(state.label, target) + " at " + Rounded(std::fabs(speed), 2) +
               " m/s";
    }
    return values;
}

std::string Rounded(double v, int decimals) {
    // As long as the number needs: 1e300 has 301 digits before the point.
    int size = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (size < 0) return "?";
    // One more for the terminating null that snprintf writes; the resize below drops it again.
    std::string s(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(&s[0], s.size(), "%.*f", decimals, v);
    s.resize(static_cast<std::size_t>(size));
    // Only a text made of '-', '0' and '.' loses its sign: -0.04 with one decimal gives "0.0",
    // while "-0.5" stays.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace hostsim

namespace hostsim {

bool ParsePlace(const std::string &text, double out[3]) { return ParsePosition(text, out); }

}  // namespace hostsim
