/*
 * Moves the platforms by RATE * dt a step and ends the motion on the first step that finds them
 * already at the limit.
 */
#include "Platforms.h"

PlatformStep Platforms::Step(double dt) {
    PlatformStep result = {false, PlatformNotice::NONE};
    if (platformState < PLATFORM_CLOSING) return result;

    const double step = RATE * dt;
    if (platformState == PLATFORM_CLOSING) {
        if (platformPos > 0.0) {
            platformPos -= step;
            // From 0.03 with dt = 1 the step of 0.05 gives -0.02, which becomes 0; the state is
            // still CLOSING.
            if (platformPos < 0.0) platformPos = 0.0;
        } else {
            platformState = PLATFORM_CLOSED;
            result.notice = PlatformNotice::CLOSED;
        }
    } else {
        if (platformPos < 1.0) {
            platformPos += step;
            if (platformPos > 1.0) platformPos = 1.0;
        } else {
            platformState = PLATFORM_OPEN;
            result.notice = PlatformNotice::OPENED;
        }
    }
    // Set on the ending step too.
    result.animate = true;
    return result;
}
