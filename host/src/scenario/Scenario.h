// Scenario files as text: the blocks, the ship list and the vessel blocks,
// read without interpreting them, and written back in the host's block order.
#ifndef ZELMAR_HOST_SCENARIO_H
#define ZELMAR_HOST_SCENARIO_H

#include <string>
#include <vector>

namespace host {

struct ScnBlock {
    std::string header;             // the BEGIN_ line as read ('\r' removed)
    std::string name;               // the word after BEGIN_, upper case ("MFD", "EXTMFD", ...)
    std::vector<std::string> lines; // the lines inside, as read
    std::string footer;             // the closing line as read
};

struct ScnVessel {
    std::string name, className;  // className as written (the name for a soliton)
    int line = 0;                 // 1-based line of the header
    std::vector<std::string> body;  // lines between the header and END, as read
};

struct ScnDoc {
    std::string path;
    std::vector<ScnBlock> blocks;  // every block except the ship list, in file order
    std::vector<ScnVessel> ships;
    bool hasShips = false;
};

// Parses scenario text. Throws hostsim::Error naming path and line on a
// vessel block without END, a header line over 256 bytes, or a block left open.
ScnDoc ParseScenarioText(const std::string &text, const std::string &path);

// The block's rank in the host's save order (description, environment, focus,
// camera, HUD, MFDs, panel/VC, then plugins after the ship list).
int BlockRank(const ScnBlock &b);

// The date of an environment block as MJD; false when the block gives none
// that can be read.
bool EnvironmentMjd(const ScnBlock &env, double &mjd);

}  // namespace host

#endif
