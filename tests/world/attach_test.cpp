// The attachment rule: where a child stands on its parent's point.
#include "world/Attach.h"

#include "tests/support/CaseName.h"
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace host::world;

void ExpectVecNear(const VECTOR3 &a, const VECTOR3 &b, double tol, const std::string &what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The towers' points: the main tower's "TWR2" moved 300 m down the rails,
// the mobile tower's "TWR1".
const AttachFrame kTwr2At300 = {_V(0, 0, 300), _V(0, -1, 0), _V(0, 0, 1)};
const AttachFrame kTwr1 = {_V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0)};

TEST(ChildPose, MobileTowerStandsAlongTheRails) {
    Pose parent{_V(0, 0, 0), identity()};
    Pose child = ChildPose(parent, kTwr2At300, kTwr1);
    ExpectVecNear(child.pos, _V(0, 0, 300), 1e-12);
    ExpectVecNear(mul(child.rot, _V(0, 0, 1)), _V(0, 1, 0), 1e-12);   // its z along the parent's +y
    ExpectVecNear(mul(child.rot, _V(0, 1, 0)), _V(0, 0, 1), 1e-12);   // its y along the parent's z
    ExpectVecNear(mul(child.rot, _V(1, 0, 0)), _V(-1, 0, 0), 1e-12);  // a proper rotation
}

TEST(ChildPose, FollowsAMovedAndTurnedParent) {
    Pose parent{_V(1.5e11, -3.0e6, 4.0e6), mul(rotm(unit(_V(1, 2, 3)), 0.7), rotm(_V(0, 1, 0), -2.0))};
    Pose child = ChildPose(parent, kTwr2At300, kTwr1);
    // 300 m along the parent's z axis in global coordinates.
    ExpectVecNear(child.pos - parent.pos, mul(parent.rot, _V(0, 0, 300)), 1e-4);
    ExpectVecNear(mul(child.rot, _V(0, 0, 1)), mul(parent.rot, _V(0, 1, 0)), 1e-12);
}

struct AttachCase {
    const char *what;
    AttachFrame parentPoint, childPoint;
};

class AttachRule : public ::testing::TestWithParam<AttachCase> {};

// For any points: the two points coincide, the directions are opposite and
// the rotation references agree, all in global coordinates.
TEST_P(AttachRule, PointsMeetDirectionsOpposeRotationsAlign) {
    const AttachCase &c = GetParam();
    Pose parent{_V(10, -20, 30), rotm(unit(_V(-1, 0.5, 2)), 1.1)};
    Pose child = ChildPose(parent, c.parentPoint, c.childPoint);
    double det = child.rot.m11 * (child.rot.m22 * child.rot.m33 - child.rot.m23 * child.rot.m32) -
                 child.rot.m12 * (child.rot.m21 * child.rot.m33 - child.rot.m23 * child.rot.m31) +
                 child.rot.m13 * (child.rot.m21 * child.rot.m32 - child.rot.m22 * child.rot.m31);
    EXPECT_NEAR(det, 1.0, 1e-12);
    VECTOR3 pg = mul(parent.rot, c.parentPoint.pos) + parent.pos;
    VECTOR3 cg = mul(child.rot, c.childPoint.pos) + child.pos;
    ExpectVecNear(cg, pg, 1e-9, "point");
    ExpectVecNear(mul(child.rot, unit(c.childPoint.dir)), -mul(parent.rot, unit(c.parentPoint.dir)), 1e-12, "dir");
    // The rotation references, made orthogonal to their directions, agree.
    VECTOR3 pr = c.parentPoint.rot - unit(c.parentPoint.dir) * dotp(c.parentPoint.rot, unit(c.parentPoint.dir));
    VECTOR3 cr = c.childPoint.rot - unit(c.childPoint.dir) * dotp(c.childPoint.rot, unit(c.childPoint.dir));
    ExpectVecNear(mul(child.rot, unit(cr)), mul(parent.rot, unit(pr)), 1e-12, "rot");
}

INSTANTIATE_TEST_SUITE_P(
    Points, AttachRule,
    ::testing::Values(AttachCase{"towers", kTwr2At300, kTwr1},
                      AttachCase{"at the origins", {_V(0, 0, 0), _V(0, -1, 0), _V(0, 0, 1)}, {_V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0)}},
                      AttachCase{"off the origins", {_V(1, 2, 3), _V(1, 0, 0), _V(0, 1, 0)}, {_V(-4, 0.5, 2), _V(0, -1, 0), _V(0, 0, -1)}},
                      // As a hand-written class file may give them.
                      AttachCase{"not unit nor orthogonal", {_V(0, -2, 7), _V(0, 0, 2), _V(0, 1, 0.1)},
                                 {_V(0.3, 0, 0), _V(0.1, 1, 0), _V(1, 0, 0)}}),
    testsupport::ByWhat());

TEST(ChildPose, ParallelRotationReferenceStillGivesARotation) {
    AttachFrame p{_V(0, 0, 0), _V(0, 1, 0), _V(0, 1, 0)};
    AttachFrame c{_V(0, 0, 0), _V(0, 0, 1), _V(0, 0, 0)};
    Pose child = ChildPose(Pose{_V(0, 0, 0), identity()}, p, c);
    ExpectVecNear(mul(child.rot, _V(0, 0, 1)), _V(0, -1, 0), 1e-12);
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(std::isfinite(child.rot.data[k]));
}

}  // namespace
