// The main tower's platforms: their animations, commands and per-step drive.
#include "main_tower/MainTower.h"

#include "frame/FamilyCodes.h"

namespace {

// What an internal platform command does: which platform, which way.
struct PlatformCommandRow {
    int code;
    int platform;  // index into PLATFORM_RIGS
    bool open;
};

const PlatformCommandRow PLATFORM_COMMANDS[] = {
    {MPC_P1_CLOSE, 0, false}, {MPC_P1_OPEN, 0, true},
    {MPC_P2_CLOSE, 1, false}, {MPC_P2_OPEN, 1, true},
    {MPC_P3_CLOSE, 2, false}, {MPC_P3_OPEN, 2, true},
};

}  // namespace

void ZelmarGRVKtower1::DefineAnimations() {
    for (int i = 0; i < PLATFORM_COUNT; ++i) {
        animPlatform[i] = CreateAnimation(0.0);
        platformRotations[i] = NewPlatformRotation(PLATFORM_RIGS[i]);
        AddAnimationComponent(animPlatform[i], 0.0, 1.0, platformRotations[i]);
    }
}

void ZelmarGRVKtower1::Command(int code) {
    // Family codes number the platforms differently from PlatformCommand.
    PlatformDrive &p1 = platforms[0];
    PlatformDrive &p2 = platforms[1];
    switch (code) {
    case TWC_PLATFORM2_CLOSE:
        p2.Start(false);
        break;
    case TWC_PLATFORM1_CLOSE:
        p1.Start(false);
        p1.speed = PLATFORM1_RATE;
        break;
    case TWC_PLATFORM2_OPEN:
        p2.Start(true);
        break;
    case TWC_PLATFORM1_OPEN:
        p1.Start(true);
        p1.speed = PLATFORM1_FAST_RATE;
        break;
    default:
        break;  // the mobile tower's notices (17, 18, 21) end here too
    }
}

void ZelmarGRVKtower1::PlatformCommand(int code, bool instant) {
    for (const PlatformCommandRow &row : PLATFORM_COMMANDS) {
        if (row.code != code) continue;
        PlatformDrive &p = platforms[row.platform];
        if (row.platform == 0) p.speed = PLATFORM1_RATE;
        if (instant) {
            p.Set(row.open);
            SetAnimation(animPlatform[row.platform], p.pos);
        } else {
            p.Start(row.open);
        }
        return;
    }
}

void ZelmarGRVKtower1::AdvancePlatforms(double dt) {
    for (int i = 0; i < PLATFORM_COUNT; ++i)
        if (platforms[i].Advance(dt)) SetAnimation(animPlatform[i], platforms[i].pos);
}
