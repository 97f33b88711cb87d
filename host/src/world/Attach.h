// Where an attached child stands.
#ifndef ZELMAR_HOST_WORLD_ATTACH_H
#define ZELMAR_HOST_WORLD_ATTACH_H

#include "world/Frames.h"

namespace host {
namespace world {

// An attachment point in its vessel's frame: position [m], direction and
// rotation reference (unit length, orthogonal).
struct AttachFrame {
    VECTOR3 pos, dir, rot;
};

// The pose of a child attached by childPoint to parentPoint of a parent at
// pose parent, as the simulator attaches (not loose): the child's point lies
// on the parent's point, the child's direction is opposite to the parent's
// direction and the rotation references point the same way. dir and rot need
// not be exactly unit or orthogonal: rot is made orthogonal to dir
// (Gram-Schmidt) and both normalised first; a rot parallel to dir (or a null
// vector) is replaced by any perpendicular.
Pose ChildPose(const Pose &parent, const AttachFrame &parentPoint, const AttachFrame &childPoint);

// The rotation child -> parent of that attachment (ChildPose's rot for a
// parent with identity rotation).
MATRIX3 AttachRotation(const AttachFrame &parentPoint, const AttachFrame &childPoint);

}  // namespace world
}  // namespace host

#endif
