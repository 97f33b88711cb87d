// Saved scenario text as the integration tests read it, independently of the
// host's own reader: blocks with their lines, the ship list with each
// vessel's lines, and the value words of a line.
#ifndef ZELMAR_TESTS_INTEGRATION_SCENARIOTEXT_H
#define ZELMAR_TESTS_INTEGRATION_SCENARIOTEXT_H

#include <string>
#include <vector>

namespace integration {

struct ScnVessel {
    std::string name, className;
    std::vector<std::string> lines;  // trimmed, blank lines left out

    // The words after the keyword of the first line that starts with it
    // (matched exactly); empty if there is none.
    std::vector<std::string> Values(const std::string &keyword) const;
    bool Has(const std::string &keyword) const;
    // Values(keyword) read as numbers.
    std::vector<double> Numbers(const std::string &keyword) const;
};

struct ScnBlock {
    std::string name;  // "DESC" for BEGIN_DESC ... END_DESC
    std::vector<std::string> lines;
};

struct ScnText {
    std::vector<ScnBlock> blocks;  // every block but the ship list, in file order
    std::vector<ScnVessel> ships;  // in file order

    const ScnVessel *Ship(const std::string &name) const;
    std::vector<std::string> ShipNames() const;
};

ScnText ParseScenario(const std::string &text);
std::string ReadFile(const std::string &path);

// The words of a line: split at blanks, tabs, ':' and ','.
std::vector<std::string> Words(const std::string &line);
bool AsNumber(const std::string &word, double &value);

// "" if the lines hold the same words, numbers equal to within tolerance;
// otherwise what differs.
std::string CompareLines(const std::string &expected, const std::string &actual, double tolerance);

}  // namespace integration

#endif
