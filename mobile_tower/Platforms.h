// The drive of the mobile tower's platform rig: one animation position for
// all platforms, and its state.
//
// A plain value: it knows nothing of the host. Step says whether the
// animation must be set to platformPos and which notice, if any, the parent
// must get; the vessel does both (the notice first).
#ifndef ZELMAR_MOBILE_PLATFORMS_H
#define ZELMAR_MOBILE_PLATFORMS_H

// PlatformState values. A state below CLOSING (also a negative one read from
// a scenario) is at rest; one above OPENING moves as OPENING.
enum PlatformState : int { PLATFORM_CLOSED = 0, PLATFORM_OPEN = 1, PLATFORM_CLOSING = 2, PLATFORM_OPENING = 3 };

enum class PlatformNotice { NONE, OPENED, CLOSED };

struct PlatformStep {
    bool animate;          // set the animation to platformPos
    PlatformNotice notice; // tell the parent, before setting the animation
};

struct Platforms {
    static constexpr double RATE = 0.05;  // [1/s] of the full travel: 20 s to open or close

    int platformState = PLATFORM_CLOSED;
    double platformPos = 0.0;  // 0 closed (the mesh as modelled) .. 1 open

    // Start a motion from where the platforms are.
    void StartOpening() { platformState = PLATFORM_OPENING; }
    void StartClosing() { platformState = PLATFORM_CLOSING; }
    // End states at once; the caller sets the animation, and no notice is due.
    void SetOpen() { platformState = PLATFORM_OPEN; platformPos = 1.0; }
    void SetClosed() { platformState = PLATFORM_CLOSED; platformPos = 0.0; }

    // One step of dt seconds. The step that reaches 0 or 1 clamps the
    // position; the end of the motion (new state and notice) is seen on the
    // step after. A position beyond 0..1 read from a scenario is not clamped
    // when the motion ends on it.
    PlatformStep Step(double dt);
};

#endif
