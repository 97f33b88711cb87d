// The main tower's scenario lines: one table, written in its order after the
// host's default lines, read back from the tower's block.
#include "main_tower/MainTower.h"

#include "main_tower/GroundElevation.h"

#include "frame/TextFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The text buffer of a formatted line. A rate that an edited scenario made
// huge (1e300 has over 300 digits in "%1.4f") does not fit; such a line is
// written with "%.17g" instead, exact and read back by the same scan
// (FormatText: terminated on every C library).
const size_t LINE_TEXT_SIZE = 256;

bool StartsWithKeyword(const char *line, const char *keyword) {
    for (; *keyword; ++line, ++keyword)
        if (std::toupper(static_cast<unsigned char>(*line)) !=
            std::toupper(static_cast<unsigned char>(*keyword)))
            return false;
    return true;
}

}  // namespace

// Each row: the keyword, matched without regard to case over its own length
// at the start of a line (so "PLATFORM10" counts as PLATFORM1, its scan
// starting at the 0); how the values after it are read; how the line is
// written. Members a line does not give, or gives unreadable, keep what they
// had. A value that is not a number, or a rate that never brings a platform
// to an end (not finite, zero or negative), is corrupt and counts as
// unreadable: its member alone keeps what it had. So is a position that is
// not finite (the animation and the drive would turn it into NaN); a finite
// one beyond the travel is taken as read: the drive settles it on its next
// step (PlatformDrive.h) and the animation shows it as given.
struct MainTowerScenario {
    struct Line {
        const char *keyword;
        void (*read)(ZelmarGRVKtower1 &tower, const char *values);
        void (*write)(const ZelmarGRVKtower1 &tower, FILEHANDLE scn, const char *keyword);
    };
    static const Line LINES[];
    static const size_t LINE_COUNT;

    // PLATFORMn <state> <pos> [<rate>]: only platform 1 saves its rate.
    template <int N>
    static void ReadPlatform(ZelmarGRVKtower1 &t, const char *values) {
        PlatformDrive &p = t.platforms[N];
        // Scanned over the current values: what the scan leaves is kept.
        double pos = p.pos, rate = p.speed;
        if (N == 0)
            sscanf(values, "%d%lf%lf", &p.state, &pos, &rate);
        else
            sscanf(values, "%d%lf", &p.state, &pos);
        if (std::isfinite(pos)) p.pos = pos;
        if (std::isfinite(rate) && rate > 0.0) p.speed = rate;
    }
    template <int N>
    static void WritePlatform(const ZelmarGRVKtower1 &t, FILEHANDLE scn, const char *keyword) {
        const PlatformDrive &p = t.platforms[N];
        char text[LINE_TEXT_SIZE];
        bool fits = N == 0 ? FormatText(text, sizeof text, "%d %0.4f %1.4f", p.state, p.pos, p.speed)
                           : FormatText(text, sizeof text, "%d %0.4f", p.state, p.pos);
        if (!fits) {
            if (N == 0)
                FormatText(text, sizeof text, "%d %.17g %.17g", p.state, p.pos, p.speed);
            else
                FormatText(text, sizeof text, "%d %.17g", p.state, p.pos);
        }
        oapiWriteScenario_string(scn, const_cast<char *>(keyword), text);
    }

    // G_ELEVATION <m>: clamped only once the whole block is read.
    static void ReadElevation(ZelmarGRVKtower1 &t, const char *values) {
        double metres;
        if (sscanf(values, "%lf", &metres) == 1 && !std::isnan(metres)) t.groundElevation = metres;
    }
    static void WriteElevation(const ZelmarGRVKtower1 &t, FILEHANDLE scn, const char *keyword) {
        oapiWriteScenario_float(scn, const_cast<char *>(keyword), t.groundElevation);
    }

    // LIGHTS <switch>: stored as read; any non-zero value is on.
    static void ReadLights(ZelmarGRVKtower1 &t, const char *values) {
        sscanf(values, "%d", &t.lightsSwitch);
    }
    static void WriteLights(const ZelmarGRVKtower1 &t, FILEHANDLE scn, const char *keyword) {
        oapiWriteScenario_int(scn, const_cast<char *>(keyword), t.lightsSwitch);
    }
};

const MainTowerScenario::Line MainTowerScenario::LINES[] = {
    {"PLATFORM1", &ReadPlatform<0>, &WritePlatform<0>},      // state, pos, rate of platform 1
    {"PLATFORM2", &ReadPlatform<1>, &WritePlatform<1>},      // state, pos of platform 2
    {"PLATFORM3", &ReadPlatform<2>, &WritePlatform<2>},      // state, pos of platform 3
    {"G_ELEVATION", &ReadElevation, &WriteElevation},        // ground elevation [m]
    {"LIGHTS", &ReadLights, &WriteLights},                   // night-lights switch
};
const size_t MainTowerScenario::LINE_COUNT = sizeof LINES / sizeof LINES[0];

void ZelmarGRVKtower1::clbkSaveState(FILEHANDLE scn) {
    VESSEL2::clbkSaveState(scn);
    for (size_t i = 0; i < MainTowerScenario::LINE_COUNT; ++i) {
        const MainTowerScenario::Line &row = MainTowerScenario::LINES[i];
        row.write(*this, scn, row.keyword);
    }
}

void ZelmarGRVKtower1::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    char *line;
    while (oapiReadScenario_nextline(scn, line)) {
        const MainTowerScenario::Line *match = 0;
        for (size_t i = 0; i < MainTowerScenario::LINE_COUNT && !match; ++i)
            if (StartsWithKeyword(line, MainTowerScenario::LINES[i].keyword))
                match = &MainTowerScenario::LINES[i];
        if (match)
            match->read(*this, line + strlen(match->keyword));
        else
            ParseScenarioLineEx(line, status);
    }
    if (groundElevation < ELEVATION_MIN) groundElevation = ELEVATION_MIN;
    if (groundElevation > ELEVATION_MAX) groundElevation = ELEVATION_MAX;
    RestoreVisualState();
}
