// VESSEL, VESSEL2..4: the methods modules call on the host, traced, and the
// default callbacks (vessel/*.cpp). The helpers those files share; internal
// to the host library, never exported.
#ifndef ZELMAR_HOST_VESSEL_VESSELAPI_H
#define ZELMAR_HOST_VESSEL_VESSELAPI_H

#include "world/Internal.h"
#include "trace/trace.h"

#pragma GCC visibility push(hidden)

namespace host {

// The record behind a VESSEL object, or null if the vessel is gone.
inline Vessel *Live(Vessel *v) { return v && v->alive ? v : nullptr; }
inline const char *NameOf(const Vessel *v) { return v ? v->name.c_str() : nullptr; }

// A handle as the trace names it (the name refers to the vessel's record).
inline trace::Value ObjJson(OBJHANDLE h) {
    if (Vessel *v = host::VesselOf(h)) return v->name;
    if (h == host::SunHandle()) return "Sun";
    if (h == host::EarthHandle()) return "Earth";
    return nullptr;
}

}  // namespace host

#pragma GCC visibility pop

#endif
