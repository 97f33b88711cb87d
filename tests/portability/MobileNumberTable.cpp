// The mobile tower's lines of the scenario number table (NumberTable.h).
#include "tests/portability/NumberTable.h"

#include "mobile_tower/ScenarioState.h"

#include <cstdio>

namespace {

// Texts for ReadStateLine, each a keyword with its values; each entry gives one printed line.
const char *const kMobile[] = {"PLATFORMS 3 0.5",           "PLATFORMS 1 inf",
                               "PLATFORMS 2 1e300",         "PLATFORMS 0 0x1p-2",
                               "PLATFORMS 99999999999 0.5", "CURSTATE 100 50.5 50 1.75",
                               "CURSTATE nan inf -inf 0x1p1", "CURSTATE 1e300 1 2 3",
                               "CURSTATE 0.004 1e-5 -0.001 0.125", "CURSTATE 0.375 -0.625 99.995 9.875",
                               "CURSTATE 1 2 x 4"};

}  // namespace

int PrintMobileTable() {
    int lines = 0;
    char text[STATE_LINE_SIZE];
    for (const char *t : kMobile) {
        // Built anew for each text, so nothing read from one line can show up in the next line's
        // output.
        RailDrive rail;
        Platforms platforms;
        TowerState state = {rail, platforms};
        ReadStateLine(t, state);
        // ReadStateLine's result is not looked at; the members printed from here on show what the
        // text did.
        std::printf("mobile \"%s\" state=%d", t, platforms.platformState);
        PrintBits("pos", platforms.platformPos);
        PrintBits("target", rail.railTarget);
        PrintBits("rail", rail.railPos);
        PrintBits("reported", rail.reportedPos);
        PrintBits("speed", rail.railSpeed);
        // Each keyword is written back whatever keyword the text had, so a text that disturbs
        // another keyword's members shows here too.
        for (const StateKeyword &k : STATE_KEYWORDS) {
            k.write(state, text, sizeof text);
            std::printf(" %s=\"%s\"", k.keyword, text);
        }
        std::printf("\n");
        ++lines;
    }
    return lines;
}
