// Mesh group rotations of an animation: how far each rotation component has
// turned at a given animation state, carried by its parent components.
//
// A rotation by angle a about unit axis u is the matrix rotm(u, a) of
// OrbiterAPI.h (the simulator's sense of rotation for MGROUP_ROTATE).
#ifndef ZELMAR_HOST_WORLD_ANIMATION_H
#define ZELMAR_HOST_WORLD_ANIMATION_H

#include <OrbiterAPI.h>

#include <vector>

namespace host {
namespace world {

// One rotation component, as the module gave it. ref and axis are for state 0
// (the mesh as modelled), in the mesh's frame; angle [rad] is the full turn
// over the state range state0..state1. parent indexes the same vector (-1 =
// none) and must be smaller than the component's own index.
struct RotationComponent {
    unsigned mesh = 0;
    std::vector<unsigned> groups;
    VECTOR3 ref;
    VECTOR3 axis;
    double angle = 0.0;
    double state0 = 0.0, state1 = 1.0;
    int parent = -1;
};

// How far a component with range s0..s1 has run at animation state: 0 at or
// below s0, 1 at or above s1, linear in between. A range with s1 <= s0 is a
// step at s0 (0 at or below, 1 above). A state that is not a number gives 0.
double ComponentFraction(double state, double s0, double s1);

// The total transform of a component's groups at one state: a mesh point p
// (as modelled) moves to rot * (p - ref) + refMoved.
// rot:      the composed rotation (own rotation, then the parent chain's);
// axis, angle: rot as one rotation (angle in [0, pi], axis unit; axis is the
//           component's own carried axis direction when angle is 0);
// ref:      the component's reference point at state 0;
// refMoved: where that reference point is now (moved by the parents only).
struct ComponentPose {
    MATRIX3 rot;
    VECTOR3 axis;
    double angle;
    VECTOR3 ref;
    VECTOR3 refMoved;
};

// Applies a pose to a mesh point as modelled.
VECTOR3 ApplyPose(const ComponentPose &pose, const VECTOR3 &p);

// The poses of all components at animation state, index for index. A
// component's own rotation is rotm(unit(axis), angle * fraction) about ref;
// the parent's full transform is then applied on top, recursively, so that a
// child's reference point and axis ride on its parent and grandparent. A
// parent index that is out of range or not smaller than the component's own
// index is treated as none. A zero axis gives no rotation.
std::vector<ComponentPose> EvaluateRotations(const std::vector<RotationComponent> &components, double state);

// The rotation of a matrix as axis and angle (angle in [0, pi]); for the
// identity the axis is (0, 0, 0) unless fallback is given.
void AxisAngle(const MATRIX3 &m, VECTOR3 &axis, double &angle, const VECTOR3 *fallback = nullptr);

}  // namespace world
}  // namespace host

#endif
