// A family vessel's QueryVector, as the vessel's own compiler calls it.
//
// The one family operation that returns a structure by value: where the
// modules are built by the host's compiler (the Linux .so) it is a plain
// virtual call (family_vector.cpp); in Orbiter.exe the vessel is a Visual C++
// object, whose member takes its result's address after `this`, where GCC
// passes it first (windows/orbiter-exe/FamilyInterface.cpp).
#ifndef ZELMAR_HOSTSIM_FAMILY_VECTOR_H
#define ZELMAR_HOSTSIM_FAMILY_VECTOR_H

#include "frame/OverShip.h"

namespace hostsim {

VECTOR3 QueryVectorOf(OverShip *ship, int code);

}  // namespace hostsim

#endif
