// The family code catalogue: every code that vessels of this add-on family
// send to one another through OverShip's operations. A receiver ignores every
// code it does not list; codes are compared as unsigned numbers, so a negative
// code is outside every list.
#ifndef ZELMAR_FAMILYCODES_H
#define ZELMAR_FAMILYCODES_H

enum FamilyCode : unsigned {
    // Command, to the main tower, from family vessels outside this add-on.
    // Note the platform numbers: they differ from the main tower's internal
    // platform commands that share these values.
    TWC_PLATFORM2_CLOSE = 0,
    TWC_PLATFORM1_CLOSE = 1,  // also sets platform 1's rate to 0.075 /s
    TWC_PLATFORM2_OPEN = 7,
    TWC_PLATFORM1_OPEN = 8,   // also sets platform 1's rate to 0.9 /s

    // CommandValue, mobile tower -> its parent: rail position [m].
    TWV_RAIL_POSITION = 10,

    // CommandEx (main tower -> mobile tower) and Command: rail stations.
    TWC_RAIL_ROCKET_SETTING = 11,  // 110 m
    TWC_RAIL_SERVICE = 12,         //   0 m
    TWC_RAIL_LAUNCH = 13,          // 300 m
    TWC_RAIL_FARTHEST = 14,        // 410 m

    // Command, main tower -> mobile tower: platforms start moving.
    TWC_MT_PLATFORMS_OPEN = 15,
    TWC_MT_PLATFORMS_CLOSE = 16,
    // Command, main tower -> mobile tower: platforms set at once;
    // mobile tower -> parent: the platforms have finished moving.
    TWC_MT_PLATFORMS_OPENED = 17,
    TWC_MT_PLATFORMS_CLOSED = 18,

    // Command, mobile tower -> parent: the rail motion has ended.
    TWC_RAIL_STOPPED = 21
};

#endif
