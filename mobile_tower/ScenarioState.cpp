#include "ScenarioState.h"

#include <cctype>
#include <cmath>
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

// Keeps what the member had for a value that is not finite: such a value is
// corrupt, and the drives would turn it into NaN (infinity times a paused
// frame's 0 s).
void Take(double value, double &member) {
    if (std::isfinite(value)) member = value;
}

void ReadPlatforms(const char *values, TowerState &s) {
    // Scanned over the current values: what the scan leaves is kept.
    double pos = s.platforms.platformPos;
    std::sscanf(values, "%d%lf", &s.platforms.platformState, &pos);
    Take(pos, s.platforms.platformPos);
}

void WritePlatforms(const TowerState &s, char *text, std::size_t size) {
    const Platforms &p = s.platforms;
    int n = std::snprintf(text, size, "%d %0.4f", p.platformState, p.platformPos);
    if (n < 0 || static_cast<std::size_t>(n) >= size)
        std::snprintf(text, size, "%d %.17g", p.platformState, p.platformPos);
}

void ReadCurstate(const char *values, TowerState &s) {
    RailDrive &r = s.rail;
    double v[4] = {r.railTarget, r.railPos, r.reportedPos, r.railSpeed};
    std::sscanf(values, "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]);
    Take(v[0], r.railTarget);
    Take(v[1], r.railPos);
    Take(v[2], r.reportedPos);
    Take(v[3], r.railSpeed);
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
