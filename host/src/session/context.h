// What every part of the stand-in host may ask of the running session.
#ifndef ZELMAR_HOST_CONTEXT_H
#define ZELMAR_HOST_CONTEXT_H

#include <string>

namespace host {

// The name of the vessel whose callback or family call is running now, or
// null outside any vessel's code. Used as the "vessel" of trace records for
// free functions (oapi..., Win32).
const char *CurrentVesselName();

// The session's simulation time [s].
double CurrentSimTime();

// Writes a line to the session log (warnings, notices).
void Log(const std::string &line);

// The install tree of the running session (no trailing separator).
const std::string &RootDir();

// While alive, the vessel behind hVessel is the "current vessel" (for calls
// into a vessel's module code made outside the core loop, e.g. dialog
// messages, key events, HUD drawing). Nests.
class VesselScope {
public:
    explicit VesselScope(void *hVessel);
    ~VesselScope();
    VesselScope(const VesselScope &) = delete;
    VesselScope &operator=(const VesselScope &) = delete;
};

}  // namespace host

#endif
