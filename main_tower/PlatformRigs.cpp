#include "PlatformRigs.h"

namespace {

// A run of consecutive mesh group indices, filled at compile time. The host
// keeps a pointer to the list for as long as the animation lives, so the
// lists are module-wide and shared by every main tower.
template <UINT First, UINT Count>
struct GroupRun {
    UINT idx[Count];
    constexpr GroupRun() : idx() {
        for (UINT i = 0; i < Count; ++i) idx[i] = First + i;
    }
};

GroupRun<821, 48> platform1Groups;  // groups 821..868
GroupRun<869, 51> platform2Groups;  // groups 869..919
GroupRun<920, 33> platform3Groups;  // groups 920..952

}  // namespace

const PlatformRig PLATFORM_RIGS[PLATFORM_COUNT] = {
    // Platforms 1 and 2 share one hinge and swing; only their groups differ.
    {platform1Groups.idx, 48, {{-11.535, 0.0, -6.631}}, {{0.0, 1.0, 0.0}}, 92.5, PLATFORM1_RATE},
    {platform2Groups.idx, 51, {{-11.535, 0.0, -6.631}}, {{0.0, 1.0, 0.0}}, 92.5, PLATFORM2_RATE},
    {platform3Groups.idx, 33, {{-17.471, 0.0, -19.161}}, {{0.0, 1.0, 0.0}}, 128.0, PLATFORM3_RATE},
};

PlatformRotation *NewPlatformRotation(const PlatformRig &rig) {
    return new PlatformRotation(TOWER_MESH, rig.groups, rig.groupCount, rig.hinge, rig.axis,
                             static_cast<float>(rig.angleDeg * DEG_TO_RAD));
}
