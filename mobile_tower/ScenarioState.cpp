#include "ScenarioState.h"

#include "frame/NumberText.h"
#include "frame/TextFormat.h"

#include <cctype>
#include <cmath>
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
    const char *at = values;
    double pos;
    if (ReadInteger(at, s.platforms.platformState) && ReadNumber(at, pos)) Take(pos, s.platforms.platformPos);
}

void WritePlatforms(const TowerState &s, char *text, std::size_t size) {
    const Platforms &p = s.platforms;
    char pos[32];
    if (!WriteFixed(pos, sizeof pos, p.platformPos, 4)) WriteExact(pos, sizeof pos, p.platformPos);
    FormatText(text, size, "%d %s", p.platformState, pos);
}

void ReadCurstate(const char *values, TowerState &s) {
    RailDrive &r = s.rail;
    double *members[4] = {&r.railTarget, &r.railPos, &r.reportedPos, &r.railSpeed};
    const char *at = values;
    double v;
    for (double *m : members) {
        if (!ReadNumber(at, v)) break;
        Take(v, *m);
    }
}

void WriteCurstate(const TowerState &s, char *text, std::size_t size) {
    const RailDrive &r = s.rail;
    const double values[4] = {r.railTarget, r.railPos, r.reportedPos, r.railSpeed};
    char v[4][32];
    // A value "%3.2f" cannot give in 16 digits: every value
    // exactly, "%.17g" (at most 24 characters each, so the line fits).
    bool fixed = true;
    for (int i = 0; i < 4 && fixed; ++i) fixed = WriteFixed(v[i], sizeof v[i], values[i], 2);
    if (!fixed)
        for (int i = 0; i < 4; ++i) WriteExact(v[i], sizeof v[i], values[i]);
    FormatText(text, size, "%s %s %s %s", v[0], v[1], v[2], v[3]);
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
