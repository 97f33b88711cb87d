// The mobile tower's lines in a scenario, written after the host's default
// lines and read back in any order. The one table of them:
//
//   PLATFORMS <platformState> <platformPos>
//       written "%d %0.4f", read "%d%lf"
//   CURSTATE <railTarget> <railPos> <reportedPos> <railSpeed>
//       written "%3.2f %3.2f %3.2f %3.2f", read "%lf%lf%lf%lf"; m and m/s
//
// A keyword is matched without regard to case over its own length at the
// start of the line; the values are scanned from the character just after
// it. A scan stops at the first value it cannot read, leaving that member and
// the ones after it unchanged. A value that is not finite (nan, inf) is
// corrupt and leaves its own member unchanged; the others are taken as read,
// without range checks.
// Numbers are read and written by frame/NumberText.h (the scans as glibc's
// "%d" and "%lf", the same on msvcrt.dll). A value that "%0.4f" or "%3.2f"
// cannot give in 16 digits (only an edited scenario can give
// one) is written instead, with the line's other values, as "%.17g": exact
// and readable by the same scan.
#ifndef ZELMAR_MOBILE_SCENARIOSTATE_H
#define ZELMAR_MOBILE_SCENARIOSTATE_H

#include "Platforms.h"
#include "RailDrive.h"

#include <cstddef>

// The members the scenario lines hold.
struct TowerState {
    RailDrive &rail;
    Platforms &platforms;
};

struct StateKeyword {
    const char *keyword;
    // Scans values (the text after the keyword) into the state.
    void (*read)(const char *values, TowerState &state);
    // Formats the state's values into text, a buffer of size characters
    // (STATE_LINE_SIZE), always terminated and never overrun.
    void (*write)(const TowerState &state, char *text, std::size_t size);
};

const std::size_t STATE_LINE_SIZE = 256;
const int STATE_KEYWORD_COUNT = 2;
// In writing order.
extern const StateKeyword STATE_KEYWORDS[STATE_KEYWORD_COUNT];

// Reads line into the state if it begins with one of the keywords; false
// leaves the line to the host's default parser.
bool ReadStateLine(const char *line, TowerState &state);

#endif
