// The attachment point "TWR2", from which the main tower carries its mobile
// tower: created at the service station (0, 0, 0) and moved along the main
// tower's z axis to the mobile tower's rail position [m].
#ifndef ZELMAR_MAINTOWER_MOBILETOWERLINK_H
#define ZELMAR_MAINTOWER_MOBILETOWERLINK_H

#include <Orbitersdk.h>

const VECTOR3 TWR2_POS = {{0.0, 0.0, 0.0}};
const VECTOR3 TWR2_DIR = {{0.0, -1.0, 0.0}};
const VECTOR3 TWR2_ROT = {{0.0, 0.0, 1.0}};

#endif
