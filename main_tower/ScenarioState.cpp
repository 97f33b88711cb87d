// The main tower's scenario lines: one table, written in its order after the
// host's default lines, read back from the tower's block.
#include "main_tower/MainTower.h"

#include "main_tower/GroundElevation.h"
#include "main_tower/ScenarioValues.h"

#include <cctype>
#include <cstring>

namespace {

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
// written (ScenarioValues.h: which values are corrupt, how each is written).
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
        ReadPlatformValues(values, N == 0, t.platforms[N]);
    }
    template <int N>
    static void WritePlatform(const ZelmarGRVKtower1 &t, FILEHANDLE scn, const char *keyword) {
        char text[PLATFORM_TEXT_SIZE];
        WritePlatformValues(t.platforms[N], N == 0, text, sizeof text);
        oapiWriteScenario_string(scn, const_cast<char *>(keyword), text);
    }

    // G_ELEVATION <m>: clamped only once the whole block is read.
    static void ReadElevation(ZelmarGRVKtower1 &t, const char *values) {
        ReadElevationValue(values, t.groundElevation);
    }
    static void WriteElevation(const ZelmarGRVKtower1 &t, FILEHANDLE scn, const char *keyword) {
        oapiWriteScenario_float(scn, const_cast<char *>(keyword), t.groundElevation);
    }

    // LIGHTS <switch>: stored as read; any non-zero value is on.
    static void ReadLights(ZelmarGRVKtower1 &t, const char *values) {
        ReadLightsValue(values, t.lightsSwitch);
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
