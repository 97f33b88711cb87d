// QueryVectorOf where the vessels and hostsim share one compiler.
#include "family_vector.h"

namespace hostsim {

VECTOR3 QueryVectorOf(OverShip *ship, int code) { return ship->QueryVector(code); }

}  // namespace hostsim
