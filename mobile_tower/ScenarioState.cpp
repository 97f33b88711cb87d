#include "ScenarioState.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The keyword's length of the line equals the keyword, letter case aside.
// Stops at the line's end, so a shorter line never matches.
bool BeginsWithKeyword(const char *line, const char *keyword) {
    for (; *keyword; ++line, ++keyword) {
        if (!*line) return false;
        if (std::tolower(static_cast<unsigned char>(*line)) != std::tolower(static_cast<unsigned char>(*keyword)))
            return false;
    }
    return true;
}

void ReadPlatforms(const char *values, TowerState &s) {
    std::sscanf(values, "%d%lf", &s.platforms.platformState, &s.platforms.platformPos);
}

void WritePlatforms(const TowerState &s, char *text, std::size_t size) {
    const Platforms &p = s.platforms;
    int n = std::snprintf(text, size, "%d %0.4f", p.platformState, p.platformPos);
    if (n < 0 || static_cast<std::size_t>(n) >= size)
        std::snprintf(text, size, "%d %.17g", p.platformState, p.platformPos);
}

void ReadCurstate(const char *values, TowerState &s) {
    RailDrive &r = s.rail;
    std::sscanf(values, "%lf%lf%lf%lf", &r.railTarget, &r.railPos, &r.reportedPos, &r.railSpeed);
}

void WriteCurstate(const TowerState &s, char *text, std::size_t size) {
    const RailDrive &r = s.rail;
    int n = std::snprintf(text, size, "%3.2f %3.2f %3.2f %3.2f", r.railTarget, r.railPos, r.reportedPos,
                          r.railSpeed);
    // "%3.2f" of a value near the double range is over 300 characters;
    // "%.17g" is at most 24, so four of them always fit.
    if (n < 0 || static_cast<std::size_t>(n) >= size)
        std::snprintf(text, size, "%.17g %.17g %.17g %.17g", r.railTarget, r.railPos, r.reportedPos,
                      r.railSpeed);
}

}  // namespace

const StateKeyword STATE_KEYWORDS[STATE_KEYWORD_COUNT] = {
    {"PLATFORMS", ReadPlatforms, WritePlatforms},
    {"CURSTATE", ReadCurstate, WriteCurstate},
};

bool ReadStateLine(const char *line, TowerState &state) {
    for (const StateKeyword &k : STATE_KEYWORDS) {
        if (BeginsWithKeyword(line, k.keyword)) {
            k.read(line + std::strlen(k.keyword), state);
            return true;
        }
    }
    return false;
}
