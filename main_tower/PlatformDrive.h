// The drive of one swinging platform of the main tower: a pure value type.
//
// A platform's animation position runs from 0 (closed, the mesh as modelled)
// to 1 (open). The drive is a small state machine: an animated command sets
// Closing or Opening, and Advance moves the position by speed * dt per step
// until the end is reached; the platform is declared Closed or Open on the
// step after the one that reached the end. The three platforms of the tower
// differ only in their speed (and their rig, PlatformRigs.h).
//
// The fields keep the tower's member names: for platform N they are
// statePlatformN, posPlatformN and (platform 1) speedPlatform1.
#ifndef ZELMAR_MAINTOWER_PLATFORMDRIVE_H
#define ZELMAR_MAINTOWER_PLATFORMDRIVE_H

// PlatformState values, held in a 32-bit signed integer. A drive treats
// values below PLATFORM_CLOSING as at rest and values above PLATFORM_OPENING
// as opening (a scenario may load any value).
enum PlatformState : int {
    PLATFORM_CLOSED = 0,
    PLATFORM_OPEN = 1,
    PLATFORM_CLOSING = 2,
    PLATFORM_OPENING = 3
};

struct PlatformDrive {
    int state;     // PlatformState
    double pos;    // animation position, 0 closed .. 1 open
    double speed;  // rate [travel per second]: 1 / seconds for a full swing

    // An animated command: starts the motion from where the platform stands.
    void Start(bool open) { state = open ? PLATFORM_OPENING : PLATFORM_CLOSING; }
    // An instant command: the platform stands at its end at once.
    void Set(bool open) {
        state = open ? PLATFORM_OPEN : PLATFORM_CLOSED;
        pos = open ? 1.0 : 0.0;
    }
    bool Moving() const { return state >= PLATFORM_CLOSING; }

    // One step of dt seconds. Returns false, changing nothing, for a platform
    // at rest; true for a moving one, whose position is then to be shown
    // (also when the step only declares it Open or Closed).
    bool Advance(double dt);
};

#endif
