// The main tower's platform drives for the bare loop, apart from BareLoop.h:
// the mobile tower's platforms there share their state names.
#include "../main_tower/PlatformDrive.h"

#include <new>

namespace bare {

void InitMainPlatforms(unsigned char *drives) {
    // The demo's platforms, closed; platform 1 is the fast one.
    new (drives) PlatformDrive[3]{{PLATFORM_CLOSED, 0.0, 0.075}, {PLATFORM_CLOSED, 0.0, 0.0},
                                  {PLATFORM_CLOSED, 0.0, 0.0}};
}

void AdvanceMainPlatforms(unsigned char *drives, double dt) {
    PlatformDrive *p = std::launder(reinterpret_cast<PlatformDrive *>(drives));
    for (int i = 0; i < 3; ++i) p[i].Advance(dt);
}

static_assert(3 * sizeof(PlatformDrive) <= 96, "Pad::mainPlatforms holds three drives");

}  // namespace bare
