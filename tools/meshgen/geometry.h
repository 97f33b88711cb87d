// Solid shapes as mesh groups: boxes with flat-shaded faces, visible from
// outside (triangles run clockwise seen from outside, as the simulator draws).
#ifndef ZELMAR_MESHGEN_GEOMETRY_H
#define ZELMAR_MESHGEN_GEOMETRY_H

#include "world/Mesh.h"

#include <string>

namespace meshgen {

// A box: centre, two unit axes u and v (orthogonal; the third is
// crossp(u, v)) and the half extents along u, v and the third axis.
struct Box {
    VECTOR3 centre;
    VECTOR3 u, v;
    VECTOR3 half;
};

// The box between two corners, axis-aligned.
Box AxisBox(const VECTOR3 &lo, const VECTOR3 &hi);

// A beam of square section (side width) from a to b; its cross-section axes
// are chosen so that one of them lies horizontal (y = 0) unless the beam is
// vertical.
Box Beam(const VECTOR3 &a, const VECTOR3 &b, double width);

// 24 vertices with normals and 12 triangles. Coordinates are rounded to
// 0.1 mm to keep the file small.
host::world::MeshGroup BoxGroup(const std::string &label, unsigned material, const Box &box);

}  // namespace meshgen

#endif
