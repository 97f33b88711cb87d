/*
 * Sorts saved scenario text into named blocks and a ship list, and compares saved lines word by
 * word. ParseScenario runs a small state machine over the trimmed lines and keeps them as text; a
 * vessel's lookups split them again with Words on each call. Numbers and CompareLines both rest on
 * Words and AsNumber, so a value is read alike when looked up and when compared. The pointer from
 * Ship points into the ships vector and holds only while that vector is unchanged.
 */
#include "ScenarioText.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace integration {

namespace {

std::string Trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool StartsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::vector<std::string> ScnVessel::Values(const std::string &keyword) const {
    for (const std::string &line : lines) {
        std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0] == keyword) return std::vector<std::string>(w.begin() + 1, w.end());
    }
    // A keyword alone on its line gives an empty list too; callers that must tell it from a
    // missing keyword ask Has.
    return {};
}

bool ScnVessel::Has(const std::string &keyword) const {
    for (const std::string &line : lines) {
        std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0] == keyword) return true;
    }
    return false;
}

std::vector<double> ScnVessel::Numbers(const std::string &keyword) const {
    std::vector<double> out;
    for (const std::string &w : Values(keyword)) {
        double d;
        // An unreadable word keeps its place as NAN, so later values do not shift: "3 x 0.5" gives
        // 3, NAN, 0.5.
        out.push_back(AsNumber(w, d) ? d : NAN);
    }
    return out;
}

const ScnVessel *ScnText::Ship(const std::string &name) const {
    for (const ScnVessel &v : ships)
        if (v.name == name) return &v;
    return nullptr;
}

std::vector<std::string> ScnText::ShipNames() const {
    std::vector<std::string> names;
    for (const ScnVessel &v : ships) names.push_back(v.name);
    return names;
}

ScnText ParseScenario(const std::string &text) {
    ScnText doc;
    std::istringstream in(text);
    std::string raw;
    enum { Outside, InBlock, InShips, InVessel } where = Outside;
    while (std::getline(in, raw)) {
        std::string line = Trim(raw);
        if (line.empty()) continue;
        switch (where) {
        case Outside:
            // Tested before the general prefix, or the ship list would be filed as a block named
            // "SHIPS".
            if (line == "BEGIN_SHIPS") {
                where = InShips;
            } else if (StartsWith(line, "BEGIN_")) {
                doc.blocks.push_back({line.substr(6), {}});
                where = InBlock;
            }
            break;
        case InBlock:
            if (line == "END_" + doc.blocks.back().name)
                where = Outside;
            else
                doc.blocks.back().lines.push_back(line);
            break;
        case InShips:
            if (line == "END_SHIPS") {
                where = Outside;
            } else {
                // Without a colon, find gives npos: substr then takes the whole line as the name,
                // and the class stays empty.
                size_t colon = line.find(':');
                doc.ships.push_back({line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 1), {}});
                where = InVessel;
            }
            break;
        case InVessel:
            if (line == "END")
                where = InShips;
            else
                doc.ships.back().lines.push_back(line);
            break;
        }
    }
    return doc;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened adds no characters, so the result is "" and parses to a
    // document without ships.
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == ':' || c == ',' || c == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool AsNumber(const std::string &word, double &value) {
    if (word.empty()) return false;
    char *end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The whole word must be used up: "12abc" stops at 'a' and is no number, though value has
    // already been set to 12.
    return *end == 0;
}

std::string CompareLines(const std::string &expected, const std::string &actual, double tolerance) {
    std::vector<std::string> a = Words(expected), b = Words(actual);
    std::ostringstream why;
    if (a.size() != b.size()) {
        why << a.size() << " words, saved again with " << b.size();
        return why.str();
    }
    for (size_t i = 0; i < a.size(); ++i) {
        double x, y;
        if (AsNumber(a[i], x) && AsNumber(b[i], y)) {
            // The tolerance is absolute up to a magnitude of 1 and relative to the expected value
            // above it: at 1e-9, 1000 may differ by 1e-6. The negated <= makes a NAN on either
            // side count as a difference.
            if (!(std::fabs(x - y) <= tolerance * std::max(1.0, std::fabs(x)))) {
                why << "word " << i << ": " << a[i] << " became " << b[i];
                return why.str();
            }
        } else if (a[i] != b[i]) {
            why << "word " << i << ": '" << a[i] << "' became '" << b[i] << "'";
            return why.str();
        }
    }
    return "";
}

}  // namespace integration
