#include "world/Attach.h"

#include <cmath>

namespace host {
namespace world {

namespace {

// An orthonormal basis (d, r, d x r) from a direction and a rotation
// reference, as the columns of a matrix.
MATRIX3 Basis(const VECTOR3 &dir, const VECTOR3 &rot) {
    VECTOR3 d = dir;
    double ld = length(d);
    d = ld > 0.0 ? d / ld : _V(0, 0, 1);
    VECTOR3 r = rot - d * dotp(rot, d);
    double lr = length(r);
    if (!(lr > 1e-9)) {
        // Any perpendicular: the coordinate axis least aligned with d.
        VECTOR3 a = std::fabs(d.x) < 0.6 ? _V(1, 0, 0) : _V(0, 1, 0);
        r = a - d * dotp(a, d);
        lr = length(r);
    }
    r /= lr;
    VECTOR3 c = crossp(d, r);
    return _M(d.x, r.x, c.x, d.y, r.y, c.y, d.z, r.z, c.z);
}

}  // namespace

MATRIX3 AttachRotation(const AttachFrame &parentPoint, const AttachFrame &childPoint) {
    // The child's (dir, rot) basis must land on the parent's (-dir, rot).
    MATRIX3 target = Basis(-parentPoint.dir, parentPoint.rot);
    MATRIX3 source = Basis(childPoint.dir, childPoint.rot);
    return mul(target, Transpose(source));
}

Pose ChildPose(const Pose &parent, const AttachFrame &parentPoint, const AttachFrame &childPoint) {
    Pose child;
    child.rot = mul(parent.rot, AttachRotation(parentPoint, childPoint));
    child.pos = parent.pos + mul(parent.rot, parentPoint.pos) - mul(child.rot, childPoint.pos);
    return child;
}

}  // namespace world
}  // namespace host
