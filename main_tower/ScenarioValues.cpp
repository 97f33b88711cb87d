/*
 * Turns the text after a scenario keyword into the tower's values, and a platform's drive back
 * into text that loads again.
 */
#include "main_tower/ScenarioValues.h"

#include "frame/NumberText.h"
#include "frame/TextFormat.h"

#include <cmath>

namespace {

bool UsableRate(double rate) { return std::isfinite(rate) && rate > 0.0; }

}  // namespace

void ReadPlatformValues(const char *values, bool withRate, PlatformDrive &p) {
    const char *at = values;
    double pos, rate;
    if (!ReadInteger(at, p.state)) return;
    if (!ReadNumber(at, pos)) return;
    // A refused position does not end the line: the rate after it is still read.
    if (std::isfinite(pos)) p.pos = pos;
    if (withRate && ReadNumber(at, rate) && UsableRate(rate)) p.speed = rate;
}

void WritePlatformValues(const PlatformDrive &p, bool withRate, char *text, std::size_t size) {
    char pos[32], rate[32];
    bool fixed = WriteFixed(pos, sizeof pos, p.pos, 4);
    if (fixed && withRate) {
        fixed = WriteFixed(rate, sizeof rate, p.speed, 4);
        // A rate that reads back as one the loader refuses (0.0000 for a
        // rate below 0.00005) would be lost on reload: written exactly.
        const char *at = rate;
        double back;
        // A speed of 0.00004 gives 0.0000, which is refused, so the exact form is used; a speed
        // already unusable does not force it.
        fixed = fixed && ReadNumber(at, back) && (UsableRate(back) || !UsableRate(p.speed));
    }
    // Rewrites both values, since rate is still unfilled when pos failed first.
    if (!fixed) {
        WriteExact(pos, sizeof pos, p.pos);
        if (withRate) WriteExact(rate, sizeof rate, p.speed);
    }
    if (withRate)
        FormatText(text, size, "%d %s %s", p.state, pos, rate);
    else
        FormatText(text, size, "%d %s", p.state, pos);
}

void ReadElevationValue(const char *values, double &metres) {
    const char *at = values;
    double read;
    // NaN must stop here, as it would pass both comparisons of the later clamp.
    if (ReadNumber(at, read) && !std::isnan(read)) metres = read;
}

void ReadLightsValue(const char *values, int &lightsSwitch) {
    const char *at = values;
    ReadInteger(at, lightsSwitch);
}
