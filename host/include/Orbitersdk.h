// The SDK's umbrella header: the host API and the vessel interface.
#ifndef ZELMAR_STANDIN_ORBITERSDK_H
#define ZELMAR_STANDIN_ORBITERSDK_H

#include <OrbiterAPI.h>
#include <VesselAPI.h>
#include <DrawAPI.h>

#endif
