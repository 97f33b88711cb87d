#include "PlatformDrive.h"

bool PlatformDrive::Advance(double dt) {
    if (!Moving()) return false;
    double step = speed * dt;
    if (state == PLATFORM_CLOSING) {
        // Reaching an end and being declared at it are two steps; the
        // caller shows the position on both.
        if (pos > 0.0) {
            pos -= step;
            if (pos < 0.0) pos = 0.0;
        } else {
            state = PLATFORM_CLOSED;
        }
    } else {
        if (pos < 1.0) {
            pos += step;
            if (pos > 1.0) pos = 1.0;
        } else {
            state = PLATFORM_OPEN;
        }
    }
    return true;
}
